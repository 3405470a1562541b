// The encodings of field values in record data (big-endian throughout): the size of a stored
// value, with or without checking it, and appending or reading each type's value.
#pragma once

#include "pdb/format/PdbFormat.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QtEndian>
#include <QtGlobal>

namespace pdb::codec {

// Encoded size of one value of that type starting at xData, or -1 when the bytes do not
// hold a valid value of the type within xAvail bytes.
qint32 CheckedValueSize(quint8 xType, const char* xData, quint32 xAvail);
// Size of a value already known to be valid.
quint32 ValueSize(quint8 xType, const char* xData);
// Size of the default value of a new record's field: every default encodes as zero bytes
// (the empty text, 0, false, 0.0).
quint32 DefaultValueSize(quint8 xType);

// A String value: u16 length, then the UTF-8 bytes (at most 65,535 of them).
void AppendString(QByteArray& xRecord, QByteArrayView xUtf8);
void AppendDate(QByteArray& xRecord, double xValue);
void AppendByte(QByteArray& xRecord, quint8 xValue);
void AppendBoolean(QByteArray& xRecord, bool xValue);
void AppendInt(QByteArray& xRecord, qint16 xValue);
void AppendLong(QByteArray& xRecord, qint32 xValue);
void AppendSingle(QByteArray& xRecord, float xValue);
void AppendDouble(QByteArray& xRecord, double xValue);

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

} // namespace pdb::codec
