// Value encodings of record data.
#include "pdb/format/ValueCodec.h"

#include "pdb/format/TextRules.h"

#include <cmath>

namespace pdb::codec {

namespace {

template <typename T> void AppendBigEndian(QByteArray& xRecord, T xValue) {
    char b[sizeof(T)];
    qToBigEndian(xValue, b);
    xRecord.append(b, sizeof(T));
}

} // namespace

qint32 CheckedValueSize(quint8 xType, const char* p, quint32 xAvail) {
    switch (xType) {
    case ftString: {
        if (xAvail < 2)
            return -1;
        const quint16 len = ReadU16(p);
        if (xAvail - 2 < len || !IsValidText(p + 2, len))
            return -1;
        return 2 + len;
    }
    case ftDate: {
        if (xAvail < 8)
            return -1;
        const double d = ReadDouble(p);
        return std::isfinite(d) && d >= kMinDate && d <= kMaxDate ? 8 : -1;
    }
    case ftByte:
        return xAvail >= 1 ? 1 : -1;
    case ftBoolean:
        return xAvail >= 1 && quint8(p[0]) <= 1 ? 1 : -1;
    case ftInt:
        return xAvail >= 2 ? 2 : -1;
    case ftLong:
        return xAvail >= 4 ? 4 : -1;
    case ftSingle:
        return xAvail >= 4 && std::isfinite(ReadSingle(p)) ? 4 : -1;
    case ftDouble:
        return xAvail >= 8 && std::isfinite(ReadDouble(p)) ? 8 : -1;
    default:
        return -1;
    }
}

quint32 ValueSize(quint8 xType, const char* p) {
    return xType == ftString ? 2u + ReadU16(p) : DefaultValueSize(xType);
}

quint32 DefaultValueSize(quint8 xType) {
    switch (xType) {
    case ftString:
    case ftInt:
        return 2;
    case ftByte:
    case ftBoolean:
        return 1;
    case ftLong:
    case ftSingle:
        return 4;
    default:
        return 8;
    }
}

void AppendString(QByteArray& xRecord, QByteArrayView xUtf8) {
    AppendBigEndian(xRecord, quint16(xUtf8.size()));
    xRecord.append(xUtf8.data(), xUtf8.size());
}

void AppendDate(QByteArray& xRecord, double xValue) {
    AppendBigEndian(xRecord, xValue);
}
void AppendByte(QByteArray& xRecord, quint8 xValue) {
    xRecord.append(char(xValue));
}
void AppendBoolean(QByteArray& xRecord, bool xValue) {
    xRecord.append(xValue ? '\1' : '\0');
}
void AppendInt(QByteArray& xRecord, qint16 xValue) {
    AppendBigEndian(xRecord, xValue);
}
void AppendLong(QByteArray& xRecord, qint32 xValue) {
    AppendBigEndian(xRecord, xValue);
}
void AppendSingle(QByteArray& xRecord, float xValue) {
    AppendBigEndian(xRecord, xValue);
}
void AppendDouble(QByteArray& xRecord, double xValue) {
    AppendBigEndian(xRecord, xValue);
}

} // namespace pdb::codec
