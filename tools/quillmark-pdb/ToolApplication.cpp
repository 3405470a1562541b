// Choosing the application object for the command given.
#include "ToolApplication.h"

#include "Console.h"

#include <QGuiApplication>

#include <cstring>

namespace pdbtool {

namespace {

// Qt's own messages go out as the tool's, on standard error with its prefix and escaped as every
// line it prints. A GUI application without a runtime folder (as under a service account) says
// so on every start; that says nothing about the command, so it is dropped, as are debug notes.
void ToolMessages(QtMsgType xType, const QMessageLogContext&, const QString& xText) {
    if (xType == QtDebugMsg || xType == QtInfoMsg)
        return;
    if (xType == QtWarningMsg && xText.startsWith(QLatin1StringView("QStandardPaths: XDG_RUNTIME_DIR not set")))
        return;
    PrintErr(QStringLiteral("quillmark-pdb: ") + xText);
}

} // namespace

std::unique_ptr<QCoreApplication> MakeApplication(int& xArgc, char** xArgv) {
    qInstallMessageHandler(ToolMessages);
    if (xArgc < 2 || std::strcmp(xArgv[1], "print") != 0)
        return std::make_unique<QCoreApplication>(xArgc, xArgv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return std::make_unique<QGuiApplication>(xArgc, xArgv);
}

} // namespace pdbtool
