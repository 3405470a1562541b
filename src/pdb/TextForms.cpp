// Text forms of typed values and their parse rules, following the user's locale. Dates are
// rendered by arithmetic from a pattern compiled once per locale, in UTF-16 or UTF-8.
#include "pdb/TextForms.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

namespace textforms {

namespace {

constexpr qint64 kOleEpochJulianDay = 2415019; // QDate(1899, 12, 30).toJulianDay()

// One piece of a compiled date or time pattern.
struct Token {
    enum Kind { Literal, Day, DayName, Month, MonthName, Year, Hour24, Hour12, Minute, Second, AmPm };
    Kind kind = Literal;
    int width = 1;      // 1 or 2 digits (names: 3 short, 4 long)
    bool lower = false; // "ap" rather than "AP"
    QString text;       // literal text
    QByteArray utf8;    // the same in UTF-8
};

// Splits a Qt date/time pattern into tokens; years always come out with four digits.
std::vector<Token> Compile(const QString& xFormat) {
    std::vector<Token> tokens;
    auto literal = [&tokens](const QString& s) {
        if (!tokens.empty() && tokens.back().kind == Token::Literal)
            tokens.back().text += s;
        else
            tokens.push_back({Token::Literal, 1, false, s, {}});
    };
    for (qsizetype i = 0; i < xFormat.size();) {
        const QChar c = xFormat[i];
        if (c == QLatin1Char('\'')) {
            const qsizetype end = xFormat.indexOf(QLatin1Char('\''), i + 1);
            if (end == i + 1) {
                literal(QStringLiteral("'"));
                i += 2;
                continue;
            }
            const qsizetype stop = end < 0 ? xFormat.size() : end;
            literal(xFormat.mid(i + 1, stop - i - 1));
            i = stop + 1;
            continue;
        }
        qsizetype n = 1;
        while (i + n < xFormat.size() && xFormat[i + n] == c)
            ++n;
        Token t;
        const int w = int(n);
        switch (c.unicode()) {
        case 'd':
            t.kind = w >= 3 ? Token::DayName : Token::Day;
            t.width = qMin(w, 4);
            break;
        case 'M':
            t.kind = w >= 3 ? Token::MonthName : Token::Month;
            t.width = qMin(w, 4);
            break;
        case 'y':
            t.kind = Token::Year;
            t.width = 4;
            break;
        case 'H':
            t.kind = Token::Hour24;
            t.width = qMin(w, 2);
            break;
        case 'h':
            t.kind = Token::Hour12;
            t.width = qMin(w, 2);
            break;
        case 'm':
            t.kind = Token::Minute;
            t.width = qMin(w, 2);
            break;
        case 's':
            t.kind = Token::Second;
            t.width = qMin(w, 2);
            break;
        case 'A':
        case 'a':
            t.kind = Token::AmPm;
            t.lower = c == QLatin1Char('a');
            if (i + 1 < xFormat.size() && xFormat[i + 1].toLower() == QLatin1Char('p'))
                n = 2;
            else
                n = 1;
            break;
        case 't':
        case 'z':
            // Time zones and milliseconds are not part of these forms.
            i += n;
            continue;
        default:
            literal(xFormat.mid(i, n));
            i += n;
            continue;
        }
        tokens.push_back(t);
        i += n;
    }
    // "h:mm AP" style patterns come from the 12-hour clock only when an AM/PM marker is present.
    return tokens;
}

// Adds seconds after the minutes of a time pattern that lacks them.
QString WithSeconds(QString xFormat) {
    if (xFormat.contains(QLatin1Char('s')))
        return xFormat;
    const qsizetype m = xFormat.lastIndexOf(QLatin1Char('m'));
    if (m < 0)
        return xFormat + QStringLiteral(":ss");
    qsizetype first = m;
    while (first > 0 && xFormat[first - 1] == QLatin1Char('m'))
        --first;
    // Use the separator that stands before the minutes (":" in most locales).
    qsizetype sepStart = first;
    while (sepStart > 0 && !xFormat[sepStart - 1].isLetter())
        --sepStart;
    QString sep = xFormat.mid(sepStart, first - sepStart);
    if (sep.isEmpty() || sep.contains(QLatin1Char('\'')))
        sep = QStringLiteral(":");
    xFormat.insert(m + 1, sep + QStringLiteral("ss"));
    return xFormat;
}

QString WithFourDigitYear(QString xFormat) {
    const qsizetype y = xFormat.indexOf(QLatin1Char('y'));
    if (y < 0)
        return xFormat;
    qsizetype n = 0;
    while (y + n < xFormat.size() && xFormat[y + n] == QLatin1Char('y'))
        ++n;
    xFormat.replace(y, n, QStringLiteral("yyyy"));
    return xFormat;
}

} // namespace

// A name or literal in both encodings the writers produce.
struct FormText {
    QString utf16;
    QByteArray utf8;
    FormText& operator=(const QString& xText) {
        utf16 = xText;
        utf8 = xText.toUtf8();
        return *this;
    }
};

// Recent texts of date or time parts, for tables whose days and times repeat: one slot per key
// (a day number, or seconds into the day), chosen by a multiplicative hash.
template <class Ch> class TextCache {
public:
    // Puts the kept text of xKey at xOut and moves xOut past it; false when it is not kept.
    bool Put(qint64 xKey, Ch*& xOut) const {
        const Slot& slot = slots_[Index(xKey)];
        if (slot.lengthPlusOne == 0 || slot.key != xKey)
            return false;
        xOut = std::copy_n(slot.text, slot.lengthPlusOne - 1, xOut);
        return true;
    }
    void Keep(qint64 xKey, const Ch* xText, qsizetype xLength) {
        if (xLength > kMaxText)
            return;
        Slot& slot = slots_[Index(xKey)];
        slot.key = xKey;
        slot.lengthPlusOne = int(xLength) + 1;
        std::copy_n(xText, xLength, slot.text);
    }

private:
    static constexpr int kSlots = 4096;
    static constexpr int kMaxText = 30;
    // All zero bits is an empty slot, so the caches can come from zeroed memory untouched.
    struct Slot {
        qint64 key;
        int lengthPlusOne; // 0: nothing kept
        Ch text[kMaxText];
    };
    static constexpr int kSlotBits = 12;
    static_assert(kSlots == 1 << kSlotBits);
    static int Index(qint64 xKey) { return int((quint64(xKey) * 0x9E3779B97F4A7C15ull) >> (64 - kSlotBits)); }
    std::array<Slot, kSlots> slots_;
};

struct TextCaches {
    TextCache<char16_t> days16, times16;
    TextCache<char> days8, times8;
    TextCache<char16_t>& Days(char16_t) { return days16; }
    TextCache<char16_t>& Times(char16_t) { return times16; }
    TextCache<char>& Days(char) { return days8; }
    TextCache<char>& Times(char) { return times8; }

    // Zeroed memory from the system, whose pages are touched only as slots are used.
    static std::unique_ptr<TextCaches, void (*)(void*)> Make() {
        static_assert(std::is_trivial_v<TextCaches>);
        void* memory = std::calloc(1, sizeof(TextCaches));
        if (!memory)
            throw std::bad_alloc();
        return {static_cast<TextCaches*>(memory), &std::free};
    }
};

struct LocaleForms {
    QLocale locale;
    QString dateFormat; // short date, four-digit year
    QString timeFormat; // time with seconds
    std::vector<Token> date;
    std::vector<Token> time;
    std::array<FormText, 13> monthShort, monthLong;
    std::array<FormText, 8> dayShort, dayLong;
    FormText am, pm, amLower, pmLower, point;
    QString decimalPoint;
    bool dateUsesTime = false; // the date pattern shows a part of the time of day
    bool timeUsesDate = false; // the time pattern shows a part of the date
    std::unique_ptr<TextCaches, void (*)(void*)> caches = TextCaches::Make(); // made anew with the forms
};

const LocaleForms& CurrentForms() {
    thread_local LocaleForms forms;
    thread_local bool ready = false;
    const QLocale current;
    if (ready && forms.locale == current)
        return forms;
    forms = LocaleForms{};
    forms.locale = current;
    forms.dateFormat = WithFourDigitYear(current.dateFormat(QLocale::ShortFormat));
    forms.timeFormat = WithSeconds(current.timeFormat(QLocale::ShortFormat));
    forms.date = Compile(forms.dateFormat);
    forms.time = Compile(forms.timeFormat);
    for (std::vector<Token>* tokens : {&forms.date, &forms.time})
        for (Token& t : *tokens)
            t.utf8 = t.text.toUtf8();
    for (int m = 1; m <= 12; ++m) {
        forms.monthShort[m] = current.monthName(m, QLocale::ShortFormat);
        forms.monthLong[m] = current.monthName(m, QLocale::LongFormat);
    }
    for (int d = 1; d <= 7; ++d) {
        forms.dayShort[d] = current.dayName(d, QLocale::ShortFormat);
        forms.dayLong[d] = current.dayName(d, QLocale::LongFormat);
    }
    forms.am = current.amText();
    forms.pm = current.pmText();
    forms.amLower = current.amText().toLower();
    forms.pmLower = current.pmText().toLower();
    forms.decimalPoint = current.decimalPoint();
    forms.point = forms.decimalPoint;
    for (const Token& t : forms.date)
        forms.dateUsesTime |= t.kind >= Token::Hour24;
    for (const Token& t : forms.time)
        forms.timeUsesDate |= t.kind != Token::Literal && t.kind < Token::Hour24;
    ready = true;
    return forms;
}

namespace {

const LocaleForms& Forms() {
    return CurrentForms();
}

// Writes a non-negative number's digits, padded with zeros to xWidth; returns the new end.
template <class Ch> Ch* PutNumber(Ch* xOut, int xValue, int xWidth) {
    char digits[12];
    int n = 0;
    do {
        digits[n++] = char('0' + xValue % 10);
        xValue /= 10;
    } while (xValue > 0);
    for (int i = n; i < xWidth; ++i)
        *xOut++ = Ch('0');
    while (n > 0)
        *xOut++ = Ch(digits[--n]);
    return xOut;
}

char16_t* PutText(char16_t* xOut, char16_t* xLimit, const QString& xText) {
    const qsizetype n = qMin<qsizetype>(xText.size(), xLimit - xOut);
    std::memcpy(xOut, xText.constData(), size_t(n) * sizeof(char16_t));
    return xOut + n;
}

char* PutText(char* xOut, char* xLimit, const QByteArray& xText) {
    const qsizetype n = qMin<qsizetype>(xText.size(), xLimit - xOut);
    std::memcpy(xOut, xText.constData(), size_t(n));
    return xOut + n;
}

char16_t* PutText(char16_t* xOut, char16_t* xLimit, const FormText& xText) {
    return PutText(xOut, xLimit, xText.utf16);
}
char* PutText(char* xOut, char* xLimit, const FormText& xText) {
    return PutText(xOut, xLimit, xText.utf8);
}
char16_t* PutText(char16_t* xOut, char16_t* xLimit, const Token& xToken) {
    return PutText(xOut, xLimit, xToken.text);
}
char* PutText(char* xOut, char* xLimit, const Token& xToken) {
    return PutText(xOut, xLimit, xToken.utf8);
}

// The calendar date of a day counted from 1970-01-01 (proleptic Gregorian), by arithmetic.
void CivilFromDays(qint64 xDays, int& xYear, int& xMonth, int& xDay) {
    xDays += 719468;
    const qint64 era = (xDays >= 0 ? xDays : xDays - 146096) / 146097;
    const unsigned doe = unsigned(xDays - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    xDay = int(doy - (153 * mp + 2) / 5 + 1);
    xMonth = int(mp < 10 ? mp + 3 : mp - 9);
    xYear = int(qint64(yoe) + era * 400 + (xMonth <= 2 ? 1 : 0));
}

constexpr qint64 kOleEpochUnixDay = -25569; // 1899-12-30 counted from 1970-01-01

// The parts of a date a pattern may show.
struct DateParts {
    int y, mo, d, h, mi, s;
    int dow; // 1 Monday .. 7 Sunday
};

// Renders a compiled pattern into a buffer (names and literals are short, so 128 is ample;
// PutText never writes past the limit).
template <class Ch>
Ch* Render(Ch* xOut, Ch* xLimit, const std::vector<Token>& xTokens, const LocaleForms& xForms, const DateParts& p) {
    for (const Token& t : xTokens) {
        if (xLimit - xOut < 16)
            break;
        switch (t.kind) {
        case Token::Literal:
            xOut = PutText(xOut, xLimit, t);
            break;
        case Token::Day:
            xOut = PutNumber(xOut, p.d, t.width);
            break;
        case Token::DayName:
            xOut = PutText(xOut, xLimit, t.width >= 4 ? xForms.dayLong[p.dow] : xForms.dayShort[p.dow]);
            break;
        case Token::Month:
            xOut = PutNumber(xOut, p.mo, t.width);
            break;
        case Token::MonthName:
            xOut = PutText(xOut, xLimit, t.width >= 4 ? xForms.monthLong[p.mo] : xForms.monthShort[p.mo]);
            break;
        case Token::Year:
            xOut = PutNumber(xOut, p.y, 4);
            break;
        case Token::Hour24:
            xOut = PutNumber(xOut, p.h, t.width);
            break;
        case Token::Hour12:
            xOut = PutNumber(xOut, p.h % 12 == 0 ? 12 : p.h % 12, t.width);
            break;
        case Token::Minute:
            xOut = PutNumber(xOut, p.mi, t.width);
            break;
        case Token::Second:
            xOut = PutNumber(xOut, p.s, t.width);
            break;
        case Token::AmPm: {
            const FormText& marker =
                p.h < 12 ? (t.lower ? xForms.amLower : xForms.am) : (t.lower ? xForms.pmLower : xForms.pm);
            xOut = PutText(xOut, xLimit, marker);
            break;
        }
        }
    }
    return xOut;
}

// OLE Automation rule: the whole part is the day, the fraction's absolute value the time of
// day, so -1.25 is 29 Dec 1899 06:00. A time that rounds up to 24:00 is midnight of the next
// calendar day, which for a day before the epoch lies towards zero: -1.9999999 is 30 Dec 1899.
void Split(double xDate, qint64& xDays, qint64& xSeconds) {
    xDays = qint64(std::trunc(xDate));
    xSeconds = qint64(std::llround(std::fabs(xDate - double(xDays)) * 86400.0));
    if (xSeconds >= 86400) {
        if (double(xDays + 1) <= kMaxDate) {
            xSeconds -= 86400;
            ++xDays;
        } else {
            xSeconds = 86399; // past the last day a date may hold: its last second
        }
    }
}

template <class Ch> Ch* PutDateIn(Ch* xOut, double xDate, const LocaleForms& xForms) {
    qint64 days = 0, seconds = 0;
    Split(xDate, days, seconds);
    const bool hasDay = days != 0, hasTime = seconds != 0;
    TextCache<Ch>& dayTexts = xForms.caches->Days(Ch());
    TextCache<Ch>& timeTexts = xForms.caches->Times(Ch());
    // Each part's text depends on its own numbers only, unless its pattern shows the other's.
    const bool partsApart = !xForms.dateUsesTime && !xForms.timeUsesDate;
    const Ch* const start = xOut;
    if (hasDay && partsApart && dayTexts.Put(days, xOut)) {
        if (!hasTime)
            return xOut;
        *xOut++ = Ch(' ');
        if (timeTexts.Put(seconds, xOut))
            return xOut;
    } else if (!hasDay && partsApart && timeTexts.Put(seconds, xOut)) {
        return xOut;
    }
    xOut = const_cast<Ch*>(start);
    DateParts p{};
    const qint64 unixDay = days + kOleEpochUnixDay;
    CivilFromDays(unixDay, p.y, p.mo, p.d);
    p.dow = int(((unixDay % 7 + 7) % 7 + 3) % 7 + 1); // 1970-01-01 was a Thursday
    p.h = int(seconds / 3600);
    p.mi = int(seconds / 60 % 60);
    p.s = int(seconds % 60);
    Ch* const limit = xOut + kMaxDateChars;
    if (hasDay) {
        Ch* const dayStart = xOut;
        xOut = Render(xOut, limit, xForms.date, xForms, p);
        if (partsApart)
            dayTexts.Keep(days, dayStart, xOut - dayStart);
    }
    if (hasTime || !hasDay) {
        if (hasDay)
            *xOut++ = Ch(' ');
        Ch* const timeStart = xOut;
        xOut = Render(xOut, limit, xForms.time, xForms, p);
        if (partsApart)
            timeTexts.Keep(seconds, timeStart, xOut - timeStart);
    }
    return xOut;
}

// For 1 <= |v| < 10^7, the text the general routine below gives, found by scaling instead of
// the shortest-digits search: the first scale 10^d (d <= 8) at which the integer n nearest to
// |v| * 10^d reads back as |v|, that is lies within half a unit in the last place of |v| (scaled
// alike) or, exactly that far, when |v|'s last bit is 0 (a tie reads as the even float). A
// farther integer cannot read back where the nearest does not: from 1 up a float's neighbours
// lie equally far on both sides, except at powers of two, which are whole numbers and found at
// once. Every quantity compared is exact in a double: |v| * 10^d (24 + 27 bits), half a unit
// times 10^d, and their differences from n. Where both integers around |v| * 10^d lie exactly
// halfway and read back, the general routine picks between them: false, as when this cannot
// tell.
bool ShortestFixed(float xValue, quint64& xDigits, int& xDecimals) {
    const float magnitude = std::fabs(xValue);
    if (!(magnitude >= 1.0f && magnitude < 1e7f))
        return false;
    static constexpr double kScale[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
    const quint32 bits = std::bit_cast<quint32>(magnitude);
    const int exponent = int(bits >> 23) - 127; // 0 to 23 here
    const double halfUnit = std::bit_cast<double>(quint64(exponent - 24 + 1023) << 52);
    const bool even = (bits & 1) == 0;
    const double v = magnitude;
    for (int d = 0; d <= 8; ++d) {
        const double scaled = v * kScale[d];
        const double reach = halfUnit * kScale[d];
        const double below = double(qint64(scaled)); // positive and below 2^63: its floor
        const double fraction = scaled - below;
        const double nearest = fraction < 0.5 ? below : below + 1;
        const double off = std::fabs(nearest - scaled);
        const bool readsBack = off < reach || (off == reach && even);
        if (fraction == 0.5) {
            if (readsBack)
                return false;
            continue;
        }
        if (readsBack) {
            xDigits = quint64(nearest);
            xDecimals = d;
            return true;
        }
    }
    return false;
}

// The shortest digits that read back to the same float or double, in general number form:
// fixed notation for decimal exponents from -5 up to xFixedDigits - 1, an exponent beyond.
template <class Ch, class Real> Ch* PutRealIn(Ch* xOut, Real xValue, const LocaleForms& xForms, int xFixedDigits) {
    Ch* const limit = xOut + kMaxSingleChars;
    if (xValue == Real(0)) {
        if (std::signbit(xValue))
            *xOut++ = Ch('-');
        *xOut++ = Ch('0');
        return xOut;
    }
    quint64 scaled = 0;
    int decimals = 0;
    if constexpr (std::is_same_v<Real, float>) {
        if (ShortestFixed(xValue, scaled, decimals)) {
            char digits[24];
            const auto r = std::to_chars(digits, digits + sizeof digits, scaled);
            const int whole = int(r.ptr - digits) - decimals; // at least one, as |v| >= 1
            if (xValue < 0)
                *xOut++ = Ch('-');
            for (int i = 0; i < whole; ++i)
                *xOut++ = Ch(digits[i]);
            if (decimals > 0) {
                xOut = PutText(xOut, limit - 24, xForms.point);
                for (const char* c = digits + whole; c < r.ptr; ++c)
                    *xOut++ = Ch(*c);
            }
            return xOut;
        }
    }
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, xValue, std::chars_format::scientific);
    // buf holds "-d.ddde+XX": split into sign, significant digits and decimal exponent.
    const char* p = buf;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    char digits[32];
    int nDigits = 0;
    while (p < r.ptr && *p != 'e') {
        if (*p != '.')
            digits[nDigits++] = *p;
        ++p;
    }
    int exponent = 0;
    std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), r.ptr, exponent);
    while (nDigits > 1 && digits[nDigits - 1] == '0')
        --nDigits;

    const FormText& point = xForms.point;
    auto put = [&xOut](const char* xChars, int xCount) {
        for (int i = 0; i < xCount; ++i)
            *xOut++ = Ch(xChars[i]);
    };
    if (negative)
        *xOut++ = Ch('-');
    if (exponent >= -5 && exponent < xFixedDigits) {
        if (exponent < 0) {
            *xOut++ = Ch('0');
            xOut = PutText(xOut, limit - 24, point);
            for (int i = -1; i > exponent; --i)
                *xOut++ = Ch('0');
            put(digits, nDigits);
        } else {
            const int intDigits = exponent + 1;
            for (int i = 0; i < intDigits; ++i)
                *xOut++ = Ch(i < nDigits ? digits[i] : '0');
            if (nDigits > intDigits) {
                xOut = PutText(xOut, limit - 24, point);
                put(digits + intDigits, nDigits - intDigits);
            }
        }
    } else {
        *xOut++ = Ch(digits[0]);
        if (nDigits > 1) {
            xOut = PutText(xOut, limit - 24, point);
            put(digits + 1, nDigits - 1);
        }
        *xOut++ = Ch('E');
        *xOut++ = exponent < 0 ? Ch('-') : Ch('+');
        xOut = PutNumber(xOut, std::abs(exponent), 2);
    }
    return xOut;
}

// A Single's text shows at most seven whole digits before it takes an exponent, a Double's
// fifteen.
constexpr int kSingleFixedDigits = 7;
constexpr int kDoubleFixedDigits = 15;

template <class Ch> Ch* PutSingleIn(Ch* xOut, float xValue, const LocaleForms& xForms) {
    return PutRealIn(xOut, xValue, xForms, kSingleFixedDigits);
}

// The text with a two-digit year given its century by the OLE Automation rule (00 to 29 are
// 2000 to 2029, 30 to 99 are 1930 to 1999), where the locale's short date pattern has a
// two-digit year: the year is the run of digits at the place of the pattern's year among its
// numbers. Any other text comes back unchanged.
QString WithCentury(const QString& xText, const QString& xShortDate) {
    int place = 0;
    qsizetype yearDigits = 0;
    for (qsizetype i = 0; i < xShortDate.size() && yearDigits == 0;) {
        const QChar c = xShortDate[i];
        if (c == QLatin1Char('\'')) {
            const qsizetype end = xShortDate.indexOf(QLatin1Char('\''), i + 1);
            i = end < 0 ? xShortDate.size() : end + 1;
            continue;
        }
        qsizetype n = 1;
        while (i + n < xShortDate.size() && xShortDate[i + n] == c)
            ++n;
        if (c == QLatin1Char('y'))
            yearDigits = n;
        else if ((c == QLatin1Char('d') || c == QLatin1Char('M')) && n <= 2)
            ++place; // day and month numbers; names have no digits
        i += n;
    }
    if (yearDigits != 2)
        return xText;
    int run = 0;
    for (qsizetype i = 0; i < xText.size();) {
        if (!xText[i].isDigit()) {
            ++i;
            continue;
        }
        qsizetype n = 0;
        while (i + n < xText.size() && xText[i + n].isDigit())
            ++n;
        if (run++ == place) {
            if (n != 2)
                return xText;
            QString out = xText;
            out.insert(i, xText[i].digitValue() < 3 ? QStringLiteral("20") : QStringLiteral("19"));
            return out;
        }
        i += n;
    }
    return xText;
}

bool ToOle(const QDate& xDate, const QTime& xTime, double& xOut) {
    if (!xDate.isValid() || !xTime.isValid())
        return false;
    const double value =
        MakeDate(xDate.year(), xDate.month(), xDate.day(), xTime.hour(), xTime.minute(), xTime.second());
    if (!(value >= kMinDate && value <= kMaxDate))
        return false;
    xOut = value;
    return true;
}

// A number text in the C form std::from_chars reads: the locale's group separators left out,
// its decimal separator, signs and exponent mark in their C forms. Empty when a character is
// none of these or a digit.
QByteArray PlainNumber(const QString& xText, const LocaleForms& xForms) {
    const QLocale& locale = xForms.locale;
    const QString group = locale.groupSeparator();
    const QString minus = locale.negativeSign();
    const QString plus = locale.positiveSign();
    const QString exponent = locale.exponential();
    QByteArray out;
    out.reserve(xText.size());
    qsizetype i = 0;
    auto take = [&xText, &i](const QString& xMark, Qt::CaseSensitivity xCase = Qt::CaseSensitive) {
        if (xMark.isEmpty() || !QStringView(xText).mid(i).startsWith(xMark, xCase))
            return false;
        i += xMark.size();
        return true;
    };
    while (i < xText.size()) {
        const QChar c = xText[i];
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            out += char(c.unicode());
            ++i;
            continue;
        }
        if (take(group))
            continue; // grouping carries no value
        if (take(xForms.decimalPoint))
            out += '.';
        else if (take(minus))
            out += '-';
        else if (take(plus))
            out += out.isEmpty() ? "" : "+"; // from_chars takes a "+" in the exponent only
        else if (take(exponent, Qt::CaseInsensitive))
            out += 'e';
        else
            return QByteArray();
    }
    return out;
}

} // namespace

QStringView TrimSpaces(QStringView xText) {
    qsizetype start = 0, end = xText.size();
    while (start < end && xText[start] == u' ')
        ++start;
    while (end > start && xText[end - 1] == u' ')
        --end;
    return xText.sliced(start, end - start);
}

QString TrimSpaces(const QString& xText) {
    const QStringView trimmed = TrimSpaces(QStringView(xText));
    if (trimmed.size() == xText.size())
        return xText;
    return trimmed.toString();
}

double MakeDate(int xYear, int xMonth, int xDay, int xHour, int xMinute, int xSecond) {
    const qint64 days = QDate(xYear, xMonth, xDay).toJulianDay() - kOleEpochJulianDay;
    const double time = (xHour * 3600 + xMinute * 60 + xSecond) / 86400.0;
    // OLE dates before the epoch keep a positive time of day: -1.25 is 1899-12-29 06:00.
    return days >= 0 ? double(days) + time : double(days) - time;
}

void SplitDate(double xDate, int& xYear, int& xMonth, int& xDay, int& xHour, int& xMinute, int& xSecond, bool& xHasDay,
               bool& xHasTime) {
    qint64 days = 0, seconds = 0;
    Split(xDate, days, seconds);
    CivilFromDays(days + kOleEpochUnixDay, xYear, xMonth, xDay);
    xHour = int(seconds / 3600);
    xMinute = int(seconds / 60 % 60);
    xSecond = int(seconds % 60);
    xHasDay = days != 0;
    xHasTime = seconds != 0;
}

void AppendDate(QString& xOut, double xDate) {
    char16_t buf[kMaxDateChars];
    xOut.append(QStringView(buf, PutDate(buf, xDate) - buf));
}

char16_t* PutDate(char16_t* xOut, double xDate) {
    return PutDateIn(xOut, xDate, CurrentForms());
}
char16_t* PutDate(char16_t* xOut, double xDate, const LocaleForms& xForms) {
    return PutDateIn(xOut, xDate, xForms);
}
char* PutDate(char* xOut, double xDate, const LocaleForms& xForms) {
    return PutDateIn(xOut, xDate, xForms);
}

QString FormatDate(double xDate) {
    QString out;
    AppendDate(out, xDate);
    return out;
}

bool ParseDate(const QString& xText, double& xDate) {
    const QString text = xText.trimmed();
    if (text.isEmpty())
        return false;

    // ISO 8601: "yyyy-MM-dd", with an optional time after a space or a "T".
    if (text.size() >= 10 && text[4] == QLatin1Char('-') && text[7] == QLatin1Char('-')) {
        const QDate date = QDate::fromString(text.left(10), Qt::ISODate);
        if (date.isValid()) {
            if (text.size() == 10)
                return ToOle(date, QTime(0, 0), xDate);
            const QChar sep = text[10];
            if (sep == QLatin1Char(' ') || sep == QLatin1Char('T')) {
                const QString timeText = text.mid(11).trimmed();
                QTime time = QTime::fromString(timeText, QStringLiteral("HH:mm:ss"));
                if (!time.isValid())
                    time = QTime::fromString(timeText, QStringLiteral("HH:mm"));
                if (time.isValid())
                    return ToOle(date, time, xDate);
            }
        }
    }

    const LocaleForms& forms = Forms();
    const QLocale& locale = forms.locale;
    const QString shortDate = locale.dateFormat(QLocale::ShortFormat);
    const QString shortTime = locale.timeFormat(QLocale::ShortFormat);
    // The platform reads a two-digit year as 19xx: the date is read with its century written.
    const QString withCentury = WithCentury(text, shortDate);
    for (const QString& df : {forms.dateFormat, shortDate}) {
        for (const QString& tf : {forms.timeFormat, shortTime}) {
            const QDateTime dt = locale.toDateTime(withCentury, df + QLatin1Char(' ') + tf);
            if (dt.isValid())
                return ToOle(dt.date(), dt.time(), xDate);
        }
        const QDate date = locale.toDate(withCentury, df);
        if (date.isValid())
            return ToOle(date, QTime(0, 0), xDate);
    }
    for (const QString& tf : {forms.timeFormat, shortTime}) {
        const QTime time = locale.toTime(text, tf);
        if (time.isValid())
            return ToOle(QDate(1899, 12, 30), time, xDate);
    }
    return false;
}

QString FormatSingle(float xValue) {
    QString out;
    AppendSingle(out, xValue);
    return out;
}

void AppendSingle(QString& xOut, float xValue) {
    char16_t buf[kMaxSingleChars];
    xOut.append(QStringView(buf, PutSingle(buf, xValue) - buf));
}

char16_t* PutSingle(char16_t* xOut, float xValue) {
    return PutSingleIn(xOut, xValue, CurrentForms());
}
char16_t* PutSingle(char16_t* xOut, float xValue, const LocaleForms& xForms) {
    return PutSingleIn(xOut, xValue, xForms);
}
char* PutSingle(char* xOut, float xValue, const LocaleForms& xForms) {
    return PutSingleIn(xOut, xValue, xForms);
}

QString FormatDouble(double xValue) {
    char16_t buf[kMaxDoubleChars];
    return QString(reinterpret_cast<const QChar*>(buf), PutDouble(buf, xValue, CurrentForms()) - buf);
}
char16_t* PutDouble(char16_t* xOut, double xValue, const LocaleForms& xForms) {
    return PutRealIn(xOut, xValue, xForms, kDoubleFixedDigits);
}
char* PutDouble(char* xOut, double xValue, const LocaleForms& xForms) {
    return PutRealIn(xOut, xValue, xForms, kDoubleFixedDigits);
}

namespace {

// The least magnitude that rounds past the largest float: halfway between it and 2^128 (its
// last bit is 1, so a tie rounds away from it).
constexpr double kSingleOverflow = 0x1.ffffffp+127;

// The number is the one the locale's parser reads, as for the other number types. Where the same
// digits, read plainly, give exactly that number, they are read straight to the type, so the
// shortest form of a value reads back to that value (no rounding through another type). A
// number that rounds past the type's largest value is refused; one too small for it rounds to
// its nearest value (zero at the end).
template <class Real> bool ParseReal(const QString& xText, Real& xValue) {
    const QString text = xText.trimmed();
    const LocaleForms& forms = Forms();
    bool ok = false;
    const double wide = forms.locale.toDouble(text, &ok);
    if (!ok || !std::isfinite(wide))
        return false;
    if constexpr (std::is_same_v<Real, float>) {
        if (!(std::fabs(wide) < kSingleOverflow))
            return false;
    }
    const QByteArray plain = PlainNumber(text, forms);
    const char* begin = plain.constData();
    const char* end = begin + plain.size();
    double check = 0;
    Real narrow = 0;
    if (!plain.isEmpty() && std::from_chars(begin, end, check).ptr == end && check == wide) {
        const auto r = std::from_chars(begin, end, narrow);
        if (r.ptr == end && r.ec == std::errc() && std::isfinite(narrow)) {
            xValue = narrow; // also keeps the sign of a zero
            return true;
        }
    }
    xValue = Real(wide);
    return true;
}

} // namespace

bool ParseSingle(const QString& xText, float& xValue) {
    return ParseReal(xText, xValue);
}

bool ParseDouble(const QString& xText, double& xValue) {
    return ParseReal(xText, xValue);
}

bool ParseInteger(const QString& xText, qint64 xMin, qint64 xMax, qint64& xValue) {
    bool ok = false;
    const double value = Forms().locale.toDouble(xText.trimmed(), &ok);
    if (!ok || !std::isfinite(value))
        return false;
    const double rounded = std::nearbyint(value); // the default rounding mode sends halves to even
    if (rounded < double(xMin) || rounded > double(xMax))
        return false;
    xValue = qint64(rounded);
    return true;
}

bool ParseBoolean(const QString& xText) {
    return TrimSpaces(xText).toUpper() == QLatin1String("TRUE");
}

} // namespace textforms
