// The application context and the helpers that go through it.
#include "platform/AppContext.h"

#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/RuntimeError.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace platform {

// Keeps one context for the whole process, built on first use with null pointers, so MsgBox and
// Now test theirs and fall back.
AppContext& App() {
    static AppContext context;
    return context;
}

int MsgBox(const QString& xText, const QString& xTitle, int xButtons, int xIcon) {
    if (App().messageBox)
        return App().messageBox->Show(xText, xTitle, xButtons, xIcon);
    // With nobody to ask, only vbYesNo is declined; a vbOKCancel box gets vbOK and so goes ahead.
    return xButtons == vbYesNo ? vbNo : vbOK;
}

QDateTime Now() {
    return App().clock ? App().clock->Now() : QDateTime::currentDateTime();
}

QString AppErrorSource() {
    const QString path = QCoreApplication::applicationFilePath();
    return path.isEmpty() ? QStringLiteral("quillmark") : QFileInfo(path).completeBaseName();
}

} // namespace platform
