// Message boxes as lines on standard error.
#include "StderrMessageBox.h"

#include "Console.h"

namespace pdbtool {

int StderrMessageBox::Show(const QString& xText, const QString& xTitle, int xButtons, int /*xIcon*/) {
    QString text = xText;
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    PrintErr(xTitle.isEmpty() ? QStringLiteral("quillmark-pdb: %1").arg(text)
                              : QStringLiteral("quillmark-pdb: %1: %2").arg(xTitle, text));
    if (xButtons == platform::vbYesNo)
        return platform::vbNo;
    return xButtons == platform::vbOKCancel ? platform::vbCancel : platform::vbOK;
}

} // namespace pdbtool
