// Builds the bytes of a new table database file: header, record list, schema block and
// record data, laid out as a freshly created file.
#pragma once

#include "FieldTypes.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>

namespace pdbtool {

class PdbFileWriter {
public:
    explicit PdbFileWriter(QList<FieldDef> xFields);

    const QList<FieldDef>& Fields() const { return fields_; }

    // A record is written field by field, in schema order, between these two calls.
    void BeginRecord();
    void AppendString(const QByteArray& xUtf8); // at most 65,535 bytes
    void AppendDate(double xValue);
    void AppendByte(quint8 xValue);
    void AppendBoolean(bool xValue);
    void AppendInt(qint16 xValue);
    void AppendLong(qint32 xValue);
    void AppendSingle(float xValue);
    void AppendDouble(double xValue);
    // Size in bytes of the record begun last.
    qsizetype CurrentRecordSize() const { return data_.size() - recordStart_; }
    // Keeps the record; false (and the record is dropped) when the table is full or the
    // record's data passes 65,535 bytes.
    bool EndRecord();
    void DropRecord();
    qsizetype RecordCount() const { return starts_.size(); }

    // The whole file, as created at xNow, for a database stored under xFileName.
    QByteArray Build(const QString& xFileName, const QDateTime& xNow) const;

    // The 32-byte name field: the base name without extension, non-ASCII bytes as "_",
    // cut to 31 bytes, NUL-padded.
    static QByteArray DatabaseName(const QString& xFileName);
    // Seconds since 1904-01-01 00:00:00 UTC, the unit of the header's dates.
    static quint32 PalmSeconds(const QDateTime& xTime);
    static QDateTime FromPalmSeconds(quint32 xSeconds);

private:
    void PutU16(quint16 xValue);
    void PutU32(quint32 xValue);

    QList<FieldDef> fields_;
    QByteArray data_;         // every record's data, one after the other
    QList<quint32> starts_;   // where each record starts in data_
    qsizetype recordStart_ = 0;
};

} // namespace pdbtool
