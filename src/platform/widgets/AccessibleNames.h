// What a screen reader says for a control whose own text does not tell what it is: a list or
// grid under a label, a picture button, a "..." button.
#pragma once

class QLabel;
class QWidget;

namespace platform {

// Ties xLabel to xControl (the label's key moves the focus there) and names the control by the
// label's text: lists, grids and drop-down lists do not take their name from a tied label.
void TieLabel(QLabel* xLabel, QWidget* xControl);

} // namespace platform
