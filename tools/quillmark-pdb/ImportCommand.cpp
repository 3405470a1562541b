// quillmark-pdb import: a new database from comma- or tab-delimited text, the first line
// giving the field names. Any bad row stops the import before a file is written.
#include "Commands.h"
#include "Console.h"
#include "FieldSpec.h"
#include "ProgressReporter.h"

#include "import/NewDatabase.h"
#include "import/TextTable.h"
#include "pdb/format/FieldTypes.h"
#include "pdb/os/FileLock.h"
#include "safefile/TargetRules.h"

#include <QFileInfo>

namespace pdbtool {

namespace {

// Makes a database from a text file in one pass: settle the delimiter and schema, check the
// target, read and convert the whole text in memory, then lock and write. RunImport drives the
// steps and returns at the first failure, with the reason that a helper left in the error string.
// Mistakes in how the command was given end in UsageError, and problems with the files or their
// content end in Fail. Since writing comes last, a bad row leaves an existing target as it was.
const QString kName = QStringLiteral("import");

// The delimiter from --delimiter, or else from the file's extension; false when neither tells.
bool ChooseDelimiter(const CommandLine& xArgs, const QString& xSource, QChar& xDelimiter, QString& xError) {
    // The option wins over the extension, so a .csv file with --delimiter tab is read with tabs.
    // An empty value falls through to the extension.
    QString choice = xArgs.Value(QStringLiteral("delimiter"));
    if (choice.isEmpty()) {
        // Lower case lets DATA.CSV count as csv, and only the part after the last dot is looked
        // at.
        const QString suffix = QFileInfo(xSource).suffix().toLower();
        if (suffix == QLatin1StringView("csv"))
            choice = QStringLiteral("comma");
        else if (suffix == QLatin1StringView("txt") || suffix == QLatin1StringView("tsv") ||
                 suffix == QLatin1StringView("tab"))
            choice = QStringLiteral("tab");
    }
    if (choice == QLatin1StringView("comma")) {
        xDelimiter = QLatin1Char(',');
        return true;
    }
    if (choice == QLatin1StringView("tab")) {
        xDelimiter = QLatin1Char('\t');
        return true;
    }
    // The message depends on whether the option was given: a wrong word there is named, while an
    // unknown extension asks for the option.
    xError = xArgs.Has(QStringLiteral("delimiter"))
                 ? QStringLiteral("--delimiter takes tab or comma, not \"%1\"").arg(choice)
                 : QStringLiteral("cannot tell the delimiter of %1 from its extension; give --delimiter tab or comma")
                       .arg(xSource);
    return false;
}

// The fields of --schema; false when an entry is not NAME:TYPE with a known type.
bool ParseSchema(const QString& xSpec, pdb::PdbFields& xFields, QString& xError) {
    // The list is split at each comma and empty parts are kept, so "Name:String," fails on its
    // empty second entry instead of dropping it.
    for (const QString& part : xSpec.split(QLatin1Char(','))) {
        pdb::PdbField field;
        if (!ParseFieldSpec(part, field, xError))
            return false;
        // Fields are added as they are read, so after a failure xFields still holds the entries
        // before the bad one.
        xFields.push_back(field);
    }
    return true;
}

// The text goes in last, so a "%1" inside it is shown as it is and not taken for a place to fill.
QString LineError(qsizetype xLine, const QString& xText) {
    return QStringLiteral("line %1: %2").arg(xLine).arg(xText);
}

QString Plural(qsizetype xCount) {
    return xCount == 1 ? QString() : QStringLiteral("s");
}

// The fields: names from the first line, types from --schema or inferred from the values.
bool MakeFields(textimport::TextTable& xTable, const pdb::PdbFields& xSchema, bool xHasSchema, pdb::PdbFields& xFields,
                QString& xError) {
    // Without --schema the table works out the types from its values and xSchema is not looked at,
    // so this needs a table that has already been read.
    if (!xHasSchema)
        return xTable.InferFields(xFields, xError);
    QStringList schemaNames;
    for (const pdb::PdbField& f : xSchema)
        schemaNames << f.name;
    // The lists must agree in number, order and case. With "Age:Byte,Name:String" a first line of
    // Name,Age is refused, since the types would otherwise land on the wrong columns.
    if (schemaNames != xTable.Names()) {
        xError =
            LineError(1, QStringLiteral("the fields %1 differ from those of --schema (%2)")
                             .arg(xTable.Names().join(QStringLiteral(", ")), schemaNames.join(QStringLiteral(", "))));
        return false;
    }
    xFields = xSchema;
    return true;
}

// Fills xDatabase from the rows of xTable, which must already have its fields. The progress
// callback returns true each time, so this command does not ask for a stop, and cancelled is there
// only because the call takes it.
bool Convert(textimport::TextTable& xTable, pdb::PdbTable& xDatabase, QString& xError) {
    ProgressReporter progress(QStringLiteral("import"), xTable.Rows());
    bool cancelled = false;
    return xTable.Convert(
        xDatabase,
        [&progress](qsizetype xDone) {
            progress.Update(xDone);
            return true;
        },
        cancelled, xError);
}

// Gives the same NAME:TYPE,... form that ParseSchema reads, such as "Name:String,Age:Byte", so
// inferred types can be copied from the final message into --schema.
QString SchemaText(const pdb::PdbFields& xFields) {
    QStringList parts;
    for (const pdb::PdbField& f : xFields)
        parts << f.name + QLatin1Char(':') + pdb::TypeName(f.type);
    return parts.join(QLatin1Char(','));
}

int RunImport(const CommandLine& xArgs) {
    const QStringList& args = xArgs.Positionals();
    if (args.size() != 2)
        return UsageError(kName, args.size() < 2 ? QStringLiteral("give the text FILE and the DATABASE to make")
                                                 : QStringLiteral("too many arguments"));
    const QString& source = args[0];
    const QString& target = args[1];
    const bool force = xArgs.Has(QStringLiteral("force"));
    QString error;
    QChar delimiter;
    if (!ChooseDelimiter(xArgs, source, delimiter, error))
        return UsageError(kName, error);
    // The schema stays empty unless the option is given. hasSchema tells the two cases apart
    // later, so the size of the list is not used for that.
    pdb::PdbFields schema;
    const bool hasSchema = xArgs.Has(QStringLiteral("schema"));
    if (hasSchema && !ParseSchema(xArgs.Value(QStringLiteral("schema")), schema, error))
        return UsageError(kName, QStringLiteral("--schema: %1").arg(error));
    // Names the format refuses fail the import, as the same names on the text's first line do.
    if (hasSchema && !pdb::IsValidSchema(schema, error))
        return Fail(kName, QStringLiteral("--schema: %1").arg(error));
    // The text would be lost under the new database, whichever name or link leads to it.
    if (safefile::SameFile(source, target))
        return Fail(kName,
                    QStringLiteral("%1 is the text file being imported; give the DATABASE another name").arg(target));
    // Asked before the --force test, so --force does not get past a target that is refused for its
    // kind.
    if (const QString kind = safefile::NotRegularAt(target); !kind.isEmpty())
        return Fail(kName, QStringLiteral("cannot write %1: %2").arg(target, kind));
    // The target is checked before the text is read, so a long import does not run only to end in
    // this refusal.
    if (!force && QFileInfo::exists(target))
        return Fail(kName, QStringLiteral("%1 already exists (--force replaces it)").arg(target));

    QString text;
    if (!textimport::TextTable::ReadText(source, text, error))
        return Fail(kName, QStringLiteral("%1: %2").arg(source, error));
    textimport::TextTable table;
    pdb::PdbFields fields;
    // The order matters: MakeFields uses the names and values that Read put in the table, and the
    // || skips it when Read fails.
    if (!table.Read(text, delimiter, error) || !MakeFields(table, schema, hasSchema, fields, error))
        return Fail(kName, QStringLiteral("%1: %2").arg(source, error));

    // The new table starts from the final fields, and Convert then adds the records by their
    // types.
    pdb::PdbTable database = pdb::PdbTable::New(fields);
    if (!Convert(table, database, error))
        return Fail(kName, QStringLiteral("%1: %2").arg(source, error));
    // Held until the new file has the target's name, so no write of the engine's comes between.
    std::unique_ptr<pdb::os::FileLock> lock;
    // The lock is taken after the conversion, so it is held for the writing and not for the time
    // the rows take. A later return frees it through the unique_ptr.
    if (!LockForReplacement(target, lock, error))
        return Fail(kName, error);
    if (!textimport::NewDatabase::Write(database, target, force, error, {source}))
        return Fail(kName, error);
    // Released by hand once the write is done, so the lock is not held while the message is
    // printed.
    lock.reset();
    const qsizetype records = qsizetype(database.records.size());
    // The target and the schema go in with one call, which fills both places in a single pass; a
    // "%4" in the file name is therefore not replaced by the schema.
    PrintOut(QStringLiteral("Imported %1 record%2 into %3 (%4).")
                 .arg(records)
                 .arg(Plural(records))
                 .arg(target, SchemaText(fields)));
    return kExitOk;
}

} // namespace

// The type list in the help comes from TypeNameList, the same source as the error for a wrong
// type. The true and false beside the options tell whether one takes a value: --force stands
// alone.
CommandDef ImportCommand() {
    return {kName,
            QStringLiteral("make a new database from comma- or tab-delimited text"),
            QStringLiteral("Usage: quillmark-pdb import FILE.csv|FILE.txt DATABASE [--schema NAME:TYPE,...]\n"
                           "                            [--delimiter tab|comma] [--force]\n"
                           "\n"
                           "Makes DATABASE from delimited text in UTF-8. The first line gives the field names;\n"
                           "an empty second line (as the export writes) is skipped; every other line is one\n"
                           "record. A .csv file is comma-delimited and follows RFC 4180: a value may be put in\n"
                           "double quotes, and a quote inside it is doubled. A .txt or .tsv file is\n"
                           "tab-delimited, read as it stands, without quoting.\n"
                           "\n"
                           "Without --schema each field's type is inferred from its values: Long when all are\n"
                           "whole numbers, else Single when all are numbers a Single holds exactly, else Date,\n"
                           "else Boolean (True/False), else String.\n"
                           "\n"
                           "A value that does not convert to its field's type, a row with the wrong number of\n"
                           "values, a control character, a text too long for a record or more than 65535\n"
                           "rows stops the import with the line number and the reason; no file is written.\n"
                           "\n"
                           "  --schema NAME:TYPE,...   the fields' types (names as on the first line, in order);\n"
                           "                           TYPE is one of %1\n"
                           "  --delimiter tab|comma    the delimiter, when the extension does not tell it\n"
                           "  --force                  replace DATABASE if it exists\n"
                           "\n"
                           "Example: quillmark-pdb import contacts.csv contacts.pdb --schema Name:String,Age:Byte")
                .arg(pdb::TypeNameList()),
            {{QStringLiteral("schema"), true}, {QStringLiteral("delimiter"), true}, {QStringLiteral("force"), false}},
            &RunImport};
}

} // namespace pdbtool
