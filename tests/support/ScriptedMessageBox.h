// Test double of the message box: records every box and answers from a queue.
#pragma once

#include "platform/MessageBox.h"

#include <QList>
#include <QString>

namespace platform {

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
