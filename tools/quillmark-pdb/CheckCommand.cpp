// quillmark-pdb check: whether files are valid databases; for one that is not, the first
// rule it breaks and the byte offset where it breaks it.
#include "Commands.h"
#include "Console.h"

#include "pdb/format/PdbFileLoader.h"

namespace pdbtool {

namespace {

// Checks each named file in turn and goes on after a bad one, so a single run reports on all of
// them. A verdict, valid or invalid, goes to standard output, while a file that cannot be read is
// reported on standard error. Both an invalid and an unreadable file make the exit status a
// failure.
const QString kName = QStringLiteral("check");

int RunCheck(const CommandLine& xArgs) {
    const QStringList& args = xArgs.Positionals();
    if (args.isEmpty())
        return UsageError(kName, QStringLiteral("missing the database FILE"));
    // Changed only to the failure status and never set back, so a bad file followed by a good one
    // still ends in 1.
    int status = kExitOk;
    for (const QString& path : args) {
        // DatabaseFile may add ".pdb" to find the file, while the messages show the name as it was
        // typed.
        const pdb::PdbFileLoader::Result read = pdb::PdbFileLoader::Check(DatabaseFile(path));
        if (!read.error.isEmpty()) {
            status = Fail(kName, QStringLiteral("cannot read %1: %2").arg(ShownEscaped(path), read.error));
            continue;
        }
        const pdb::PdbProblem& problem = read.problem;
        // A table is there only when the file passed; without one, problem gives the offset and
        // the rule.
        if (const auto& table = read.table) {
            PrintOut(QStringLiteral("%1: valid (%2, %3)")
                         .arg(ShownEscaped(path), Counted(qint64(table->records.size()), QStringLiteral("record")),
                              Counted(qint64(table->fields.size()), QStringLiteral("field"))));
        } else {
            PrintOut(QStringLiteral("%1: invalid at offset %2: %3")
                         .arg(ShownEscaped(path))
                         .arg(problem.offset)
                         .arg(ShownEscaped(problem.rule)));
            status = kExitFailure;
        }
    }
    return status;
}

} // namespace
CommandDef CheckCommand() {
    return {kName,
            QStringLiteral("check that files are valid databases"),
            QStringLiteral("Usage: quillmark-pdb check FILE...\n"
                           "\n"
                           "Reads each FILE whole and checks every rule of the database format: header,\n"
                           "record list, schema and every record's values. Prints \"FILE: valid\" with the\n"
                           "counts, or \"FILE: invalid at offset N:\" and the first rule the file breaks.\n"
                           "The exit status is 0 when every FILE is valid, 1 otherwise.\n"
                           "\n"
                           "Example: quillmark-pdb check samples/*.pdb"),
            {},
            &RunCheck};
}

} // namespace pdbtool
