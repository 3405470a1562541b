// A frame around a list or grid that has the focus but no current item to show it on (an empty
// list, say): without it, nothing on screen tells where the keys go.
#pragma once

class QAbstractItemView;

namespace platform {

// Draws the frame over xView's edge, in the highlight colour, whenever xView has the focus and
// no current item; it follows the view's size, model and current item, and takes no clicks.
void ShowFocusWhenEmpty(QAbstractItemView* xView);

} // namespace platform
