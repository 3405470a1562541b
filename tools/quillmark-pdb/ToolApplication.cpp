// Choosing the application object for the command given.
#include "ToolApplication.h"

#include <QGuiApplication>

#include <cstring>

namespace pdbtool {

namespace {

QtMessageHandler qtHandler = nullptr;

// A GUI application without a runtime folder (as under a service account) says so on every start;
// that says nothing about the command, so it is dropped.
void DropRuntimeFolderNotice(QtMsgType xType, const QMessageLogContext& xContext, const QString& xText) {
    if (xType == QtWarningMsg && xText.startsWith(QLatin1StringView("QStandardPaths: XDG_RUNTIME_DIR not set")))
        return;
    qtHandler(xType, xContext, xText);
}

} // namespace

std::unique_ptr<QCoreApplication> MakeApplication(int& xArgc, char** xArgv) {
    if (xArgc < 2 || std::strcmp(xArgv[1], "print") != 0)
        return std::make_unique<QCoreApplication>(xArgc, xArgv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qtHandler = qInstallMessageHandler(DropRuntimeFolderNotice);
    return std::make_unique<QGuiApplication>(xArgc, xArgv);
}

} // namespace pdbtool
