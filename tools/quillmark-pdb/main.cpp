// quillmark-pdb, the command-line companion: creates, imports, inspects, checks, exports and
// prints Quillmark table database files.
#include "BuildInfo.h"
#include "CommandLine.h"
#include "Commands.h"
#include "Console.h"
#include "LocaleSetup.h"
#include "StderrMessageBox.h"
#include "ToolApplication.h"

#include "platform/AppContext.h"
#include "platform/RuntimeError.h"

#include <QCoreApplication>

#include <exception>
#include <memory>
#include <new>

using namespace pdbtool;

namespace {

QString GeneralHelp() {
    QString text =
        QStringLiteral("Usage: quillmark-pdb COMMAND [ARGUMENTS] [OPTIONS]\n"
                       "\n"
                       "Creates, imports, inspects, checks, exports and prints Quillmark table database files (.pdb).\n"
                       "\n"
                       "Commands:\n");
    for (const CommandDef& c : AllCommands())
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
    if (first == QLatin1StringView("--help") || first == QLatin1StringView("-h")) {
        PrintOut(GeneralHelp());
        return kExitOk;
    }
    const bool helpCommand = first == QLatin1StringView("help") && xArgs.size() >= 2;
    const QString name = helpCommand ? xArgs[1] : first;
    for (const CommandDef& command : AllCommands()) {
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

} // namespace

int main(int argc, char* argv[]) {
    const std::unique_ptr<QCoreApplication> app = MakeApplication(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quillmark-pdb"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QM_VERSION));
    UseNamedSystemLocale();
    StderrMessageBox messageBox;
    platform::App().messageBox = &messageBox;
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
