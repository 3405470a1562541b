// A frame around a control that has the focus but shows it too faintly or not at all: a list or
// grid with no current item (an empty list, say), a toolbar button. Without it, nothing on
// screen tells where the keys go.
#pragma once

class QAbstractItemView;
class QWidget;

namespace platform {

// Draws the frame over xView's edge, in the highlight colour, whenever xView has the focus and
// no current item; it follows the view's size, model and current item, and takes no clicks.
void ShowFocusWhenEmpty(QAbstractItemView* xView);

// The same frame over xButton whenever it has the focus: a toolbar button shows the focus no
// more than by a faint shade, lost on a dark palette.
void ShowFocusOnButton(QWidget* xButton);

} // namespace platform
