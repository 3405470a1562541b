// The encodings of field values in record data (big-endian throughout): the size of a stored
// value, with or without checking it, and appending or reading each type's value. The sizes
// and readers are inline: they run for every field of every record.
#pragma once

#include "pdb/format/PdbFormat.h"
#include "pdb/format/TextRules.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QtEndian>
#include <QtGlobal>

#include <cmath>

namespace pdb::codec {

// Readers of a value at xData (Date and Double share ReadDouble).
inline quint16 ReadU16(const char* xData) {
    return qFromBigEndian<quint16>(xData);
}
inline quint32 ReadU32(const char* xData) {
    return qFromBigEndian<quint32>(xData);
}
inline QByteArrayView ReadString(const char* xData) {
    return QByteArrayView(xData + 2, ReadU16(xData));
}
inline double ReadDouble(const char* xData) {
    return qFromBigEndian<double>(xData);
}
inline float ReadSingle(const char* xData) {
    return qFromBigEndian<float>(xData);
}
inline qint16 ReadInt(const char* xData) {
    return qFromBigEndian<qint16>(xData);
}
inline qint32 ReadLong(const char* xData) {
    return qFromBigEndian<qint32>(xData);
}

// Size of the default value of a new record's field: every default encodes as zero bytes
// (the empty text, 0, false, 0.0).
inline quint32 DefaultValueSize(quint8 xType) {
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

// Size of a value already known to be valid.
inline quint32 ValueSize(quint8 xType, const char* xData) {
    return xType == ftString ? 2u + ReadU16(xData) : DefaultValueSize(xType);
}

// Encoded size of one value of that type starting at xData, or -1 when the bytes do not
// hold a valid value of the type within xAvail bytes.
inline qint32 CheckedValueSize(quint8 xType, const char* xData, quint32 xAvail) {
    switch (xType) {
    case ftString: {
        if (xAvail < 2)
            return -1;
        const quint16 len = ReadU16(xData);
        return xAvail - 2 >= len && IsValidText(xData + 2, len) ? 2 + len : -1;
    }
    case ftDate: {
        if (xAvail < 8)
            return -1;
        const double d = ReadDouble(xData);
        return std::isfinite(d) && d >= kMinDate && d <= kMaxDate ? 8 : -1;
    }
    case ftByte:
        return xAvail >= 1 ? 1 : -1;
    case ftBoolean:
        return xAvail >= 1 && quint8(xData[0]) <= 1 ? 1 : -1;
    case ftInt:
        return xAvail >= 2 ? 2 : -1;
    case ftLong:
        return xAvail >= 4 ? 4 : -1;
    case ftSingle:
        return xAvail >= 4 && std::isfinite(ReadSingle(xData)) ? 4 : -1;
    case ftDouble:
        return xAvail >= 8 && std::isfinite(ReadDouble(xData)) ? 8 : -1;
    default:
        return -1;
    }
}

// A String value: u16 length, then the UTF-8 bytes (at most 65,535 of them).
void AppendString(QByteArray& xRecord, QByteArrayView xUtf8);
void AppendDate(QByteArray& xRecord, double xValue);
void AppendByte(QByteArray& xRecord, quint8 xValue);
void AppendBoolean(QByteArray& xRecord, bool xValue);
void AppendInt(QByteArray& xRecord, qint16 xValue);
void AppendLong(QByteArray& xRecord, qint32 xValue);
void AppendSingle(QByteArray& xRecord, float xValue);
void AppendDouble(QByteArray& xRecord, double xValue);

} // namespace pdb::codec
