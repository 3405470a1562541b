// The busy pointer, where there is a graphical application to show it.
#include "platform/paint/BusyPointer.h"

#include <QCursor>
#include <QGuiApplication>

namespace platform {

BusyPointer::BusyPointer() {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        shown_ = true;
    }
}

BusyPointer::~BusyPointer() {
    if (shown_)
        QGuiApplication::restoreOverrideCursor();
}

} // namespace platform
