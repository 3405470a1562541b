// Enter and Escape seen by a dialog before its controls.
#include "platform/widgets/DialogKeys.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

namespace platform {

DialogKeys::DialogKeys(QWidget* xDialog, std::function<void(bool)> xAct)
    : QObject(xDialog), dialog_(xDialog), act_(std::move(xAct)) {}

void DialogKeys::Install() {
    dialog_->installEventFilter(this);
    for (QWidget* child : dialog_->findChildren<QWidget*>())
        child->installEventFilter(this);
}

bool DialogKeys::eventFilter(QObject* xWatched, QEvent* xEvent) {
    // A key goes to the focused control and then up to its parents, each of which this filter
    // watches: act on it at the first one only, and let it go on (the key is not consumed).
    // Its release, or the event loop's next turn, ends its way up.
    if (xEvent->type() == QEvent::KeyRelease)
        keyInFlight_ = nullptr;
    if (xEvent->type() == QEvent::KeyPress && xEvent != keyInFlight_) {
        const int key = static_cast<QKeyEvent*>(xEvent)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        // Enter on a command button (a toolbar picture reached by Tab, say) presses that button.
        auto* button = qobject_cast<QAbstractButton*>(xWatched);
        if (enter && button && !button->isCheckable() && button->hasFocus()) {
            button->click();
            return true;
        }
        if (enter || key == Qt::Key_Escape) {
            keyInFlight_ = xEvent;
            act_(enter);
            // The event finishes its way up before the event loop runs this.
            QTimer::singleShot(0, this, [this] { keyInFlight_ = nullptr; });
        }
    }
    return QObject::eventFilter(xWatched, xEvent);
}

} // namespace platform
