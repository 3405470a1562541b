// The visible top-level windows of one class, for tests that count what a command opened.
#pragma once

#include <QApplication>
#include <QList>
#include <QWidget>

namespace support {

template <typename T> QList<T*> OpenWindows() {
    QList<T*> windows;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<T*>(widget); window && window->isVisible())
            windows.append(window);
    return windows;
}

} // namespace support
