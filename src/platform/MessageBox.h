// Message boxes behind one interface, so windows can be driven by scripted answers in tests.
#pragma once

#include <QList>
#include <QString>

namespace platform {

// Button sets, icons and answers, with the classic message-box codes.
enum MsgButtons { vbOKOnly = 0, vbOKCancel = 1, vbYesNo = 4 };
enum MsgIcon { vbNoIcon = 0, vbCritical = 16, vbQuestion = 32, vbExclamation = 48, vbInformation = 64 };
enum MsgResult { vbOK = 1, vbCancel = 2, vbYes = 6, vbNo = 7 };

class IMessageBox {
public:
    virtual ~IMessageBox() = default;
    // Shows a box and returns the button chosen (a MsgResult).
    virtual int Show(const QString& xText, const QString& xTitle, int xButtons, int xIcon) = 0;
};

} // namespace platform
