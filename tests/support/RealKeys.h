// Windows shown and keys pressed as a user does, for tests of what a key does where the focus is.
#pragma once

#include <QApplication>
#include <QTest>
#include <QWidget>

namespace support {

// Shows the window and waits until it is the active window, so keys reach its focus.
inline bool ShowActive(QWidget& xWindow) {
    xWindow.show();
    QApplication::setActiveWindow(&xWindow);
    return QTest::qWaitForWindowActive(&xWindow);
}

// A real key to the widget that has the focus.
inline void PressKeyOnFocus(int xKey, Qt::KeyboardModifiers xModifiers = Qt::NoModifier) {
    QWidget* target = QApplication::focusWidget();
    QVERIFY(target);
    QTest::keyClick(target, Qt::Key(xKey), xModifiers);
}

// A real key to the widget that has the focus: an open menu when there is one.
inline void PressKey(int xKey, Qt::KeyboardModifiers xModifiers = Qt::NoModifier) {
    QWidget* target =
        QApplication::activePopupWidget() ? QApplication::activePopupWidget() : QApplication::focusWidget();
    QVERIFY(target);
    QTest::keyClick(target, Qt::Key(xKey), xModifiers);
}

} // namespace support
