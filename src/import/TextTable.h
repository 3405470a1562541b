// Delimited text read into a table of values, the fields' types inferred from them, and the
// values converted into the records of a new table. Shared by the tool's import and the window's.
// The file is read as a stream, twice: once to check its rows and infer the types, once to
// convert them; only the first rows are kept, for a preview, so the import of a file of any
// size holds no more than the table it makes.
#pragma once

#include "import/DelimitedReader.h"
#include "import/ValueConverter.h"
#include "pdb/format/PdbTable.h"

#include <QChar>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <vector>

namespace textimport {

class ColumnInference;

class TextTable {
public:
    // Called after each converted row with the rows done; false stops the conversion.
    using Progress = std::function<bool(qsizetype)>;
    // Called with each row's values and the line it starts on; false (with xError set) stops.
    using RowVisitor = std::function<bool(const QList<QStringView>& xValues, qsizetype xLine, QString& xError)>;
    // The rows kept from the reading, for a preview.
    static constexpr qsizetype kKeptRows = 100;

    TextTable();
    ~TextTable();

    // Opens xSource to read: only a regular file, opened without waiting on a named pipe or a
    // device, which could hang the import or feed it without end. The file stays open, so the
    // passes over it read the same file whatever takes its name meanwhile.
    bool Open(const QString& xSource, QString& xError);

    // Whether the first line of the open file reads as field names: the program's own export
    // (an empty second line), or names the format takes of which none reads as a number, date
    // or Boolean.
    bool FirstLineHoldsNames(QChar xDelimiter);

    // Reads the open file's text in UTF-8 (a byte-order mark skipped), splitting it into the
    // names of the first line and the rows, checking their counts and inferring each column's
    // type. An empty second line is skipped, and so are empty lines at the end. With
    // xNamesFirst false the first line is a row like the others and the fields are named
    // Field1, Field2 and on. Stops at the first thing no table can hold.
    bool Read(QChar xDelimiter, QString& xError, bool xNamesFirst = true);

    const QStringList& Names() const { return names_; }
    qsizetype Width() const { return names_.size(); }
    qsizetype Rows() const { return rows_; }
    // The first kKeptRows rows (or all, when fewer): their values and the lines they start on.
    qsizetype KeptRows() const { return keptLines_.size(); }
    QStringView At(qsizetype xRow, qsizetype xColumn) const { return kept_[xRow * Width() + xColumn]; }
    qsizetype LineOf(qsizetype xRow) const { return keptLines_[xRow]; }

    // The fields named by the first line, each typed as its values allow; false when the names
    // are not a valid schema.
    bool InferFields(pdb::PdbFields& xFields, QString& xError);

    // Reads the rows again, in order, as Read() took them; false on an error or when the file
    // has changed since it was read.
    bool EachRow(const RowVisitor& xVisit, QString& xError);

    // Appends a record for every row to xDatabase, whose fields are this text's columns.
    // xCancelled tells a stop by xProgress from an error.
    bool Convert(pdb::PdbTable& xDatabase, const Progress& xProgress, bool& xCancelled, QString& xError);

private:
    bool Walk(bool xFirst, const RowVisitor& xVisit, QString& xError);
    bool Unchanged() const;

    QFile file_;
    QString source_;
    qint64 size_ = 0;
    qint64 modified_ = 0; // the file's change time as read, in nanoseconds
    QChar delimiter_;
    bool namesFirst_ = true;
    QStringList names_;
    qsizetype rows_ = 0;
    qsizetype recordBytes_ = 0;  // the most the records of the rows read can take
    QStringList kept_;           // the values of the rows kept, row after row
    QList<qsizetype> keptLines_; // the line each kept row starts on
    std::vector<quint8> types_;  // the type each column's values allow
    ValueConverter converter_;
};

} // namespace textimport
