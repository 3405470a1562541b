// The checks a value passes before it is stored, and the encodings of the format.
#include "pdb/VariantCodec.h"

#include "pdb/PdbStatus.h"
#include "pdb/format/TextRules.h"
#include "pdb/format/ValueCodec.h"

#include <QStringView>

#include <cmath>
#include <limits>

namespace pdb {

namespace {

qint32 EncodeString(const QString& xText, QByteArray& xOut) {
    // A lone surrogate has no UTF-8 form; toUtf8() would put a replacement character in its place,
    // and the stored text would differ from the one given.
    if (!QStringView(xText).isValidUtf16())
        return dbErrBadValue;
    for (QChar c : xText)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return dbErrBadValue;
    const QByteArray u = xText.toUtf8();
    // The limit counts UTF-8 bytes, not QChars: "é" is one QChar but takes two bytes.
    if (u.size() > qsizetype(kMaxRecordSize) - 2)
        return dbErrRecordTooLong;
    codec::AppendString(xOut, u);
    return dbOK;
}

bool InRange(qint64 xValue, qint64 xMin, qint64 xMax) {
    return xValue >= xMin && xValue <= xMax;
}

} // namespace

qint32 EncodeValue(quint8 xType, const Variant& xValue, QByteArray& xOut) {
    // A kind mismatch returns before xOut is cleared, so the buffer keeps its old content; a later
    // failure leaves it empty. An unknown type with a variant of kind vtEmpty passes this test,
    // since KindOf() gives vtEmpty too, and ends at the dbErrBadKind after the switch.
    if (xValue.Kind() != KindOf(xType))
        return dbErrBadKind;
    xOut.clear();
    switch (xType) {
    case ftString:
        return EncodeString(xValue.s, xOut);
    case ftDate:
        // NaN compares false with both limits, so the range test alone would let it through.
        if (!std::isfinite(xValue.d) || xValue.d < kMinDate || xValue.d > kMaxDate)
            return dbErrBadValue;
        codec::AppendDate(xOut, xValue.d);
        return dbOK;
    case ftByte:
        if (!InRange(xValue.i, 0, 255))
            return dbErrBadValue;
        codec::AppendByte(xOut, quint8(xValue.i));
        return dbOK;
    case ftBoolean:
        // Both 1 and -1 are taken as true; DecodeValue() gives back -1 for either.
        if (xValue.i != 0 && xValue.i != -1 && xValue.i != 1)
            return dbErrBadValue;
        codec::AppendBoolean(xOut, xValue.i != 0);
        return dbOK;
    case ftInt:
        if (!InRange(xValue.i, -32768, 32767))
            return dbErrBadValue;
        codec::AppendInt(xOut, qint16(xValue.i));
        return dbOK;
    case ftLong:
        if (!InRange(xValue.i, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()))
            return dbErrBadValue;
        codec::AppendLong(xOut, qint32(xValue.i));
        return dbOK;
    case ftSingle:
        if (!std::isfinite(xValue.f))
            return dbErrBadValue;
        codec::AppendSingle(xOut, xValue.f);
        return dbOK;
    case ftDouble:
        if (!std::isfinite(xValue.d))
            return dbErrBadValue;
        codec::AppendDouble(xOut, xValue.d);
        return dbOK;
    }
    return dbErrBadKind;
}

} // namespace pdb
