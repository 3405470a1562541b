// quillmark-pdb info: what a database file holds, as text or as JSON for scripts.
#include "Commands.h"
#include "Console.h"

#include "pdb/format/FieldTypes.h"
#include "pdb/format/PdbFileLoader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace pdbtool {

namespace {

// Loads and checks one database file, then prints a summary of its header and fields as aligned
// text or as JSON. RunInfo does the loading and sorts out the failures; AsText and AsJson only
// format a table that passed the check, and take the path as it was typed. The two differ in how
// they treat names: the text form escapes them for display, while the JSON form hands them over
// unchanged and leaves the escaping to Qt's JSON writer.
const QString kName = QStringLiteral("info");

// Used by both output forms, so the text and the JSON show a date alike.
QString IsoDate(quint32 xPalmSeconds) {
    return pdb::PdbHeader::FromPalmSeconds(xPalmSeconds).toString(Qt::ISODate);
}

QString AsText(const QString& xPath, qsizetype xSize, const pdb::PdbTable& xTable) {
    const pdb::PdbHeader& h = xTable.header;
    QStringList lines;
    lines << QStringLiteral("File:                %1").arg(ShownEscaped(xPath))
          << QStringLiteral("Name:                %1").arg(ShownEscaped(QString::fromUtf8(h.NameText())))
          << QStringLiteral("Records:             %1").arg(xTable.records.size())
          << QStringLiteral("Fields:              %1").arg(xTable.fields.size());
    // The width is taken from the escaped names, because an escape can make a name longer than it
    // is in the file. The names are kept for the second loop, which prints them.
    qsizetype width = 0;
    QStringList names;
    for (const pdb::PdbField& f : xTable.fields) {
        names << ShownEscaped(f.name);
        width = qMax(width, names.last().size());
    }
    int number = 0;
    for (const pdb::PdbField& f : xTable.fields) {
        // The negative width pads on the right: with Name and Age the width is 4, so Age gets one
        // space and the types line up. The number is padded on the left to three places. A table
        // without fields prints no such lines.
        lines << QStringLiteral("  %1  %2  %3")
                     .arg(number + 1, 3)
                     .arg(names[number], -int(width))
                     .arg(pdb::TypeName(f.type));
        ++number;
    }
    lines << QStringLiteral("Created:             %1").arg(IsoDate(h.creationDate))
          << QStringLiteral("Modified:            %1").arg(IsoDate(h.modificationDate))
          << QStringLiteral("Modification number: %1").arg(h.modificationNumber)
          << QStringLiteral("Size:                %1 bytes").arg(xSize);
    return lines.join(QLatin1Char('\n'));
}

QString AsJson(const QString& xPath, qsizetype xSize, const pdb::PdbTable& xTable) {
    const pdb::PdbHeader& h = xTable.header;
    QJsonArray fields;
    // An array keeps the fields in table order, which an object keyed by name would lose.
    for (const pdb::PdbField& f : xTable.fields)
        fields.append(QJsonObject{{QStringLiteral("name"), f.name}, {QStringLiteral("type"), pdb::TypeName(f.type)}});
    // QJsonObject keeps its keys sorted, so the output does not follow the order written here and
    // readers should go by key. The casts to qint64 pick one of the number types that a JSON value
    // can be made from.
    const QJsonObject info{
        {QStringLiteral("file"), xPath},
        {QStringLiteral("name"), QString::fromUtf8(h.NameText())},
        {QStringLiteral("records"), qint64(xTable.records.size())},
        {QStringLiteral("fields"), fields},
        {QStringLiteral("created"), IsoDate(h.creationDate)},
        {QStringLiteral("modified"), IsoDate(h.modificationDate)},
        {QStringLiteral("modificationNumber"), qint64(h.modificationNumber)},
        {QStringLiteral("size"), qint64(xSize)},
    };
    // Indented JSON ends with a line break; trimming it makes this form end like AsText, without
    // one.
    return QString::fromUtf8(QJsonDocument(info).toJson(QJsonDocument::Indented)).trimmed();
}

int RunInfo(const CommandLine& xArgs) {
    const QStringList& args = xArgs.Positionals();
    if (args.size() != 1)
        return UsageError(kName, args.isEmpty() ? QStringLiteral("missing the database FILE")
                                                : QStringLiteral("give one database FILE"));
    const pdb::PdbFileLoader::Result read = pdb::PdbFileLoader::Check(DatabaseFile(args[0]));
    // There are two kinds of failure, and this one comes first: an error text means the file could
    // not be read, so there is no rule or offset to report.
    if (!read.error.isEmpty())
        return Fail(kName, QStringLiteral("cannot read %1: %2").arg(ShownEscaped(args[0]), read.error));
    const pdb::PdbProblem& problem = read.problem;
    const auto& table = read.table;
    // Here the file was read but broke a rule of the format, so the message gives the offset and
    // the rule. The test also has to come before *table is used below.
    if (!table)
        return Fail(kName, QStringLiteral("%1 is not a valid database: offset %2: %3")
                               .arg(ShownEscaped(args[0]))
                               .arg(problem.offset)
                               .arg(ShownEscaped(problem.rule)));
    // The size comes from the load result, so it belongs to the same read as the table and is not
    // asked of the file again.
    PrintOut(xArgs.Has(QStringLiteral("json")) ? AsJson(args[0], read.size, *table)
                                               : AsText(args[0], read.size, *table));
    return kExitOk;
}

} // namespace

// The option --json is a plain switch without a value; RunInfo only asks whether it is there.
CommandDef InfoCommand() {
    return {kName,
            QStringLiteral("show a database's name, records, fields, dates and size"),
            QStringLiteral("Usage: quillmark-pdb info FILE [--json]\n"
                           "\n"
                           "Shows the database name, the number of records, the fields with their types, the\n"
                           "creation and modification dates (UTC), the modification number and the file's\n"
                           "size in bytes. A file that is not a valid database is an error (see check).\n"
                           "\n"
                           "  --json   print one JSON object: file, name, records, fields [{name, type}],\n"
                           "           created, modified, modificationNumber, size\n"
                           "\n"
                           "Example: quillmark-pdb info contacts.pdb --json"),
            {{QStringLiteral("json"), false}},
            &RunInfo};
}

} // namespace pdbtool
