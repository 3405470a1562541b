// Reads a table database file and checks every rule of the format, stopping at the first
// one broken and telling its byte offset; on success it holds the header, the schema and
// where each record's data lies.
#pragma once

#include "FieldTypes.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace pdbtool {

struct PdbHeader {
    QByteArray name; // up to its first NUL
    quint16 attributes = 0;
    quint16 version = 0;
    quint32 creationDate = 0;
    quint32 modificationDate = 0;
    quint32 lastBackupDate = 0;
    quint32 modificationNumber = 0;
    quint32 appInfoID = 0;
    quint32 uniqueIDSeed = 0;
    quint16 numRecords = 0;
};

class PdbFileReader {
public:
    // Checks the whole file; false at the first broken rule (see Problem/ProblemOffset).
    bool Read(const QByteArray& xBytes);

    QString Problem() const { return problem_; }
    qint64 ProblemOffset() const { return problemOffset_; }

    const PdbHeader& Header() const { return header_; }
    const QList<FieldDef>& Fields() const { return fields_; }
    // The records that are part of the table (delete bit clear), in file order.
    qsizetype RecordCount() const { return live_.size(); }
    qsizetype DeletedCount() const { return deleted_; }
    QByteArray RecordData(qsizetype xIndex) const;
    // The record's values as text (for messages and comparisons): strings as stored, numbers
    // in C-locale form, dates as the raw OLE value, booleans as True/False.
    QStringList RecordValues(qsizetype xIndex) const;

private:
    struct Span {
        qsizetype begin = 0;
        qsizetype end = 0;
    };

    bool Fail(qint64 xOffset, const QString& xRule);
    bool ReadHeader();
    bool ReadRecordList(QList<Span>& xSpans, QList<quint8>& xAttributes);
    bool ReadSchema(qsizetype xEnd);
    bool ReadRecord(qsizetype xNumber, const Span& xSpan);

    QByteArray bytes_;
    PdbHeader header_;
    QList<FieldDef> fields_;
    QList<Span> live_;
    qsizetype deleted_ = 0;
    QString problem_;
    qint64 problemOffset_ = -1;
};

} // namespace pdbtool
