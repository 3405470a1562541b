// Reads a table database file and checks every rule of the format, in file order: header,
// record list, schema block, record data. A file that breaks a rule gives no table, and the
// report tells the first rule broken and the byte offset where it is broken.
#pragma once

#include "pdb/format/PdbTable.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <memory>

namespace pdb {

struct PdbProblem {
    qint64 offset = -1;
    QString rule;
};

class PdbDecoder {
public:
    // The decoded table, or null with xProblem (when given) filled. Every size and offset is
    // checked against the file before use; nothing is formatted unless a rule is broken.
    static std::unique_ptr<PdbTable> Decode(const QByteArray& xBytes, PdbProblem* xProblem = nullptr);
    // The same for the first bytes of a file of xFileSize bytes, at least as many as
    // NeededBytes() asks for: a file longer than that breaks a rule, which the first bytes tell.
    static std::unique_ptr<PdbTable> Decode(const QByteArray& xStart, qint64 xFileSize, PdbProblem* xProblem);

    // Checks the header and the record list (xStart holds at least the header and, when the
    // header is whole, the record list) against the file's size; false with xProblem filled.
    static bool CheckStart(const QByteArray& xStart, qint64 xFileSize, PdbProblem* xProblem);
    // After CheckStart: how many of the file's first bytes a decode reads. The largest valid
    // file is no longer unless its last record is marked deleted (whose data is not checked).
    static qint64 NeededBytes(const QByteArray& xStart, qint64 xFileSize);

    // For a file read piece by piece. After CheckStart: how many of the file's first bytes hold
    // the header, the record list and the schema block (which ends where the first record's data
    // begins), or -1 when that schema block is longer than any valid one.
    static qint64 HeadBytes(const QByteArray& xStart, qint64 xFileSize);
    // The table those first bytes describe (header, fields, record entries), checked as Decode
    // checks them; no record's data is read. A file of it is valid when, besides, the data of
    // each entry not marked deleted passes RecordDecodes.
    static std::unique_ptr<PdbTable> DecodeHead(const QByteArray& xHead, qint64 xFileSize, PdbProblem* xProblem);
    // True when xData, a record's xLength bytes, holds a valid value of each field in order and
    // nothing after the last, and is no longer than a record may be.
    static bool RecordDecodes(const PdbFields& xFields, const char* xData, quint32 xLength);

private:
    PdbDecoder(const QByteArray& xBytes, qint64 xFileSize, PdbProblem* xProblem);

    bool Fail(qint64 xOffset, const QString& xRule);
    bool ReadHeader();
    bool CheckRecordList();
    bool ReadRecordList();
    bool EntryFault(quint32 xIndex, quint32 xPrevious);
    bool DuplicateIdFault(quint32 xBefore);
    bool ReadSchema(quint32 xEnd);
    bool ReadFieldDescriptor(int xNumber, quint32& xAt, quint32 xEnd);
    bool ReadRecords();
    bool ExplainRecord(quint32 xNumber, quint32 xBegin, quint32 xEnd);
    bool ExplainValue(const QString& xWhere, quint8 xType, quint32& xAt, quint32 xEnd);

    const QByteArray& bytes_;
    const char* p_;
    qint64 size_; // at most kMaxFileSize once the header is read
    PdbProblem* problem_;
    std::unique_ptr<PdbTable> t_;
    quint32 appInfo_ = 0;
    quint32 count_ = 0;
};

} // namespace pdb
