// The entry routine: one-time registration of the PDB library, then the splash or the main window.
#include "shell/modMain.h"

#include "platform/AppContext.h"
#include "platform/CommandRunner.h"
#include "platform/os/ProcessInfo.h"
#include "shell/frmInicio.h"
#include "shell/frmSplash.h"

#include <QDir>
#include <QFile>

namespace modMain {

void Main() {
    Main(platform::os::CommandLineText(), platform::os::ProgramFolder());
}

void Main(const QString& xCommandLine, const QString& xProgramFolder) {
    const QString argument = xCommandLine;
    RegisterPdbLibrary(xProgramFolder);

    if (IsBlankCommandLine(argument)) {
        auto* splash = new frmSplash;
        splash->setAttribute(Qt::WA_DeleteOnClose);
        splash->show();
        return;
    }

    auto* mainWindow = new frmInicio;
    mainWindow->setAttribute(Qt::WA_DeleteOnClose);
    mainWindow->MantenimientoPDB(FileNameFromArgument(argument));
    mainWindow->show();
}

bool IsBlankCommandLine(const QString& xCommandLine) {
    const QString trimmed = xCommandLine.trimmed();
    if (trimmed.isEmpty())
        return true;
    // A name in quotes that is empty or all spaces, as the shell passes quillmark "" or "   ".
    const QLatin1Char quote('"');
    return trimmed.size() >= 2 && trimmed.front() == quote && trimmed.back() == quote &&
           trimmed.mid(1, trimmed.size() - 2).trimmed().isEmpty();
}

QString FileNameFromArgument(const QString& xArgument) {
    // From the second character, as many characters as the trimmed argument has, less two.
    const qsizetype length = xArgument.trimmed().size() - 2;
    return length > 0 ? xArgument.mid(1, length) : QString();
}

QString RegistrationCommand(const QString& xSystemDirectory) {
    return xSystemDirectory + QStringLiteral("Regsvr32 ") + xSystemDirectory + QStringLiteral("PdbCore.dll /s");
}

void RegisterPdbLibrary(const QString& xProgramFolder) {
    const QString marker = QDir(xProgramFolder).filePath(QStringLiteral("Reg.log"));
    if (QFile::exists(marker))
        return;

    if (platform::ICommandRunner* runner = platform::App().commands)
        runner->StartHidden(RegistrationCommand(SystemDirectory()));

    // The marker is written whatever the registration's outcome; a folder without write
    // access leaves it unwritten, and the next start simply tries again.
    QFile file(marker);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write("\r\n");
}

} // namespace modMain
