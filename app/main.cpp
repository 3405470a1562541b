// Quillmark's executable: the application, the platform's seams, and the entry routine.
#include "platform/AppContext.h"
#include "platform/os/HiddenCommandRunner.h"
#include "platform/widgets/QtFileDialogs.h"
#include "platform/widgets/QtMessageBox.h"
#include "platform/widgets/QtPrinting.h"
#include "platform/widgets/QtSettingsStore.h"
#include "shell/modMain.h"

#include <QApplication>

// Starts the Qt application, gives the shared platform context its concrete services, then runs
// modMain::Main and the event loop, whose result becomes the exit code.
int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral(QM_APP_ID));
    platform::QtMessageBox messageBox;
    platform::QtFileDialogs fileDialogs;
    platform::QtSettingsStore settings;
    platform::os::HiddenCommandRunner commands;
    platform::QtPrinting printing;
    // The context receives addresses of main's locals, so these objects must outlive exec(), and
    // the assignments come before modMain::Main so that start-up code finds them set.
    platform::App().messageBox = &messageBox;
    platform::App().fileDialogs = &fileDialogs;
    platform::App().settings = &settings;
    platform::App().commands = &commands;
    platform::App().printDialogs = &printing;

    modMain::Main();
    return QApplication::exec();
}
