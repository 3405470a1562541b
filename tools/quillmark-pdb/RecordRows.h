// RecordRows: a database's records as the explorer's grid shows them, for the report to print:
// the field names as headings, columns 1300 twips wide aligned by their field types, one row per
// record, read from the file one record at a time as the report asks for them in order.
#pragma once

#include "platform/GridSource.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace modDB {
class RecordReader;
}

namespace pdbtool {

class RecordRows : public platform::IGridSource {
public:
    // Over an open reader, which must outlive the rows and is read by them alone until Stop (or
    // their end): the records are read and formed on another thread a few ahead of the report,
    // from now on, so the first are ready while the report sets up its fonts and page.
    explicit RecordRows(modDB::RecordReader& xReader);
    ~RecordRows() override;

    // Told the row (from 1) each time the report moves to another record; none when empty.
    void SetProgress(std::function<void(int)> xProgress) { progress_ = std::move(xProgress); }
    // Stops reading ahead; the reader is the caller's again.
    void Stop() const;
    // A record the report asked for broke a rule of the format (its read raised the error).
    bool Broken() const { return broken_; }

    int Rows() const override { return rows_; }
    int Cols() const override { return int(headings_.size()); }
    int ColWidth(int xCol) const override;
    int ColAlignment(int xCol) const override;
    // Row 0 holds the headings; a record the file no longer gives reads as empty cells.
    QString TextMatrix(int xRow, int xCol) const override;

private:
    class Feed;

    // Reads forward to record xRow (from the first when it lies behind).
    void MoveTo(int xRow) const;

    modDB::RecordReader& reader_;
    QStringList headings_;
    QList<int> alignments_;
    int rows_ = 1;
    std::function<void(int)> progress_;
    mutable std::unique_ptr<Feed> feed_;
    mutable bool broken_ = false;
    // Only one record is held: the one the report read last.
    mutable int current_ = 0; // the record whose cells are held, from 1
    mutable QString line_;    // its tab-delimited line, a view of the feed's memory
    // Where each of its cells ends in line_ (the next starts one past it).
    mutable std::vector<qsizetype> ends_;
};

} // namespace pdbtool
