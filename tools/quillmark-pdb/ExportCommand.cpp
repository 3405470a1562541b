// quillmark-pdb export: a database's table as delimited text, written by the same code as
// the export window, so the bytes are the same.
#include "Commands.h"
#include "Console.h"
#include "ProgressReporter.h"

#include "export/TextExport.h"
#include "pdb/modDB.h"
#include "safefile/TargetRules.h"

#include <QFileInfo>

#include <memory>

namespace pdbtool {

namespace {

const QString kName = QStringLiteral("export");
const QString kTitle = QStringLiteral("quillmark-pdb export");

int RunExport(const CommandLine& xArgs) {
    const QStringList& args = xArgs.Positionals();
    if (args.size() != 2)
        return UsageError(kName, args.size() < 2 ? QStringLiteral("give the DATABASE and the TARGET text file")
                                                 : QStringLiteral("too many arguments"));
    const QString& database = args[0];
    const QString& target = args[1];
    QString delimiter = TextExport::DelimiterFor(0, target);
    if (xArgs.Has(QStringLiteral("delimiter"))) {
        const QString choice = xArgs.Value(QStringLiteral("delimiter"));
        if (choice == QLatin1StringView("tab"))
            delimiter = QStringLiteral("\t");
        else if (choice == QLatin1StringView("comma"))
            delimiter = QStringLiteral(",");
        else
            return UsageError(kName, QStringLiteral("--delimiter takes tab or comma, not \"%1\"").arg(choice));
    }
    if (!QFileInfo(database).isFile() && !QFileInfo(database + QStringLiteral(".pdb")).isFile()) {
        // A name that is there but is no file to read is told for what it is.
        if (const QString kind = safefile::NotRegularBehind(database); !kind.isEmpty())
            return Fail(kName, QStringLiteral("cannot read %1: %2").arg(database, kind));
        return Fail(kName, QStringLiteral("%1 does not exist").arg(database));
    }
    // The database is read once: the export calls back with the file it opened, before it
    // writes anything, and with its progress, which a terminal shows.
    const bool force = xArgs.Has(QStringLiteral("force"));
    int refusal = kExitOk;
    std::unique_ptr<ProgressReporter> progress;
    TextExport::ExportHooks hooks;
    hooks.checkSource = [&](const QString& xOpened, qint64 xRecords) {
        // Refused with or without --force; the export checks again against the file it opens.
        if (safefile::SameFile(xOpened, target))
            refusal = Fail(kName, TextExport::SameFileReason(target));
        else if (const QString why = TextExport::TargetRefusal(target); !why.isEmpty())
            refusal = Fail(kName, QStringLiteral("cannot write %1: %2").arg(target, why));
        // A link counts as there even when it leads nowhere: the export would replace it.
        else if (!force && (QFileInfo::exists(target) || QFileInfo(target).isSymLink()))
            refusal = Fail(kName, QStringLiteral("%1 already exists (--force replaces it)").arg(target));
        else if (xRecords > 0)
            progress = std::make_unique<ProgressReporter>(kName, xRecords);
        return refusal == kExitOk;
    };
    hooks.progress = [&progress](qint64 xDone, qint64) {
        if (progress)
            progress->Update(xDone);
    };
    const TextExport::ExportResult result = TextExport::ExportToText(database, target, delimiter, kTitle, hooks);
    progress.reset();
    if (result.failure == TextExport::ExportFailure::Refused)
        return refusal;
    if (!result.ok) {
        // The export has already shown its own message for every failure but an empty schema.
        if (result.failure == TextExport::ExportFailure::NoFields)
            return Fail(kName, QStringLiteral("%1 has no fields: nothing to export").arg(database));
        return kExitFailure;
    }
    PrintOut(QStringLiteral("Exported %1 record%2 from %3 to %4 (%5-delimited).")
                 .arg(result.records)
                 .arg(result.records == 1 ? QString() : QStringLiteral("s"))
                 .arg(database, target,
                      delimiter == QLatin1StringView(",") ? QStringLiteral("comma") : QStringLiteral("tab")));
    return kExitOk;
}

} // namespace

CommandDef ExportCommand() {
    return {kName,
            QStringLiteral("write a database's table as comma- or tab-delimited text"),
            QStringLiteral("Usage: quillmark-pdb export DATABASE TARGET [--delimiter tab|comma] [--force]\n"
                           "\n"
                           "Writes the table of DATABASE to TARGET exactly as the export window does: the\n"
                           "field names, an empty line, then one line per record, each ended by CR LF. With\n"
                           "commas every String value is in double quotes (a quote inside it doubled), and so\n"
                           "is any other value or name holding a comma, a quote or a line break (\"12,5\");\n"
                           "with tabs nothing is quoted. The delimiter is a comma for a .csv TARGET, else a\n"
                           "tab. A TARGET that is DATABASE itself (another name, a link) is refused, and\n"
                           "so is a folder, a named pipe, a device or a read-only file. A symbolic link at\n"
                           "TARGET counts as an existing file and is replaced, never written through.\n"
                           "\n"
                           "  --delimiter tab|comma   choose the delimiter whatever TARGET's extension\n"
                           "  --force                 replace TARGET if it exists\n"
                           "\n"
                           "Example: quillmark-pdb export contacts.pdb contacts.csv"),
            {{QStringLiteral("delimiter"), true}, {QStringLiteral("force"), false}},
            &RunExport};
}

} // namespace pdbtool
