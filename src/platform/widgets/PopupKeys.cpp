// The guard: a shortcut is looked for only after the focused control has declined the key as
// a shortcut override; while a popup is open the guard takes every key as such an override,
// so the key goes to the popup as a plain key press and no window's shortcut sees it.
#include "platform/widgets/PopupKeys.h"

#include <QApplication>
#include <QEvent>
#include <QObject>

namespace platform {

namespace {

class PopupShortcutGuard : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* xWatched, QEvent* xEvent) override {
        if (xEvent->type() == QEvent::ShortcutOverride && QApplication::activePopupWidget()) {
            xEvent->accept();
            return true;
        }
        return QObject::eventFilter(xWatched, xEvent);
    }
};

} // namespace

void KeepShortcutsFromPopups() {
    static QObject* installedOn = nullptr;
    if (!qApp || installedOn == qApp)
        return;
    installedOn = qApp;
    qApp->installEventFilter(new PopupShortcutGuard(qApp));
}

} // namespace platform
