// Report texts.
#include "printing/ReportText.h"

#include <QLocale>

namespace printing {

// Makes the report's texts without changing the caller's. Both trims share one scan: the QString
// form calls the view form and builds a new string only when something was cut. Dates use the
// fixed C locale, times the system's.
QStringView TrimSpaces(QStringView xText) {
    qsizetype first = 0;
    qsizetype last = xText.size();
    while (first < last && xText[first] == QLatin1Char(' '))
        ++first;
    while (last > first && xText[last - 1] == QLatin1Char(' '))
        --last;
    return xText.sliced(first, last - first);
}

QString TrimSpaces(const QString& xText) {
    const QStringView trimmed = TrimSpaces(QStringView(xText));
    return trimmed.size() == xText.size() ? xText : trimmed.toString();
}

QString ProperCase(const QString& xText) {
    QString result = xText.toLower();
    bool wordStart = true;
    for (QChar& c : result) {
        const char16_t u = c.unicode();
        // Only these characters end a word: "mARY-ann o'neil" becomes "Mary-ann O'neil".
        const bool separator = u == 0 || u == ' ' || (u >= 9 && u <= 13);
        if (wordStart && !separator)
            c = c.toUpper();
        wordStart = separator;
    }
    return result;
}

QString DateText(const QDateTime& xNow) {
    return QLocale::c().toString(QDateTime(xNow.date(), QTime(0, 0)), QStringLiteral("MM/dd/yyyy hh:mm:ss"));
}

QString TimeText(const QDateTime& xNow) {
    // Drop the time-zone fields (t, tt, ...) and the blanks before them; quoted text stays.
    const QString format = QLocale::system().timeFormat(QLocale::LongFormat);
    QString kept;
    bool quoted = false;
    for (QChar c : format) {
        // A doubled quote flips the flag twice and so leaves it as it was.
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        if (!quoted && c == QLatin1Char('t')) {
            // "h:mm:ss AP t" is cut to "h:mm:ss AP".
            while (kept.endsWith(QLatin1Char(' ')))
                kept.chop(1);
            continue;
        }
        kept.append(c);
    }
    // Trimmed again because a zone at the front leaves its following blank behind.
    return QLocale::system().toString(xNow.time(), kept.trimmed());
}

} // namespace printing
