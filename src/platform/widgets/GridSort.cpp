// Sort keys of grid cells: numbers, dates and texts, each computed once per distinct text.
#include "platform/widgets/GridSort.h"

#include "platform/widgets/GridControl.h"

#include <QDate>
#include <QHash>
#include <QVarLengthArray>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numeric>

namespace platform::gridsort {

namespace {

bool IsLetter(QChar xChar) {
    return xChar.isLetter();
}

// The month names a date may use, in the locale and in English, asked of the locale once.
struct MonthNames {
    QLocale locale;
    QList<std::pair<QString, int>> names;
};

const MonthNames& MonthNamesOf(const QLocale& xLocale) {
    thread_local MonthNames cache;
    thread_local bool ready = false;
    if (ready && cache.locale == xLocale)
        return cache;
    cache = MonthNames{xLocale, {}};
    static const QLocale english(QLocale::English, QLocale::UnitedStates);
    for (const QLocale* locale : {&xLocale, &english})
        for (int m = 1; m <= 12; ++m)
            for (const QString& name :
                 {locale->monthName(m, QLocale::ShortFormat), locale->monthName(m, QLocale::LongFormat),
                  locale->standaloneMonthName(m, QLocale::ShortFormat)})
                cache.names.append({name, m});
    ready = true;
    return cache;
}

// 1..12 when xWord names a month in the locale or in English (full or abbreviated), else 0.
int MonthOf(QStringView xWord, const QLocale& xLocale) {
    for (const auto& [name, month] : MonthNamesOf(xLocale).names)
        if (xWord.compare(name, Qt::CaseInsensitive) == 0)
            return month;
    return 0;
}

// Reads plain numbers ("-12", "3.25", "1E+07" with the locale's decimal point) without the
// locale's parser, which is slow over many rows. Returns false, leaving xDone false, when the
// text needs the full parser (group separators, other signs), and sets xDone when the text
// cannot be a number at all.
bool ReadPlainNumber(QStringView xText, QChar xPoint, double& xValue, bool& xDone) {
    char buf[64];
    qsizetype n = 0;
    xDone = false;
    for (const QChar ch : xText) {
        const char16_t c = ch.unicode();
        char out;
        if (c >= u'0' && c <= u'9')
            out = char(c);
        else if (ch == xPoint)
            out = '.';
        else if (c == u'-' || c == u'+' || c == u'e' || c == u'E')
            out = char(c);
        else if (c == u':' || c == u'/' || (ch.isLetter() && c != u'e' && c != u'E')) {
            xDone = true; // a date, a time or a word: never a number
            return false;
        } else
            return false;
        if (n == qsizetype(sizeof buf))
            return false;
        buf[n++] = out;
    }
    const char* begin = buf;
    if (n > 0 && *begin == '+')
        ++begin;
    const auto r = std::from_chars(begin, buf + n, xValue);
    return r.ec == std::errc() && r.ptr == buf + n && std::isfinite(xValue);
}

// Positions of day, month and year in the locale's short date format.
void DateOrder(const QLocale& xLocale, int& xDay, int& xMonth, int& xYear) {
    const QString format = xLocale.dateFormat(QLocale::ShortFormat);
    const qsizetype d = format.indexOf(u'd'), m = format.indexOf(u'M'), y = format.indexOf(u'y');
    QList<std::pair<qsizetype, int>> parts{{d < 0 ? 0 : d, 0}, {m < 0 ? 1 : m, 1}, {y < 0 ? 2 : y, 2}};
    std::sort(parts.begin(), parts.end());
    int order[3];
    for (int i = 0; i < 3; ++i)
        order[parts[i].second] = i;
    xDay = order[0];
    xMonth = order[1];
    xYear = order[2];
}

int FullYear(int xYear, int xDigits) {
    if (xDigits > 2)
        return xYear;
    return xYear < 30 ? 2000 + xYear : 1900 + xYear;
}

// The distinct texts in order of first appearance; xValueOf[i] is the index of text i among them.
QList<QStringView> DistinctValues(const QList<QStringView>& xTexts, QList<int>& xValueOf) {
    QList<QStringView> values;
    QHash<QStringView, int> index;
    xValueOf.resize(xTexts.size());
    for (qsizetype i = 0; i < xTexts.size(); ++i) {
        auto found = index.constFind(xTexts[i]);
        if (found == index.constEnd()) {
            found = index.insert(xTexts[i], int(values.size()));
            values.append(xTexts[i]);
        }
        xValueOf[i] = *found;
    }
    return values;
}

// Orders the distinct values by their keys with xLess and gives each its rank: values whose
// keys are equal share a rank.
template <class Less> QList<int> Ranks(qsizetype xCount, Less xLess) {
    QList<int> sorted(xCount);
    std::iota(sorted.begin(), sorted.end(), 0);
    std::sort(sorted.begin(), sorted.end(), xLess);
    QList<int> rank(xCount);
    int current = 0;
    for (qsizetype k = 0; k < xCount; ++k) {
        if (k > 0 && xLess(sorted[k - 1], sorted[k]))
            ++current;
        rank[sorted[k]] = current;
    }
    return rank;
}

} // namespace

bool ReadNumber(QStringView xText, const QLocale& xLocale, double& xValue) {
    const QStringView text = xText.trimmed();
    if (text.isEmpty())
        return false;
    const QString point = xLocale.decimalPoint();
    bool done = false;
    if (point.size() == 1 && ReadPlainNumber(text, point[0], xValue, done))
        return true;
    if (done)
        return false;
    bool ok = false;
    xValue = xLocale.toDouble(text, &ok);
    if (!ok)
        xValue = QLocale::c().toDouble(text, &ok);
    return ok && std::isfinite(xValue); // no NaN may reach a comparison
}

bool ReadDate(QStringView xText, const QLocale& xLocale, double& xValue) {
    struct Number {
        int value;
        int digits;
        bool beforeColon;
    };
    QVarLengthArray<Number, 8> numbers;
    int month = 0;
    int half = 0; // 1 AM, 2 PM
    for (qsizetype i = 0; i < xText.size();) {
        const QChar ch = xText[i];
        qsizetype j = i;
        auto ascii = [](QChar c) { return c.unicode() >= u'0' && c.unicode() <= u'9'; };
        if (ascii(ch)) {
            while (j < xText.size() && ascii(xText[j]))
                ++j;
            if (j - i > 9)
                return false;
            if (numbers.size() == 8)
                return false;
            int value = 0;
            for (qsizetype k = i; k < j; ++k)
                value = value * 10 + (xText[k].unicode() - u'0');
            numbers.append({value, int(j - i), j < xText.size() && xText[j] == u':'});
        } else if (IsLetter(ch)) {
            while (j < xText.size() && IsLetter(xText[j]))
                ++j;
            const QStringView word = xText.mid(i, j - i);
            if (word == u"T") {
                // ISO 8601's separator of date and time
            } else if (word.compare(xLocale.amText(), Qt::CaseInsensitive) == 0 ||
                       word.compare(u"AM", Qt::CaseInsensitive) == 0) {
                half = 1;
            } else if (word.compare(xLocale.pmText(), Qt::CaseInsensitive) == 0 ||
                       word.compare(u"PM", Qt::CaseInsensitive) == 0) {
                half = 2;
            } else {
                const int named = month == 0 ? MonthOf(word, xLocale) : 0;
                if (named == 0)
                    return false;
                month = named;
            }
        } else {
            j = i + 1;
        }
        i = j;
    }
    // The time starts at the first number followed by a colon.
    qsizetype timeStart = numbers.size();
    for (qsizetype i = 0; i < numbers.size(); ++i)
        if (numbers[i].beforeColon) {
            timeStart = i;
            break;
        }
    const QVarLengthArray<Number, 8> datePart(numbers.begin(), numbers.begin() + timeStart);
    const QVarLengthArray<Number, 8> timePart(numbers.begin() + timeStart, numbers.end());
    if (timePart.size() > 3 || (timePart.size() == 1) || (datePart.isEmpty() && timePart.isEmpty()))
        return false;

    double days = 0;
    if (!datePart.isEmpty() || month != 0) {
        int y = 0, m = 0, d = 0;
        if (month != 0) {
            if (datePart.size() != 2)
                return false;
            const bool yearFirst = datePart[0].digits > 2;
            d = datePart[yearFirst ? 1 : 0].value;
            const Number& year = datePart[yearFirst ? 0 : 1];
            y = FullYear(year.value, year.digits);
            m = month;
        } else {
            if (datePart.size() != 3)
                return false;
            int di, mi, yi;
            if (datePart[0].digits > 2) {
                yi = 0;
                mi = 1;
                di = 2;
            } else {
                DateOrder(xLocale, di, mi, yi);
            }
            d = datePart[di].value;
            m = datePart[mi].value;
            y = FullYear(datePart[yi].value, datePart[yi].digits);
        }
        const QDate date(y, m, d);
        if (!date.isValid())
            return false;
        days = double(QDate(1899, 12, 30).daysTo(date));
    }
    int h = 0, mi = 0, s = 0;
    if (!timePart.isEmpty()) {
        h = timePart[0].value;
        mi = timePart[1].value;
        s = timePart.size() > 2 ? timePart[2].value : 0;
        if (half != 0 && (h < 1 || h > 12))
            return false;
        if (half == 1 && h == 12)
            h = 0;
        else if (half == 2 && h < 12)
            h += 12;
        if (h > 23 || mi > 59 || s > 59)
            return false;
    }
    xValue = days + (h * 3600 + mi * 60 + s) / 86400.0;
    return true;
}

namespace {

QList<int> RanksOf(const QList<QStringView>& xValues, int xKind, const QLocale& xLocale) {
    if (xKind == flexSortStringAscending)
        return Ranks(xValues.size(), [&](int a, int b) { return xValues[a] < xValues[b]; });
    if (xKind == flexSortNumericAscending) {
        QList<double> keys(xValues.size());
        for (qsizetype i = 0; i < xValues.size(); ++i) {
            double value = 0;
            if (!ReadNumber(xValues[i], xLocale, value) && !ReadDate(xValues[i], xLocale, value))
                value = 0;
            keys[i] = value;
        }
        return Ranks(xValues.size(), [&](int a, int b) { return keys[a] < keys[b]; });
    }
    struct Key {
        bool isText;
        double number;
        QString folded;
    };
    QList<Key> keys(xValues.size());
    for (qsizetype i = 0; i < xValues.size(); ++i) {
        Key& key = keys[i];
        key.isText = !ReadNumber(xValues[i], xLocale, key.number);
        if (key.isText)
            key.folded = xValues[i].toString().toCaseFolded();
    }
    return Ranks(xValues.size(), [&](int a, int b) {
        const Key& ka = keys[a];
        const Key& kb = keys[b];
        if (ka.isText != kb.isText)
            return !ka.isText;
        return ka.isText ? ka.folded < kb.folded : ka.number < kb.number;
    });
}

} // namespace

QList<int> Order(const QList<QString>& xTexts, int xKind, const QLocale& xLocale) {
    QList<QStringView> views;
    views.reserve(xTexts.size());
    for (const QString& text : xTexts)
        views.append(text);
    return Order(views, xKind, xLocale);
}

QList<int> Order(const QList<QStringView>& xTexts, int xKind, const QLocale& xLocale) {
    QList<int> order(xTexts.size());
    std::iota(order.begin(), order.end(), 0);
    if (xKind != flexSortStringAscending && xKind != flexSortNumericAscending && xKind != flexSortGenericAscending)
        return order;
    // A column holds few distinct values: each gets its key once, and the rows then move by
    // the rank of their value's key, which keeps rows of equal keys in their order.
    QList<int> valueOf;
    const QList<QStringView> values = DistinctValues(xTexts, valueOf);
    const QList<int> rank = RanksOf(values, xKind, xLocale);
    // A counting sort by rank: stable, and linear in the rows.
    QList<int> start(values.size() + 1, 0);
    for (int v : valueOf)
        ++start[rank[v] + 1];
    for (qsizetype k = 1; k < start.size(); ++k)
        start[k] += start[k - 1];
    for (qsizetype i = 0; i < xTexts.size(); ++i)
        order[start[rank[valueOf[i]]]++] = int(i);
    return order;
}

} // namespace platform::gridsort
