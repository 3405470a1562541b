// Reads a table database file a piece at a time: the header, record list and schema once, then
// the records' data through a buffer of a megabyte, so a file of any size is read in little
// memory. Every rule of the format is checked before the first record is handed out, or, when
// asked, each record's as it is handed out (one read of the file for a reader that can drop
// what it made from the records before a broken one).
#pragma once

#include "pdb/format/PdbTable.h"

#include <QByteArrayView>
#include <QFile>
#include <QString>
#include <QtGlobal>

#include <memory>

namespace pdb {

class PdbRecordStream {
public:
    PdbRecordStream();
    ~PdbRecordStream();
    PdbRecordStream(const PdbRecordStream&) = delete;
    PdbRecordStream& operator=(const PdbRecordStream&) = delete;

    // When the records' data is checked: all of it at the open, or each record's as it is read.
    enum class Checks { AtOpen, AsRead };

    // Opens xPath (a regular file, opened without blocking) and reads it whole, record by record,
    // checking it as the decoder does: true when it holds a valid table. False with Error() set
    // when it cannot be read, or with Error() empty when it breaks a rule of the format. With
    // Checks::AsRead only the header, record list and schema are read and checked here.
    bool Open(const QString& xPath, Checks xChecks = Checks::AtOpen);
    QString Error() const { return error_; }

    // The table's header, fields and record entries, without the records' data.
    const PdbTable& Table() const { return *table_; }
    // Hands the table over; the stream holds none afterwards.
    std::unique_ptr<PdbTable> TakeTable() { return std::move(table_); }
    qint64 FileSize() const { return size_; }

    // The data of the table's record xIndex (from 0), valid until the next call; reading the
    // records in order reads the file once. False, with Error() set, when the file can no longer
    // be read or the record no longer holds valid values (the file was changed in place); with
    // Checks::AsRead, false with Error() empty when the record breaks a rule of the format.
    bool Data(size_t xIndex, QByteArrayView& xData);

private:
    // Points xData at a record's data, reading the buffer from its offset when it is not there.
    bool Load(const PdbRecord& xRecord, const char*& xData);
    bool Fill(qint64 xOffset, qint64 xLength);

    QFile file_;
    qint64 size_ = 0;
    std::unique_ptr<PdbTable> table_;
    std::unique_ptr<char[]> buffer_;
    qint64 bufferAt_ = 0; // the file offset of the buffer's first byte
    qint64 bufferLength_ = 0;
    QString error_;
    Checks checks_ = Checks::AtOpen;
};

} // namespace pdb
