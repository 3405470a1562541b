// quillmark-pdb, the command-line companion: creates, imports, inspects, checks, exports and
// prints Quillmark table database files. Built twice: the tool program, with QtCore only, which
// hands print and the texts that describe it to quillmark-pdb-print; and that program
// (QM_PDB_PRINTS), which lays text out with fonts and so loads QtGui, and runs every command.
// Outside Windows, quillmark-pdb is a starter that becomes one or the other (Launcher.cpp).
#include "BuildInfo.h"
#include "CommandLine.h"
#include "Commands.h"
#include "Console.h"
#include "LocaleSetup.h"
#include "StderrMessageBox.h"
#ifdef QM_PDB_PRINTS
#include "ToolApplication.h"
#endif

#include "platform/AppContext.h"
#include "platform/RuntimeError.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <new>
#include <vector>

#ifndef QM_PDB_PRINTS
#ifdef Q_OS_WIN
#include <QProcess>
#else
#include <cerrno>
#include <cstring>
#include <unistd.h>
#endif
#endif

using namespace pdbtool;

namespace {

#ifdef QM_PDB_PRINTS

QList<CommandDef> Commands() {
    return AllCommands() << PrintCommand();
}

#else

QList<CommandDef> Commands() {
    return AllCommands();
}

// The program's arguments as given, for the print program.
std::vector<char*> gArgv;

// Where the print program is: beside this one in a build, in its installed folder otherwise.
QString PrintProgram() {
#ifdef Q_OS_WIN
    const QString name = QStringLiteral("quillmark-pdb-print.exe");
#else
    const QString name = QStringLiteral("quillmark-pdb-print");
#endif
    const QString folder = QCoreApplication::applicationDirPath();
    const QString beside = folder + QLatin1Char('/') + name;
    if (QFileInfo(beside).isFile())
        return beside;
    return QFileInfo(folder + QStringLiteral("/" QM_PRINT_FROM_BIN "/") + name).absoluteFilePath();
}

// Runs the print program on the same arguments; its exit status is this program's.
int RunPrintProgram() {
    const QString program = PrintProgram();
#ifdef Q_OS_WIN
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.setInputChannelMode(QProcess::ForwardedInputChannel);
    process.start(program, QCoreApplication::arguments().mid(1));
    if (!process.waitForStarted(-1))
        return Fail(QString(), QStringLiteral("cannot start %1: %2").arg(ShownEscaped(program), process.errorString()));
    process.waitForFinished(-1);
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : kExitFailure;
#else
    const QByteArray path = QFile::encodeName(program);
    std::vector<char*> args = gArgv;
    args[0] = const_cast<char*>(path.constData());
    args.push_back(nullptr);
    ::execv(path.constData(), args.data());
    return Fail(
        QString(),
        QStringLiteral("cannot start %1: %2").arg(ShownEscaped(program), QString::fromLocal8Bit(std::strerror(errno))));
#endif
}

#endif

QString GeneralHelp() {
    QString text =
        QStringLiteral("Usage: quillmark-pdb COMMAND [ARGUMENTS] [OPTIONS]\n"
                       "\n"
                       "Creates, imports, inspects, checks, exports and prints Quillmark table database files (.pdb).\n"
                       "\n"
                       "Commands:\n");
    for (const CommandDef& c : Commands())
        text += QStringLiteral("  %1  %2\n").arg(c.name, -8).arg(c.summary);
    text += QStringLiteral("\n"
                           "'quillmark-pdb COMMAND --help' tells more about a command. --version shows the version.\n"
                           "Exit status: 0 success, 1 the work failed, 2 wrong usage. Errors go to standard error.");
    return text;
}

int Dispatch(const QStringList& xArgs) {
    if (xArgs.isEmpty())
        return UsageError(QString(), QStringLiteral("missing the COMMAND"));
    const QString& first = xArgs.first();
    if (first == QLatin1StringView("--version") || first == QLatin1StringView("-V")) {
        PrintOut(QStringLiteral("quillmark-pdb %1").arg(QStringLiteral(QM_VERSION)));
        return kExitOk;
    }
    // Everything but the version line may show dates and numbers: those follow the named locale.
    UseNamedSystemLocale();
    const bool helpCommand = first == QLatin1StringView("help") && xArgs.size() >= 2;
    const QString name = helpCommand ? xArgs[1] : first;
    const QList<CommandDef> commands = Commands();
#ifndef QM_PDB_PRINTS
    // The general help lists print too, which only the print program describes.
    const bool known = std::any_of(commands.cbegin(), commands.cend(),
                                   [&](const CommandDef& xCommand) { return xCommand.name == name; });
    if (name == QLatin1StringView("print") || first == QLatin1StringView("--help") ||
        first == QLatin1StringView("-h") || (first == QLatin1StringView("help") && !known))
        return RunPrintProgram();
#endif
    if (first == QLatin1StringView("--help") || first == QLatin1StringView("-h")) {
        PrintOut(GeneralHelp());
        return kExitOk;
    }
    for (const CommandDef& command : commands) {
        if (command.name != name)
            continue;
        if (helpCommand) {
            PrintOut(command.help);
            return kExitOk;
        }
        CommandLine args;
        QString error;
        if (!args.Parse(xArgs.mid(1), command.options, error))
            return UsageError(command.name, error);
        if (args.WantsHelp()) {
            PrintOut(command.help);
            return kExitOk;
        }
        return command.run(args);
    }
    if (first == QLatin1StringView("help")) {
        PrintOut(GeneralHelp());
        return kExitOk;
    }
    return UsageError(QString(), QStringLiteral("unknown command \"%1\"").arg(name));
}

int RunCommand() {
    try {
        return Dispatch(QCoreApplication::arguments().mid(1));
    } catch (const platform::RuntimeError& e) {
        return Fail(QString(), e.description);
    } catch (const std::bad_alloc&) {
        return Fail(QString(), QStringLiteral("out of memory"));
    } catch (const std::exception& e) {
        return Fail(QString(), QString::fromLocal8Bit(e.what()));
    }
}

} // namespace

int main(int argc, char* argv[]) {
#ifdef QM_PDB_PRINTS
    const std::unique_ptr<QCoreApplication> app = MakeApplication(argc, argv);
#else
    gArgv.assign(argv, argv + argc);
    const auto app = std::make_unique<QCoreApplication>(argc, argv);
#endif
    QCoreApplication::setApplicationName(QStringLiteral("quillmark-pdb"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QM_VERSION));
    StderrMessageBox messageBox;
    platform::App().messageBox = &messageBox;
    const int status = RunCommand();
#if defined(QM_PDB_PRINTS) && !defined(QM_SANITIZED)
    // The command's files are whole and closed, and its lines written: what is left is taking
    // down the GUI application, its fonts and some 40 libraries, which nothing after needs. The
    // sanitizers' builds go the long way, so their leak check sees the whole run.
    std::fflush(nullptr);
    std::_Exit(status);
#endif
    return status;
}
