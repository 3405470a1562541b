// The keys that finish a tool window or dialog: Enter runs its accepting command, Escape and
// Ctrl+F4 close it.
#pragma once

#include <QObject>

#include <functional>

class QEvent;
class QWidget;

namespace platform {

class WindowKeys : public QObject {
public:
    // xAccept runs on Enter, xClose on Escape and on Ctrl+F4; both are seen before the controls.
    WindowKeys(QWidget* xWindow, std::function<void()> xAccept, std::function<void()> xClose);

    // Watches the window and every control it holds now.
    void Install();
    // Watches a control added to the window later.
    void Watch(QWidget* xControl);

    // True when the control uses Enter itself: a button (Enter presses it, as Space does), a
    // drop-down list, or a cell being edited.
    static bool UsesEnter(const QWidget* xControl);

protected:
    bool eventFilter(QObject* xWatched, QEvent* xEvent) override;

private:
    QWidget* window_;
    std::function<void()> accept_;
    std::function<void()> close_;
};

} // namespace platform
