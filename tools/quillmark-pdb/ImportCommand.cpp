// quillmark-pdb import: a new database from comma- or tab-delimited text, the first line
// giving the field names. Any bad row stops the import before a file is written.
#include "ColumnInference.h"
#include "Commands.h"
#include "Console.h"
#include "DelimitedReader.h"
#include "FieldSpec.h"
#include "NewDatabase.h"
#include "ProgressReporter.h"
#include "ValueConverter.h"

#include "platform/os/FileIdentity.h"
#include "pdb/format/FieldTypes.h"
#include "pdb/format/TextRules.h"
#include "pdb/format/ValueCodec.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace pdbtool {

namespace {

const QString kName = QStringLiteral("import");

// The text's rows, their values one after the other (views into the text and its reader).
struct Table {
    QStringList names;
    QList<QStringView> values;
    QList<qsizetype> lines; // the line each row starts on
    qsizetype Width() const { return names.size(); }
    qsizetype Rows() const { return lines.size(); }
    QStringView At(qsizetype xRow, qsizetype xColumn) const { return values[xRow * Width() + xColumn]; }
};

// The delimiter from --delimiter, or else from the file's extension; false when neither tells.
bool ChooseDelimiter(const CommandLine& xArgs, const QString& xSource, QChar& xDelimiter, QString& xError) {
    QString choice = xArgs.Value(QStringLiteral("delimiter"));
    if (choice.isEmpty()) {
        const QString suffix = QFileInfo(xSource).suffix().toLower();
        if (suffix == QLatin1StringView("csv"))
            choice = QStringLiteral("comma");
        else if (suffix == QLatin1StringView("txt") || suffix == QLatin1StringView("tsv")
                 || suffix == QLatin1StringView("tab"))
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
    xError = xArgs.Has(QStringLiteral("delimiter"))
                 ? QStringLiteral("--delimiter takes tab or comma, not \"%1\"").arg(choice)
                 : QStringLiteral("cannot tell the delimiter of %1 from its extension; give --delimiter tab or comma")
                       .arg(xSource);
    return false;
}

// The fields of --schema; false when an entry is not NAME:TYPE with a known type.
bool ParseSchema(const QString& xSpec, pdb::PdbFields& xFields, QString& xError) {
    for (const QString& part : xSpec.split(QLatin1Char(','))) {
        pdb::PdbField field;
        if (!ParseFieldSpec(part, field, xError))
            return false;
        xFields.push_back(field);
    }
    return true;
}

// The file's text in the system's 8-bit code page (UTF-8 here), a byte-order mark skipped.
bool ReadText(const QString& xSource, QString& xText, QString& xError) {
    QFile file(xSource);
    if (!file.open(QIODevice::ReadOnly)) {
        xError = QStringLiteral("cannot read %1: %2").arg(xSource, file.errorString());
        return false;
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        xError = QStringLiteral("cannot read %1: %2").arg(xSource, file.errorString());
        return false;
    }
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    const qsizetype valid = pdb::ValidUtf8Prefix(bytes.constData(), bytes.size());
    if (valid < bytes.size()) {
        const qsizetype line = QByteArrayView(bytes).first(valid).count('\n') + 1;
        xError = QStringLiteral("line %1: the text is not valid UTF-8").arg(line);
        return false;
    }
    xText = pdb::TextFromUtf8(bytes.constData(), bytes.size());
    return true;
}

QString Plural(qsizetype xCount) { return xCount == 1 ? QString() : QStringLiteral("s"); }

QString LineError(qsizetype xLine, const QString& xText) { return QStringLiteral("line %1: %2").arg(xLine).arg(xText); }

// Reads the names and every row, checking counts; an empty second line is skipped, and for a
// table of several fields so are empty lines at the end.
bool ReadTable(DelimitedReader& xReader, Table& xTable, QString& xError) {
    QList<QStringView> values;
    if (!xReader.Next(values)) {
        xError = xReader.Error().isEmpty() ? QStringLiteral("the file is empty; its first line must give the field names")
                                           : xReader.Error();
        return false;
    }
    for (QStringView name : values)
        xTable.names << name.toString();
    qsizetype blankLine = 0; // first of a run of empty lines that may be trailing ones
    const qsizetype width = xTable.Width();
    while (xReader.Next(values)) {
        const qsizetype line = xReader.LineNumber();
        if (xReader.WasEmptyLine() && (line == 2 || width > 1)) {
            if (line != 2 && blankLine == 0)
                blankLine = line;
            continue;
        }
        if (blankLine != 0) {
            xError = LineError(blankLine, QStringLiteral("an empty line where a row of %1 values is due").arg(width));
            return false;
        }
        if (values.size() != width) {
            xError = LineError(line, QStringLiteral("%1 value%2 where the first line names %3 field%4")
                                         .arg(values.size()).arg(Plural(values.size()))
                                         .arg(width).arg(Plural(width)));
            return false;
        }
        if (xTable.Rows() == qsizetype(pdb::kMaxRecords)) {
            xError = LineError(line, QStringLiteral("more than %1 rows; a table holds at most %1 records").arg(pdb::kMaxRecords));
            return false;
        }
        xTable.values.append(values);
        xTable.lines.append(line);
    }
    if (!xReader.Error().isEmpty()) {
        xError = xReader.Error();
        return false;
    }
    return true;
}

// The fields: names from the first line, types from --schema or inferred from the values.
// For an inferred Date column the dates read on the way are kept in xDates.
bool MakeFields(const Table& xTable, const pdb::PdbFields& xSchema, bool xHasSchema, ValueConverter& xConverter,
                pdb::PdbFields& xFields, QList<QList<double>>& xDates, QString& xError) {
    QString reason;
    xDates.resize(xTable.Width());
    if (xHasSchema) {
        QStringList schemaNames;
        for (const pdb::PdbField& f : xSchema)
            schemaNames << f.name;
        if (schemaNames != xTable.names) {
            xError = LineError(1, QStringLiteral("the fields %1 differ from those of --schema (%2)")
                                      .arg(xTable.names.join(QStringLiteral(", ")), schemaNames.join(QStringLiteral(", "))));
            return false;
        }
        xFields = xSchema;
        return true;
    }
    for (const QString& name : xTable.names)
        xFields.push_back({name, pdb::ftString});
    if (!pdb::IsValidSchema(xFields, reason)) {
        xError = LineError(1, reason);
        return false;
    }
    for (size_t c = 0; c < xFields.size(); ++c) {
        ColumnInference column(xConverter);
        for (qsizetype r = 0; r < xTable.Rows(); ++r)
            column.Observe(xTable.At(r, c));
        xFields[c].type = column.InferredType();
        if (xFields[c].type == pdb::ftDate)
            xDates[c] = column.Dates();
    }
    return true;
}

bool Convert(const Table& xTable, const QList<QList<double>>& xDates, ValueConverter& xConverter,
             pdb::PdbTable& xDatabase, QString& xError) {
    const pdb::PdbFields& fields = xDatabase.fields;
    ProgressReporter progress(QStringLiteral("import"), xTable.Rows());
    QString reason;
    QByteArray record;
    for (qsizetype r = 0; r < xTable.Rows(); ++r) {
        record.clear();
        for (size_t c = 0; c < fields.size(); ++c) {
            if (!xDates[c].isEmpty()) {
                pdb::codec::AppendDate(record, xDates[c][r]);
            } else if (!xConverter.Append(record, fields[c].type, xTable.At(r, c), reason)) {
                xError = QStringLiteral("line %1, field \"%2\": %3").arg(xTable.lines[r]).arg(fields[c].name, reason);
                return false;
            }
        }
        if (!xDatabase.AppendRecord(record)) {
            xError = LineError(xTable.lines[r], QStringLiteral("the record takes %1 bytes, more than the %2 a record holds")
                                                    .arg(record.size())
                                                    .arg(pdb::kMaxRecordSize));
            return false;
        }
        progress.Update(r + 1);
    }
    return true;
}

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
    pdb::PdbFields schema;
    const bool hasSchema = xArgs.Has(QStringLiteral("schema"));
    if (hasSchema && !ParseSchema(xArgs.Value(QStringLiteral("schema")), schema, error))
        return UsageError(kName, QStringLiteral("--schema: %1").arg(error));
    // Names the format refuses fail the import, as the same names on the text's first line do.
    if (hasSchema && !pdb::IsValidSchema(schema, error))
        return Fail(kName, QStringLiteral("--schema: %1").arg(error));
    // The text would be lost under the new database, whichever name or link leads to it.
    if (platform::os::SameFile(source, target))
        return Fail(kName, QStringLiteral("%1 is the text file being imported; give the DATABASE another name")
                               .arg(target));
    if (!force && QFileInfo::exists(target))
        return Fail(kName, QStringLiteral("%1 already exists (--force replaces it)").arg(target));

    QString text;
    if (!ReadText(source, text, error))
        return Fail(kName, QStringLiteral("%1: %2").arg(source, error));
    DelimitedReader reader(text, delimiter, delimiter == QLatin1Char(','));
    ValueConverter converter;
    Table table;
    pdb::PdbFields fields;
    QList<QList<double>> dates;
    if (!ReadTable(reader, table, error) || !MakeFields(table, schema, hasSchema, converter, fields, dates, error))
        return Fail(kName, QStringLiteral("%1: %2").arg(source, error));

    pdb::PdbTable database = pdb::PdbTable::New(fields);
    if (!Convert(table, dates, converter, database, error))
        return Fail(kName, QStringLiteral("%1: %2").arg(source, error));
    if (!NewDatabase::Write(database, target, force, error))
        return Fail(kName, error);
    const qsizetype records = qsizetype(database.records.size());
    PrintOut(QStringLiteral("Imported %1 record%2 into %3 (%4).")
                 .arg(records)
                 .arg(Plural(records))
                 .arg(target, SchemaText(fields)));
    return kExitOk;
}

} // namespace

CommandDef ImportCommand() {
    return {kName, QStringLiteral("make a new database from comma- or tab-delimited text"),
            QStringLiteral(
                "Usage: quillmark-pdb import FILE.csv|FILE.txt DATABASE [--schema NAME:TYPE,...]\n"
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
