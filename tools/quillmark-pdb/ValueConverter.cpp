// Conversions from text to typed values for the import, built on the shared text forms.
#include "ValueConverter.h"

#include "FastDateReader.h"

#include "pdb/TextForms.h"

#include <QLocale>

#include <cmath>

namespace pdbtool {

namespace {

// Turns texts into typed values in two ways. Append converts one text to a type already chosen and
// touches the writer only once the conversion has succeeded; otherwise it gives a reason. Observe
// and InferredType choose a type for a column: each text strikes out the candidates it does not
// fit, and the first one left in a fixed order wins. Dates and booleans go through the same
// readers on both ways.
bool ReadDate(const QString& xText, double& xValue) {
    // One reader for each thread, kept from call to call, so threads share no state through it.
    thread_local FastDateReader reader;
    return reader.Read(xText, xValue);
}

// True or False in any case, with spaces around; anything else is not a boolean.
bool ReadBoolean(const QString& xText, bool& xValue) {
    const QString t = textforms::TrimSpaces(xText);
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

// The bounds passed here both limit the value and appear in the reason, so a refused Byte is told
// "from 0 to 255".
bool ReadInteger(const QString& xText, qint64 xMin, qint64 xMax, qint64& xValue, QString& xReason,
                 const char* xType) {
    if (textforms::ParseInteger(xText, xMin, xMax, xValue))
        return true;
    xReason = QStringLiteral("\"%1\" is not a %2 (a whole number from %3 to %4)")
                  .arg(xText, QLatin1StringView(xType)).arg(xMin).arg(xMax);
    return false;
}

// A whole number written without a fraction, within the 32-bit range.
bool IsLongText(const QString& xText, qint64& xValue) {
    bool ok = false;
    // Parsed as 64 bits first, so 2147483648 reads well and is then refused by the range. xValue
    // means something only when this returns true.
    xValue = QLocale().toLongLong(xText.trimmed(), &ok);
    return ok && xValue >= -2147483648LL && xValue <= 2147483647LL;
}

// A number that a Single holds without losing any digit of its text.
bool IsSingleText(const QString& xText) {
    float f = 0;
    if (!textforms::ParseSingle(xText, f))
        return false;
    const QLocale locale;
    bool ok = false;
    bool okBack = false;
    // Both texts are compared as doubles. Comparing f itself would refuse 0.1, whose nearest float
    // differs from its nearest double.
    const double given = locale.toDouble(xText.trimmed(), &ok);
    const double kept = locale.toDouble(textforms::FormatSingle(f), &okBack);
    return ok && okBack && given == kept;
}

} // namespace

bool ValueConverter::Append(PdbFileWriter& xWriter, quint8 xType, const QString& xText, QString& xReason) {
    qint64 n = 0;
    switch (xType) {
    case ftString: {
        if (HasControlCharacter(xText)) {
            xReason = QStringLiteral("the text holds a control character, which a record cannot hold");
            return false;
        }
        // The limit counts UTF-8 bytes, not characters: 40000 letters of two bytes each make 80000
        // and are refused.
        const QByteArray utf8 = xText.toUtf8();
        if (utf8.size() > kMaxRecordBytes) {
            xReason = QStringLiteral("the text is %1 bytes long, more than the 65535 a record holds").arg(utf8.size());
            return false;
        }
        xWriter.AppendString(utf8);
        return true;
    }
    case ftDate: {
        double d = 0;
        if (!ReadDate(xText, d)) {
            xReason = QStringLiteral("\"%1\" is not a Date (from 0100-01-01 to 9999-12-31)").arg(xText);
            return false;
        }
        xWriter.AppendDate(d);
        return true;
    }
    case ftByte:
        if (!ReadInteger(xText, 0, 255, n, xReason, "Byte"))
            return false;
        // The range passed to ReadInteger makes this cast lossless, as it does for Int and Long
        // below.
        xWriter.AppendByte(quint8(n));
        return true;
    case ftInt:
        if (!ReadInteger(xText, -32768, 32767, n, xReason, "Int"))
            return false;
        xWriter.AppendInt(qint16(n));
        return true;
    case ftLong:
        if (!ReadInteger(xText, -2147483648LL, 2147483647LL, n, xReason, "Long"))
            return false;
        xWriter.AppendLong(qint32(n));
        return true;
    case ftBoolean: {
        bool b = false;
        if (!ReadBoolean(xText, b)) {
            xReason = QStringLiteral("\"%1\" is not a Boolean (True or False)").arg(xText);
            return false;
        }
        xWriter.AppendBoolean(b);
        return true;
    }
    case ftSingle: {
        float f = 0;
        if (!textforms::ParseSingle(xText, f)) {
            xReason = QStringLiteral("\"%1\" is not a Single (a finite 32-bit number)").arg(xText);
            return false;
        }
        xWriter.AppendSingle(f);
        return true;
    }
    case ftDouble: {
        bool ok = false;
        const double d = QLocale().toDouble(xText.trimmed(), &ok);
        // The parse can succeed on a text for infinity or NaN, so finiteness is checked apart.
        if (!ok || !std::isfinite(d)) {
            xReason = QStringLiteral("\"%1\" is not a Double (a finite number)").arg(xText);
            return false;
        }
        xWriter.AppendDouble(d);
        return true;
    }
    default:
        xReason = QStringLiteral("unknown field type %1").arg(xType);
        return false;
    }
}

// Candidates are only ever removed, so the order of the values does not matter. 5 leaves Long and
// Single; a later True removes both, and the column becomes String.
void ValueConverter::Observe(const QString& xText) {
    seen_ = true;
    if (candidates_ == 0)
        return;
    bool number = false;
    // Also entered when only Date is left, because the date test below needs to know whether the
    // text is a number.
    if (candidates_ & (cLong | cSingle | cDate)) {
        qint64 whole = 0;
        const bool isLong = IsLongText(xText, whole);
        if (!isLong)
            candidates_ &= ~cLong;
        // Whole numbers up to 2^24 need no check: a Single holds them exactly.
        const bool isSingle = isLong && whole >= -(1 << 24) && whole <= (1 << 24) ? true : IsSingleText(xText);
        if (!isSingle)
            candidates_ &= ~cSingle;
        number = isLong || isSingle;
    }
    bool b = false;
    if ((candidates_ & cBoolean) && !ReadBoolean(xText, b))
        candidates_ &= ~cBoolean;
    // A number is never a date text; the date parse is the slow one, so it runs last.
    double d = 0;
    if ((candidates_ & cDate) && (number || !ReadDate(xText, d)))
        candidates_ &= ~cDate;
}

quint8 ValueConverter::InferredType() const {
    // Without this check a column with no values would still have every candidate and come out as
    // Long.
    if (!seen_)
        return ftString;
    // Long goes first because a small whole number leaves Single standing too. 16777217 leaves
    // Long alone, since a Single cannot hold it.
    if (candidates_ & cLong)
        return ftLong;
    if (candidates_ & cSingle)
        return ftSingle;
    if (candidates_ & cDate)
        return ftDate;
    if (candidates_ & cBoolean)
        return ftBoolean;
    return ftString;
}

}  // namespace pdbtool
