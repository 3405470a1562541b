// Splits delimited text into rows of values. Comma-delimited text follows RFC 4180 quoting
// (doubled quotes inside quoted values), and also reads the export's quoted texts, whose
// inner quotes are not doubled; tab-delimited text has no quoting, as the export writes it.
// The text is given whole, or read from a file a block at a time, so that a file of any size
// costs no more memory than its longest row and one block.
#pragma once

#include <QByteArray>
#include <QChar>
#include <QList>
#include <QString>
#include <QStringView>

#include <deque>

class QIODevice;

namespace textimport {

class DelimitedReader {
public:
    // The longest row a streamed reader holds, in UTF-16 units of its text. A record holds at most
    // 65,535 bytes; a row's text takes at most about twice that (every quote doubled, quotes and
    // delimiters around the values), so a longer row is never one record.
    static constexpr qsizetype kLongestRow = qsizetype(1) << 18;
    static constexpr qsizetype kBlockSize = qsizetype(1) << 20;

    DelimitedReader(QStringView xText, QChar xDelimiter, bool xQuotes);
    // Reads UTF-8 text from xDevice, from where it stands, xBlockSize bytes at a time; a
    // byte-order mark at the start is skipped. xName is the file's name in a read error.
    DelimitedReader(QIODevice& xDevice, const QString& xName, QChar xDelimiter, bool xQuotes,
                    qsizetype xBlockSize = kBlockSize);

    // Reads the next row; false at the end of the text or on an error, which Error() then
    // tells. Every line break ends a row, so an empty line is a row of one empty value. The
    // values point into the text, or into the reader for quoted values with doubled quotes:
    // with the text given whole they stay valid while both live; read from a file, until the
    // next call.
    bool Next(QList<QStringView>& xValues);
    // The 1-based line on which the row read last starts.
    qsizetype LineNumber() const { return rowLine_; }
    // True when the row read last was an empty line.
    bool WasEmptyLine() const { return emptyLine_; }
    // True when the last call of Next() gave the first kLongestRow units of a longer row (and
    // returned false with an error saying so): what the values start with can say more.
    bool WasCut() const { return cut_; }
    QString Error() const { return error_; }

private:
    bool IsLineBreak(qsizetype xAt) const;
    bool SkipLineBreak();
    bool ReadQuoted(QStringView& xValue);
    bool ParseRow(QList<QStringView>& xValues);
    bool AtTextEnd(qsizetype xAt);
    bool ReadMore();
    qsizetype LinesIn(qsizetype xFrom, qsizetype xTo) const;

    QStringView text_;
    QChar delimiter_;
    bool quotes_;
    qsizetype pos_ = 0;
    qsizetype line_ = 1;
    qsizetype rowLine_ = 0;
    bool emptyLine_ = false;
    bool cut_ = false;
    QString error_;
    std::deque<QString> unquoted_; // quoted values whose doubled quotes were made single

    // Read from a file: the text held from the current row's start, the bytes of a character
    // split by the end of a block, and whether the file has no more to give.
    QIODevice* device_ = nullptr;
    QString name_;
    qsizetype blockSize_ = 0;
    QString held_;
    QByteArray carried_;
    QByteArray block_;
    bool ended_ = true;
    bool started_ = false;
    bool badText_ = false; // the text held ends before bytes that are not UTF-8
    bool short_ = false;   // the row in hand ran into the end of the text held
};

} // namespace textimport
