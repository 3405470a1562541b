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

struct MessageBoxCall {
    QString text;
    QString title;
    int buttons = vbOKOnly;
    int icon = vbNoIcon;
};

// Test double: records every box and answers from a queue (OK, or No for a question, when empty).
class ScriptedMessageBox : public IMessageBox {
public:
    int Show(const QString& xText, const QString& xTitle, int xButtons, int xIcon) override {
        calls.append({xText, xTitle, xButtons, xIcon});
        if (!answers.isEmpty())
            return answers.takeFirst();
        return xButtons == vbYesNo ? vbNo : (xButtons == vbOKCancel ? vbCancel : vbOK);
    }
    QList<MessageBoxCall> calls;
    QList<int> answers;
};

} // namespace platform
