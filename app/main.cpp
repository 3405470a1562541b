// Quillmark's executable: the application, the platform's seams, and the main window.
#include "platform/AppContext.h"
#include "platform/widgets/QtFileDialogs.h"
#include "platform/widgets/QtMessageBox.h"
#include "shell/frmInicio.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    platform::QtMessageBox messageBox;
    platform::QtFileDialogs fileDialogs;
    platform::App().messageBox = &messageBox;
    platform::App().fileDialogs = &fileDialogs;

    auto* mainWindow = new frmInicio;
    mainWindow->setAttribute(Qt::WA_DeleteOnClose);
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() > 1)
        mainWindow->MantenimientoPDB(arguments.at(1));
    mainWindow->show();
    return QApplication::exec();
}
