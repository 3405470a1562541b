// Giving the focus back after a dialog: a window manager may leave no window of the program
// active when a modal window closes, and then no key reaches any control.
#include "platform/widgets/FocusKeeper.h"

#include <QApplication>

namespace platform {

FocusKeeper::FocusKeeper() : focus_(QApplication::focusWidget()), window_(QApplication::activeWindow()) {
    if (!window_ && focus_)
        window_ = focus_->window();
}

FocusKeeper::~FocusKeeper() {
    Restore();
}

void FocusKeeper::Restore() {
    if (!window_ || !window_->isVisible())
        return;
    // A modal window opened in the meantime keeps the keys (a message box over a dialog, say).
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != window_)
        return;
    window_->activateWindow();
    QApplication::setActiveWindow(window_);
    if (focus_ && focus_->isVisible() && focus_->window() == window_)
        focus_->setFocus(Qt::ActiveWindowFocusReason);
}

} // namespace platform
