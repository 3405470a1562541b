// The quoting of names in a comma file; record lines are quoted by the access layer as it
// writes them (modDB::RecordReader::WriteLinesUtf8).
#include "export/CommaQuoter.h"

namespace {

const QLatin1Char kQuote('"');
const QLatin1Char kComma(',');

} // namespace

bool CommaQuoter::NeedsQuotes(QStringView xText) {
    for (QChar c : xText) {
        if (c == kComma || c == kQuote || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            return true;
    }
    return false;
}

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
