// Splits delimited text into rows of values. Comma-delimited text follows RFC 4180 quoting
// (doubled quotes inside quoted values), and also reads the export's quoted texts, whose
// inner quotes are not doubled; tab-delimited text has no quoting, as the export writes it.
#pragma once

#include <QChar>
#include <QList>
#include <QString>
#include <QStringView>

#include <deque>

namespace textimport {

class DelimitedReader {
public:
    DelimitedReader(QStringView xText, QChar xDelimiter, bool xQuotes);

    // Reads the next row; false at the end of the text or on an error, which Error() then
    // tells. Every line break ends a row, so an empty line is a row of one empty value. The
    // values point into the text, or into the reader for quoted values with doubled quotes:
    // they stay valid while both live.
    bool Next(QList<QStringView>& xValues);
    // The 1-based line on which the row read last starts.
    qsizetype LineNumber() const { return rowLine_; }
    // True when the row read last was an empty line.
    bool WasEmptyLine() const { return emptyLine_; }
    QString Error() const { return error_; }

private:
    bool IsLineBreak(qsizetype xAt) const;
    void SkipLineBreak();
    bool ReadQuoted(QStringView& xValue);

    QStringView text_;
    QChar delimiter_;
    bool quotes_;
    qsizetype pos_ = 0;
    qsizetype line_ = 1;
    qsizetype rowLine_ = 0;
    bool emptyLine_ = false;
    QString error_;
    std::deque<QString> unquoted_; // quoted values whose doubled quotes were made single
};

} // namespace textimport
