// Keyboard focus that survives a dialog or message box: taken note of before it opens, given
// back to the same control after it closes.
#pragma once

#include <QPointer>
#include <QWidget>

namespace platform {

class FocusKeeper {
public:
    // Notes the control that has the focus now and the window it is in.
    FocusKeeper();
    // Gives the focus back (see Restore).
    ~FocusKeeper();
    FocusKeeper(const FocusKeeper&) = delete;
    FocusKeeper& operator=(const FocusKeeper&) = delete;

    // Makes the noted window active again and puts the focus on the noted control, when both
    // are still there and shown and no other modal window has come up meanwhile.
    void Restore();

private:
    QPointer<QWidget> focus_;
    QPointer<QWidget> window_;
};

} // namespace platform
