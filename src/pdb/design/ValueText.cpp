// Value texts by the update value dialog's rules.
#include "pdb/design/ValueText.h"

#include "pdb/TextForms.h"
#include "pdb/format/TextRules.h"
#include "pdb/format/ValueCodec.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace design {

namespace codec = pdb::codec;

namespace {

// Double values: the shortest text that reads back to the same number, in the locale's
// number form without group separators (as Single values are shown), and the locale's parse.
QString DoubleText(double xValue) {
    // The option is set on this local copy, so the default locale keeps its own settings. In a
    // locale that groups by commas, 1234.5 would otherwise come out as 1,234.5.
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    return locale.toString(xValue, 'G', QLocale::FloatingPointShortest);
}

bool ParseDouble(const QString& xText, double& xValue) {
    bool ok = false;
    // xValue is written even when the parse fails, so callers may use it only after a true result.
    xValue = QLocale().toDouble(xText.trimmed(), &ok);
    // A parse can succeed with an infinity or a NaN, which PdbDecoder refuses in a Double field.
    return ok && std::isfinite(xValue);
}

// A Single parsed from a number beyond the float range is no value: refused here whatever the
// parse makes of it.
bool ParseSingle(const QString& xText, float& xValue) {
    double wide = 0;
    // For 1e39, wide exceeds the float maximum of about 3.4e38, so the text is refused.
    return textforms::ParseSingle(xText, xValue) && std::isfinite(xValue) && ParseDouble(xText, wide) &&
           std::fabs(wide) <= double(std::numeric_limits<float>::max());
}

} // namespace

// No length is passed in, so xData must point at a whole value whose bytes have already been
// checked.
QString ValueText::Of(quint8 xType, const char* xData) {
    switch (xType) {
    case pdb::ftString: {
        const QByteArrayView text = codec::ReadString(xData);
        return textforms::TrimSpaces(pdb::TextFromUtf8(text.data(), text.size()));
    }
    case pdb::ftDate:
        return textforms::FormatDate(codec::ReadDouble(xData));
    case pdb::ftByte:
        // The cast keeps bytes above 127 positive: where char is signed, 200 would otherwise show
        // as -56.
        return QString::number(quint8(xData[0]));
    case pdb::ftBoolean:
        return xData[0] ? QStringLiteral("True") : QStringLiteral("False");
    case pdb::ftInt:
        return QString::number(codec::ReadInt(xData));
    case pdb::ftLong:
        return QString::number(codec::ReadLong(xData));
    case pdb::ftSingle:
        return textforms::FormatSingle(codec::ReadSingle(xData));
    case pdb::ftDouble:
        return DoubleText(codec::ReadDouble(xData));
    default:
        return QString();
    }
}

// Each case parses and checks its range before it appends, which is what leaves xOut untouched on
// false.
bool ValueText::Append(quint8 xType, const QString& xText, QByteArray& xOut) {
    qint64 whole = 0;
    double d = 0;
    float f = 0;
    switch (xType) {
    case pdb::ftString: {
        // The limit counts UTF-8 bytes, not characters, because the stored length has 16 bits:
        // 40,000 letters "é" make 80,000 bytes and are refused.
        const QByteArray utf8 = xText.toUtf8();
        if (utf8.size() > 0xFFFF || pdb::HasControlCharacter(xText))
            return false;
        codec::AppendString(xOut, utf8);
        return true;
    }
    case pdb::ftDate:
        // The range test is negated so that a NaN, which fails both comparisons, is refused too.
        if (!textforms::ParseDate(xText, d) || !(d >= pdb::kMinDate && d <= pdb::kMaxDate))
            return false;
        codec::AppendDate(xOut, d);
        return true;
    case pdb::ftByte:
        if (!textforms::ParseInteger(xText, 0, 255, whole))
            return false;
        codec::AppendByte(xOut, quint8(whole));
        return true;
    case pdb::ftBoolean:
        // There is no failure path here: whatever the text, some boolean is stored.
        codec::AppendBoolean(xOut, textforms::ParseBoolean(xText));
        return true;
    case pdb::ftInt:
        // These bounds are those of qint16, so the cast below loses nothing.
        if (!textforms::ParseInteger(xText, -32768, 32767, whole))
            return false;
        codec::AppendInt(xOut, qint16(whole));
        return true;
    case pdb::ftLong:
        if (!textforms::ParseInteger(xText, -2147483648LL, 2147483647LL, whole))
            return false;
        codec::AppendLong(xOut, qint32(whole));
        return true;
    case pdb::ftSingle:
        if (!ParseSingle(xText, f))
            return false;
        codec::AppendSingle(xOut, f);
        return true;
    case pdb::ftDouble:
        if (!ParseDouble(xText, d))
            return false;
        codec::AppendDouble(xOut, d);
        return true;
    default:
        return false;
    }
}

} // namespace design
