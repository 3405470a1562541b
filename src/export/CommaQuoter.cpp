// CommaQuoter: the access layer's comma record lines made readable by any RFC 4180 reader,
// with the field lengths of a second read where a line alone does not tell its values apart.
#include "export/CommaQuoter.h"

#include "pdb/modDB.h"

#include <QStringList>

namespace {

const QLatin1Char kQuote('"');
const QLatin1Char kComma(',');
const QLatin1Char kSpace(' ');

bool HasCommaQuoteOrBreak(QStringView xText) {
    for (QChar c : xText) {
        if (c == kComma || c == kQuote || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            return true;
    }
    return false;
}

} // namespace

CommaQuoter::CommaQuoter(QList<bool> xIsString) : isString_(std::move(xIsString)) {
    for (bool s : isString_)
        stringCount_ += s ? 1 : 0;
}

bool CommaQuoter::NeedsQuotes(QStringView xText) { return HasCommaQuoteOrBreak(xText); }

void CommaQuoter::AppendQuoted(QString& xOut, QStringView xText) {
    xOut += kQuote;
    for (QChar c : xText) {
        if (c == kQuote)
            xOut += kQuote;
        xOut += c;
    }
    xOut += kQuote;
}

QString CommaQuoter::NamesLine(const QStringList& xNames) {
    QString line;
    for (qsizetype i = 0; i < xNames.size(); ++i) {
        if (i > 0)
            line += kComma;
        if (NeedsQuotes(xNames[i]))
            AppendQuoted(line, xNames[i]);
        else
            line += xNames[i];
    }
    return line;
}

bool CommaQuoter::CollectLengths(QString& xReason) {
    const QString separator = QStringLiteral(u"\u001F\uFDD0\u001E");
    qint16 first = modDB::True;
    QString line;
    qint64 index = 0;
    while (modDB::ReadRecordLine(first, line, separator) != -1) {
        if (HasCommaQuoteOrBreak(line)) {
            const QList<QStringView> parts = QStringView(line).split(separator);
            if (parts.size() != isString_.size()) {
                xReason = QStringLiteral("Record %1 holds characters that keep its values from being told apart.")
                              .arg(index + 1);
                return false;
            }
            QList<qsizetype> lengths;
            lengths.reserve(parts.size());
            for (QStringView part : parts)
                lengths.append(part.size());
            lengths_.insert(index, lengths);
        }
        ++index;
    }
    haveLengths_ = true;
    return true;
}

// A comma record line has each String value between quotes and nothing escaped, and a value of
// another type may hold a comma (a decimal comma) too, so the line alone does not always tell
// where a value ends ("a","b" may be one value or two). Lines whose commas and quotes are all
// delimiters and enclosing quotes go out unchanged; for the others the length of every field's
// text, read once more with a separator that values do not hold, marks where each value ends.
CommaQuoter::Outcome CommaQuoter::Fix(qint64 xIndex, QString& xLine) const {
    if (SplitsPlainly(xLine))
        return Done;
    if (!haveLengths_)
        return NeedsLengths;
    const auto found = lengths_.constFind(xIndex);
    if (found == lengths_.constEnd())
        return Mismatch;
    QString fixed;
    if (!Rebuild(xLine, *found, fixed))
        return Mismatch;
    xLine = fixed;
    return Done;
}

// True when every quote encloses a String value (two for each, none inside) and every comma
// outside them is a delimiter (one fewer than the fields), with no line break outside them:
// such a line splits into exactly its values as it stands.
bool CommaQuoter::SplitsPlainly(QStringView xLine) const {
    qsizetype quotes = 0;
    qsizetype commas = 0;
    bool inside = false;
    for (QChar c : xLine) {
        if (c == kQuote) {
            ++quotes;
            inside = !inside;
        } else if (!inside) {
            if (c == kComma)
                ++commas;
            else if (c == QLatin1Char('\r') || c == QLatin1Char('\n'))
                return false;
        }
    }
    return quotes == 2 * stringCount_ && commas == qMax<qsizetype>(isString_.size() - 1, 0);
}

bool CommaQuoter::Rebuild(QStringView xLine, const QList<qsizetype>& xLengths, QString& xOut) const {
    const qsizetype size = xLine.size();
    xOut.reserve(size + size / 4);
    qsizetype p = 0;
    for (qsizetype i = 0; i < isString_.size(); ++i) {
        if (isString_[i]) {
            // The text of a String value is its trimmed text with spaces around it.
            if (p >= size || xLine[p] != kQuote)
                return false;
            qsizetype q = p + 1;
            while (q < size && xLine[q] == kSpace)
                ++q;
            q += xLengths[i];
            while (q < size && xLine[q] == kSpace)
                ++q;
            if (q >= size || xLine[q] != kQuote)
                return false;
            AppendQuoted(xOut, xLine.mid(p + 1, q - p - 1));
            p = q + 1;
        } else {
            if (p + xLengths[i] > size)
                return false;
            const QStringView text = xLine.mid(p, xLengths[i]);
            if (NeedsQuotes(text))
                AppendQuoted(xOut, text);
            else
                xOut += text;
            p += xLengths[i];
        }
        if (i + 1 < isString_.size()) {
            if (p >= size || xLine[p] != kComma)
                return false;
            xOut += kComma;
            ++p;
        }
    }
    return p == size;
}
