// Message boxes as lines on standard error.
#include "StderrMessageBox.h"

#include "Console.h"

namespace pdbtool {

int StderrMessageBox::Show(const QString& xText, const QString& xTitle, int xButtons, int /*xIcon*/) {
    QString text = xText;
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    // The tool's own commands pass "quillmark-pdb COMMAND" as the title; others name their window.
    if (xTitle.startsWith(QLatin1StringView("quillmark-pdb")))
        PrintErr(QStringLiteral("%1: %2").arg(xTitle, text));
    else if (xTitle.isEmpty())
        PrintErr(QStringLiteral("quillmark-pdb: %1").arg(text));
    else
        PrintErr(QStringLiteral("quillmark-pdb: %1: %2").arg(xTitle, text));
    if (xButtons == platform::vbYesNo)
        return platform::vbNo;
    return xButtons == platform::vbOKCancel ? platform::vbCancel : platform::vbOK;
}

} // namespace pdbtool
