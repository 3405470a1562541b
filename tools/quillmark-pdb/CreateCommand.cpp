// quillmark-pdb create: a new, empty database with the fields given.
#include "Commands.h"
#include "Console.h"
#include "FieldSpec.h"

#include "import/NewDatabase.h"
#include "pdb/format/FieldTypes.h"
#include "pdb/modDB.h"

namespace pdbtool {

namespace {

// Parses the field list, checks it as a schema, and writes a table without records under a lock on
// the target file. A malformed NAME:TYPE is a usage error, whereas a schema the format refuses is
// a failed command, so the two end with different exit statuses. Nothing touches the file before
// both checks have passed.
const QString kName = QStringLiteral("create");

int RunCreate(const CommandLine& xArgs) {
    const QStringList& args = xArgs.Positionals();
    if (args.isEmpty())
        return UsageError(kName, QStringLiteral("missing the database FILE"));
    if (args.size() < 2)
        return UsageError(kName, QStringLiteral("give at least one field as NAME:TYPE"));
    pdb::PdbFields fields;
    QString reason;
    // Starts at 1 because args[0] is FILE; the fields keep the order of the arguments.
    for (qsizetype i = 1; i < args.size(); ++i) {
        pdb::PdbField field;
        if (!ParseFieldSpec(args[i], field, reason))
            return UsageError(kName, reason);
        fields.push_back(field);
    }
    // Names the format refuses are a failed command, as they are from an import's text.
    if (!pdb::IsValidSchema(fields, reason))
        return Fail(kName, reason);

    const pdb::PdbTable table = pdb::PdbTable::New(fields);
    QString error;
    modDB::ReplacementLock lock;
    // Taken before Write and held until it returns, so the look for an existing file and its
    // replacement happen under one lock.
    if (!lock.Take(args[0], error))
        return Fail(kName, error);
    // The third argument carries --force; without it an existing file makes Write fail with the
    // reason in error.
    if (!textimport::NewDatabase::Write(table, args[0], xArgs.Has(QStringLiteral("force")), error))
        return Fail(kName, error);
    lock.Release();
    // One field gives "with 1 field", three give "with 3 fields".
    PrintOut(QStringLiteral("Created %1 with %2 field%3 and no records.")
                 .arg(args[0])
                 .arg(fields.size())
                 .arg(fields.size() == 1 ? QString() : QStringLiteral("s")));
    return kExitOk;
}

} // namespace

CommandDef CreateCommand() {
    return {kName,
            QStringLiteral("create a new, empty database with the fields given"),
            QStringLiteral("Usage: quillmark-pdb create FILE NAME:TYPE... [--force]\n"
                           "\n"
                           "Creates FILE, a database with no records and one field for each NAME:TYPE, in\n"
                           "that order. TYPE is one of %1 (exactly so\n"
                           "written). A name is not empty, holds no comma and no control character, and no\n"
                           "two fields share one.\n"
                           "\n"
                           "  --force   replace FILE if it exists (otherwise an existing FILE is an error)\n"
                           "\n"
                           "Example: quillmark-pdb create contacts.pdb Name:String Born:Date Active:Boolean")
                .arg(pdb::TypeNameList()),
            {{QStringLiteral("force"), false}},
            &RunCreate};
}

} // namespace pdbtool
