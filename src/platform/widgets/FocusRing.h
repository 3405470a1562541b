// A frame around a control that has the focus but shows it too faintly or not at all: a list or
// grid (empty, or with a selected cell that looks the same with the focus or without), a
// toolbar button. Without it, nothing on screen tells where the keys go.
#pragma once

class QAbstractItemView;
class QWidget;

namespace platform {

// Draws the frame over xView's edge, in the highlight colour, whenever xView has the focus; it
// follows the view's size and takes no clicks.
void ShowFocusOnView(QAbstractItemView* xView);

// The same frame over xButton whenever it has the focus: a toolbar button shows the focus no
// more than by a faint shade, lost on a dark palette.
void ShowFocusOnButton(QWidget* xButton);

} // namespace platform
