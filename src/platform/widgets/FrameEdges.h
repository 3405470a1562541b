// A list's or grid's frame kept whole at a fractional scale (1.5, say), where the inside, laid
// out in whole logical pixels, rounds onto the frame's last device pixel and hides it.
#pragma once

class QAbstractScrollArea;

namespace platform {

// xArea's inside colour is painted by xArea itself, under its frame, not by the inside over it.
void KeepFrameEdges(QAbstractScrollArea* xArea);

} // namespace platform
