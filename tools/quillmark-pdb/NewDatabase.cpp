// Writing a new database file with a check through the access layer.
#include "NewDatabase.h"

#include "NewFileSaver.h"
#include "PdbFileReader.h"

#include "pdb/modDB.h"
#include "platform/RuntimeError.h"

#include <QDateTime>

namespace pdbtool {

namespace {

// Opens the file through the access layer and compares its counts with what was written.
bool OpensAsWritten(const QString& xTempPath, const QByteArray& xBytes, qsizetype xFields, qsizetype xRecords,
                    QString& xReason) {
    try {
        if (!modDB::OpenDatabase(xTempPath)) {
            PdbFileReader reader;
            xReason = reader.Read(xBytes)
                          ? QStringLiteral("the new file does not open as a database")
                          : QStringLiteral("the new file breaks a rule at offset %1: %2")
                                .arg(reader.ProblemOffset()).arg(reader.Problem());
            return false;
        }
        const qint32 fields = modDB::FieldCount();
        const qint32 records = modDB::RecordCount();
        modDB::CloseDatabase();
        if (fields != xFields || records != xRecords) {
            xReason = QStringLiteral("the new file opens with %1 fields and %2 records instead of %3 and %4")
                          .arg(fields).arg(records).arg(xFields).arg(xRecords);
            return false;
        }
        return true;
    } catch (const platform::RuntimeError& e) {
        xReason = QStringLiteral("the new file does not open: %1").arg(e.description);
        return false;
    }
}

} // namespace

bool NewDatabase::Write(const PdbFileWriter& xWriter, const QString& xPath, bool xReplace, QString& xError) {
    const QByteArray bytes = xWriter.Build(xPath, QDateTime::currentDateTimeUtc());
    const qsizetype fields = xWriter.Fields().size();
    const qsizetype records = xWriter.RecordCount();
    return NewFileSaver::Save(
        xPath, bytes, xReplace,
        [&](const QString& xTempPath, QString& xReason) {
            return OpensAsWritten(xTempPath, bytes, fields, records, xReason);
        },
        xError);
}

} // namespace pdbtool
