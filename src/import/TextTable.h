// Delimited text read into a table of values, the fields' types inferred from them, and the
// values converted into the records of a new table. Shared by the tool's import and the window's.
#pragma once

#include "import/DelimitedReader.h"
#include "import/ValueConverter.h"
#include "pdb/format/PdbTable.h"

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <memory>

namespace textimport {

class TextTable {
public:
    // Called after each converted row with the rows done; false stops the conversion.
    using Progress = std::function<bool(qsizetype)>;

    // The file's text in UTF-8, a byte-order mark skipped; xError names the line of bad bytes.
    static bool ReadText(const QString& xSource, QString& xText, QString& xError);

    // Splits xText into the names of the first line and every row, checking their counts. An
    // empty second line is skipped, and so are empty lines at the end. With xNamesFirst false
    // the first line is a row like the others and the fields are named Field1, Field2 and on.
    bool Read(const QString& xText, QChar xDelimiter, QString& xError, bool xNamesFirst = true);

    // Whether the first line of xText reads as field names: the program's own export (an empty
    // second line), or names the format takes of which none reads as a number, date or Boolean.
    static bool FirstLineHoldsNames(QStringView xText, QChar xDelimiter);

    const QStringList& Names() const { return names_; }
    qsizetype Width() const { return names_.size(); }
    qsizetype Rows() const { return lines_.size(); }
    QStringView At(qsizetype xRow, qsizetype xColumn) const { return values_[xRow * Width() + xColumn]; }
    qsizetype LineOf(qsizetype xRow) const { return lines_[xRow]; }

    // The fields named by the first line, each typed as its values allow; false when the names
    // are not a valid schema.
    bool InferFields(pdb::PdbFields& xFields, QString& xError);
    // The type the values of one column allow.
    quint8 InferType(qsizetype xColumn);

    // Appends a record for every row to xDatabase, whose fields are this text's columns.
    // xCancelled tells a stop by xProgress from an error.
    bool Convert(pdb::PdbTable& xDatabase, const Progress& xProgress, bool& xCancelled, QString& xError);

private:
    QString text_;
    std::unique_ptr<DelimitedReader> reader_; // holds the unquoted values the views show
    QStringList names_;
    QList<QStringView> values_;  // views into text_
    QList<qsizetype> lines_;     // the line each row starts on
    QList<QList<double>> dates_; // for an inferred Date column, the dates read while inferring
    ValueConverter converter_;
};

} // namespace textimport
