// Toolbar buttons by key: each click reports the button's key.
#include "platform/widgets/ToolbarControl.h"

#include "platform/widgets/FocusRing.h"
#include "platform/widgets/Pictures.h"
#include "platform/widgets/Twips.h"

#include <QAction>
#include <QFocusEvent>
#include <QToolButton>

namespace platform {

ToolbarControl::ToolbarControl(QWidget* xParent) : QToolBar(xParent) {
    setMovable(false);
    setFloatable(false);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setIconSize(QSize(16, 16));
    setContextMenuPolicy(Qt::PreventContextMenu);
    setAccessibleName(QStringLiteral("Commands"));
    // The button Qt shows for the commands a narrow window has no room for has no name of its own.
    if (auto* more = findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button")))
        more->setAccessibleName(QStringLiteral("More commands"));
}

QAction* ToolbarControl::AddButton(const QString& xKey, const QString& xToolTip, const QString& xPicture) {
    QAction* button = addAction(Picture(xPicture), QString());
    button->setObjectName(xKey);
    button->setToolTip(xToolTip);
    button->setIconText(xToolTip);
    // Reached by Tab, so that a keyboard alone (and a screen reader) can press it.
    if (QWidget* shown = widgetForAction(button)) {
        shown->setFocusPolicy(Qt::TabFocus);
        shown->installEventFilter(this);
        ShowFocusOnButton(shown);
    }
    buttons_.insert(xKey, button);
    keys_.append(xKey);
    connect(button, &QAction::triggered, this, [this, xKey] { emit ButtonClick(xKey); });
    return button;
}

bool ToolbarControl::eventFilter(QObject* xWatched, QEvent* xEvent) {
    if (xEvent->type() != QEvent::FocusIn)
        return QToolBar::eventFilter(xWatched, xEvent);
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(xEvent)->reason();
    if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason) {
        reached_ = true;
    } else if (!reached_) {
        // The buttons come first in the window's chain, so a window that gives its first focus
        // to the first control in it would give it to a button: the first control after the
        // buttons takes it instead, as it did when they took no focus.
        auto* button = static_cast<QWidget*>(xWatched);
        for (QWidget* next = button->nextInFocusChain(); next && next != button; next = next->nextInFocusChain()) {
            if (next->parentWidget() == this || next->window() != button->window() || !next->isEnabled() ||
                !next->isVisibleTo(button->window()) || !(next->focusPolicy() & Qt::TabFocus) || next->focusProxy())
                continue;
            next->setFocus(reason);
            break;
        }
    }
    return QToolBar::eventFilter(xWatched, xEvent);
}

void ToolbarControl::AddSeparator() {
    addSeparator();
}

QAction* ToolbarControl::Button(const QString& xKey) const {
    return buttons_.value(xKey);
}

QString ToolbarControl::ButtonToolTip(const QString& xKey) const {
    const QAction* button = Button(xKey);
    return button ? button->toolTip() : QString();
}

void ToolbarControl::SetButtonToolTip(const QString& xKey, const QString& xToolTip) {
    if (QAction* button = Button(xKey)) {
        button->setToolTip(xToolTip);
        button->setIconText(xToolTip);
    }
}

void ToolbarControl::SetButtonPicture(const QString& xKey, const QString& xPicture) {
    if (QAction* button = Button(xKey))
        button->setIcon(Picture(xPicture));
}

bool ToolbarControl::ButtonEnabled(const QString& xKey) const {
    const QAction* button = Button(xKey);
    return button && button->isEnabled();
}

void ToolbarControl::SetButtonEnabled(const QString& xKey, bool xEnabled) {
    if (QAction* button = Button(xKey))
        button->setEnabled(xEnabled);
}

void ToolbarControl::Click(const QString& xKey) {
    if (QAction* button = Button(xKey); button && button->isEnabled())
        button->trigger();
}

ToolbarControl* AcceptCloseToolbar(QWidget* xParent, int xWidth, const QString& xAcceptTip) {
    auto* toolbar = new ToolbarControl(xParent);
    toolbar->setObjectName(QStringLiteral("tlbOpciones"));
    toolbar->setGeometry(twips::ToPixels(0, 0, xWidth, 420));
    toolbar->AddButton(QStringLiteral("Aceptar"), xAcceptTip, QStringLiteral("Aceptar"));
    toolbar->AddButton(QStringLiteral("Volver"), QStringLiteral("Close"), QStringLiteral("Volver"));
    return toolbar;
}

} // namespace platform
