// Enter, Escape and Ctrl+F4 for a window whose commands are toolbar pictures, which take no
// focus and so no key of their own.
#include "platform/widgets/WindowKeys.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QWidget>

namespace platform {

WindowKeys::WindowKeys(QWidget* xWindow, std::function<void()> xAccept, std::function<void()> xClose)
    : QObject(xWindow), window_(xWindow), accept_(std::move(xAccept)), close_(std::move(xClose)) {}

void WindowKeys::Install() {
    window_->installEventFilter(this);
    for (QWidget* child : window_->findChildren<QWidget*>())
        if (!child->isWindow())
            child->installEventFilter(this);
}

void WindowKeys::Watch(QWidget* xControl) {
    xControl->installEventFilter(this);
    for (QWidget* child : xControl->findChildren<QWidget*>())
        child->installEventFilter(this);
}

bool WindowKeys::UsesEnter(const QWidget* xControl) {
    if (!xControl)
        return false;
    if (qobject_cast<const QAbstractButton*>(xControl) || qobject_cast<const QComboBox*>(xControl))
        return true;
    // A control inside a grid (a cell's editor, or a control shown in a cell) is the grid's own.
    for (const QWidget* w = xControl->parentWidget(); w; w = w->parentWidget())
        if (qobject_cast<const QAbstractItemView*>(w))
            return true;
    return false;
}

bool WindowKeys::eventFilter(QObject* xWatched, QEvent* xEvent) {
    const QEvent::Type type = xEvent->type();
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride)
        return QObject::eventFilter(xWatched, xEvent);
    auto* watched = qobject_cast<QWidget*>(xWatched);
    // A key is met first at the control that has the focus; menus and popups keep their keys.
    if (!watched || watched != QApplication::focusWidget() || QApplication::activePopupWidget())
        return QObject::eventFilter(xWatched, xEvent);
    const auto* key = static_cast<QKeyEvent*>(xEvent);
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    const bool enter = (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && modifiers == Qt::NoModifier;
    const bool escape = key->key() == Qt::Key_Escape && modifiers == Qt::NoModifier;
    const bool ctrlF4 = key->key() == Qt::Key_F4 && modifiers == Qt::ControlModifier;
    auto* button = qobject_cast<QAbstractButton*>(watched);
    const bool editing = UsesEnter(watched) && !button;
    if ((enter && editing) || (escape && editing) || !(enter || escape || ctrlF4))
        return QObject::eventFilter(xWatched, xEvent);
    // Taken as an override, the key comes back as a key press and no shortcut sees it.
    xEvent->accept();
    if (type == QEvent::ShortcutOverride)
        return true;
    if (enter && button)
        button->click(); // Enter on a button presses it, as Space does
    else if (enter)
        accept_();
    else
        close_();
    return true;
}

} // namespace platform
