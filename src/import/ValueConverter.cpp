// Conversions from text to typed values for the import, built on the shared text forms.
#include "import/ValueConverter.h"

#include "pdb/TextForms.h"
#include "pdb/format/TextRules.h"
#include "pdb/format/ValueCodec.h"

#include <QLocale>

#include <charconv>
#include <cmath>

namespace textimport {

namespace {

// Plain number texts ("-12", "3.25") read straight from their digits where the locale writes
// numbers with ASCII digits, "-" and "."; they read to exactly what the locale parse gives.
enum class Plain { No, Integer, Decimal };

// Takes an optional minus, digits and at most one point with digits on both sides, and copies them
// to xBuffer without a closing zero. No is not a verdict on the text: ".5", "5.", "+5" and "1e3"
// give No and go to the locale parse.
Plain Classify(QStringView xText, char* xBuffer, qsizetype xCapacity) {
    const qsizetype n = xText.size();
    if (n == 0 || n >= xCapacity)
        return Plain::No;
    qsizetype digits = 0, point = -1;
    for (qsizetype k = xText[0] == QLatin1Char('-') ? 1 : 0; k < n; ++k) {
        const char16_t c = xText[k].unicode();
        if (c >= u'0' && c <= u'9')
            ++digits;
        else if (c == u'.' && point < 0 && digits > 0)
            point = k;
        else
            return Plain::No;
    }
    if (digits == 0 || point == n - 1)
        return Plain::No;
    // Each unit is now known to be ASCII, so narrowing to char loses nothing.
    for (qsizetype k = 0; k < n; ++k)
        xBuffer[k] = char(xText[k].unicode());
    return point < 0 ? Plain::Integer : Plain::Decimal;
}

bool ReadInteger(const ValueConverter& xConv, QStringView xText, qint64 xMin, qint64 xMax, qint64& xValue,
                 QString& xReason, const char* xType) {
    if (xConv.ReadWhole(xText, xMin, xMax, xValue))
        return true;
    const QLatin1StringView type(xType);
    xReason = QStringLiteral("\"%1\" is not %2 %3 (a whole number from %4 to %5)")
                  .arg(pdb::Excerpt(xText),
                       type.startsWith(QLatin1Char('I')) ? QStringLiteral("an") : QStringLiteral("a"), type)
                  .arg(xMin)
                  .arg(xMax);
    return false;
}

} // namespace

// Reads the locale once: a change of the default locale after construction leaves plain_ as it
// was.
ValueConverter::ValueConverter() {
    const QLocale locale;
    plain_ = locale.zeroDigit() == QLatin1String("0") && locale.negativeSign() == QLatin1String("-") &&
             locale.decimalPoint() == QLatin1String(".");
}

bool ValueConverter::ReadDate(QStringView xText, double& xValue) {
    return dates_.Read(xText, xValue);
}

bool ValueConverter::ReadWhole(QStringView xText, qint64 xMin, qint64 xMax, qint64& xValue) const {
    char buf[24];
    // The capacity of 19 lets through at most 18 characters, whose value fits qint64 (up to
    // 9223372036854775807, 19 digits), so from_chars cannot overflow and its result needs no
    // check. Longer texts and decimals such as "3.0" go to ParseInteger.
    if (plain_ && Classify(xText, buf, 19) == Plain::Integer) {
        qint64 v = 0;
        std::from_chars(buf, buf + xText.size(), v);
        if (v < xMin || v > xMax)
            return false;
        xValue = v;
        return true;
    }
    return textforms::ParseInteger(xText.toString(), xMin, xMax, xValue);
}

bool ValueConverter::ReadSingle(QStringView xText, float& xValue) const {
    char buf[64];
    if (plain_ && Classify(xText, buf, 64) != Plain::No) {
        float f = 0;
        const auto r = std::from_chars(buf, buf + xText.size(), f);
        // A plain text can still exceed a float: 1 followed by 39 zeros is above the limit of
        // about 3.4e38, from_chars reports it out of range, and ParseSingle gives the answer.
        if (r.ec == std::errc() && std::isfinite(f)) {
            xValue = f;
            return true;
        }
    }
    return textforms::ParseSingle(xText.toString(), xValue);
}

bool ValueConverter::ReadDouble(QStringView xText, double& xValue) const {
    char buf[64];
    // At most 63 characters get in, so the number stays below 1e63, well within a double; longer
    // texts go to ParseDouble.
    if (plain_ && Classify(xText, buf, 64) != Plain::No) {
        double d = 0;
        const auto r = std::from_chars(buf, buf + xText.size(), d);
        if (r.ec == std::errc() && std::isfinite(d)) {
            xValue = d;
            return true;
        }
    }
    return textforms::ParseDouble(xText.toString(), xValue);
}

bool ValueConverter::ReadBoolean(QStringView xText, bool& xValue) {
    qsizetype start = 0, end = xText.size();
    // Only spaces are trimmed, so " true " is True while a tab before it is refused. A text of
    // spaces alone shrinks to nothing and matches neither word.
    while (start < end && xText[start] == QLatin1Char(' '))
        ++start;
    while (end > start && xText[end - 1] == QLatin1Char(' '))
        --end;
    const QStringView t = xText.sliced(start, end - start);
    if (t.compare(QLatin1StringView("True"), Qt::CaseInsensitive) == 0) {
        xValue = true;
        return true;
    }
    if (t.compare(QLatin1StringView("False"), Qt::CaseInsensitive) == 0) {
        xValue = false;
        return true;
    }
    return false;
}

// Accepts only the plain way of writing a Long, whatever the locale. xValue may be set even when
// the answer is false, so it counts only on true.
bool ValueConverter::IsLongText(QStringView xText, qint64& xValue) {
    const qsizetype n = xText.size();
    const qsizetype first = n > 0 && xText[0] == QLatin1Char('-') ? 1 : 0;
    // The test for no digits must come first below: it keeps xText[first] from reading past an
    // empty text or a lone minus.
    const qsizetype digits = n - first;
    // "-0" and "007" are not texts of a Long; ten digits hold every Long.
    if (digits < 1 || digits > 10 || (xText[first] == QLatin1Char('0') && (digits > 1 || first == 1)))
        return false;
    qint64 v = 0;
    for (qsizetype k = first; k < n; ++k) {
        const char16_t c = xText[k].unicode();
        if (c < u'0' || c > u'9')
            return false;
        v = v * 10 + (c - u'0');
    }
    xValue = first == 1 ? -v : v;
    // The range is tested after the sign is applied: "2147483648" is refused, "-2147483648"
    // accepted.
    return xValue >= -2147483648LL && xValue <= 2147483647LL;
}

// Reads the text and writes the value back, so a text passes only in the exact form PutSingle
// gives; a number that was rounded or is written differently fails the comparison.
bool ValueConverter::IsSingleText(QStringView xText) const {
    float f = 0;
    if (xText.isEmpty() || !ReadSingle(xText, f))
        return false;
    char16_t back[textforms::kMaxSingleChars];
    const char16_t* end = textforms::PutSingle(back, f, textforms::CurrentForms());
    return xText == QStringView(back, end - back);
}

// Adds one value's bytes to xRecord only after the text has passed, so on false the record is as
// it was and xReason says why. Convert calls it once per field, in field order, to build a whole
// record.
bool ValueConverter::Append(QByteArray& xRecord, quint8 xType, QStringView xText, QString& xReason) {
    qint64 n = 0;
    switch (xType) {
    case pdb::ftString: {
        if (pdb::HasControlCharacter(xText)) {
            xReason = QStringLiteral("the text holds a control character, which a record cannot hold");
            return false;
        }
        const QByteArray utf8 = xText.toUtf8();
        // Bounds this one text; several that pass can still exceed a record together, which
        // Convert learns from AppendRecord.
        if (utf8.size() > qsizetype(pdb::kMaxRecordSize)) {
            xReason = QStringLiteral("the text is %1 bytes long, more than the 65535 a record holds").arg(utf8.size());
            return false;
        }
        pdb::codec::AppendString(xRecord, utf8);
        return true;
    }
    case pdb::ftDate: {
        double d = 0;
        if (!ReadDate(xText, d)) {
            xReason = QStringLiteral("\"%1\" is not a Date (from 0100-01-01 to 9999-12-31)").arg(pdb::Excerpt(xText));
            return false;
        }
        pdb::codec::AppendDate(xRecord, d);
        return true;
    }
    case pdb::ftByte:
        // ReadInteger has held n to the type's range, so the cast here and in the Int and Long
        // cases keeps the value.
        if (!ReadInteger(*this, xText, 0, 255, n, xReason, "Byte"))
            return false;
        pdb::codec::AppendByte(xRecord, quint8(n));
        return true;
    case pdb::ftInt:
        if (!ReadInteger(*this, xText, -32768, 32767, n, xReason, "Int"))
            return false;
        pdb::codec::AppendInt(xRecord, qint16(n));
        return true;
    case pdb::ftLong:
        if (!ReadInteger(*this, xText, -2147483648LL, 2147483647LL, n, xReason, "Long"))
            return false;
        pdb::codec::AppendLong(xRecord, qint32(n));
        return true;
    case pdb::ftBoolean: {
        bool b = false;
        if (!ReadBoolean(xText, b)) {
            xReason = QStringLiteral("\"%1\" is not a Boolean (True or False)").arg(pdb::Excerpt(xText));
            return false;
        }
        pdb::codec::AppendBoolean(xRecord, b);
        return true;
    }
    case pdb::ftSingle: {
        float f = 0;
        // Rounding to the nearest float is no reason to refuse: a plain "16777217" is stored as
        // 16777216.
        if (!ReadSingle(xText, f)) {
            xReason = QStringLiteral("\"%1\" is not a Single (a finite 32-bit number)").arg(pdb::Excerpt(xText));
            return false;
        }
        pdb::codec::AppendSingle(xRecord, f);
        return true;
    }
    case pdb::ftDouble: {
        double d = 0;
        if (!ReadDouble(xText, d)) {
            xReason = QStringLiteral("\"%1\" is not a Double (a finite number)").arg(pdb::Excerpt(xText));
            return false;
        }
        pdb::codec::AppendDouble(xRecord, d);
        return true;
    }
    default:
        xReason = QStringLiteral("unknown field type %1").arg(xType);
        return false;
    }
}

} // namespace textimport
