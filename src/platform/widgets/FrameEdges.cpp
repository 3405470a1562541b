// The inside of a list or grid painted under its frame.
#include "platform/widgets/FrameEdges.h"

#include <QAbstractScrollArea>

namespace platform {

void KeepFrameEdges(QAbstractScrollArea* xArea) {
    QWidget* inside = xArea->viewport();
    xArea->setBackgroundRole(inside->backgroundRole());
    xArea->setAutoFillBackground(true);
    inside->setAutoFillBackground(false);
}

} // namespace platform
