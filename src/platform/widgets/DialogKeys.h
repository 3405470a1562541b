// Enter and Escape seen by a dialog before its controls: each press acts once and then goes
// on to the focused control, unconsumed.
#pragma once

#include <QObject>

#include <functional>

class QEvent;
class QWidget;

namespace platform {

class DialogKeys : public QObject {
public:
    // xAct is called with true for Enter, false for Escape; Enter on a command button that has
    // the focus presses that button instead.
    DialogKeys(QWidget* xDialog, std::function<void(bool)> xAct);

    // Watches the dialog and every control it holds now.
    void Install();

protected:
    bool eventFilter(QObject* xWatched, QEvent* xEvent) override;

private:
    QWidget* dialog_;
    std::function<void(bool)> act_;
    const QEvent* keyInFlight_ = nullptr;
};

} // namespace platform
