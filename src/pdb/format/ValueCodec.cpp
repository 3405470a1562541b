// Value encodings of record data.
#include "pdb/format/ValueCodec.h"

namespace pdb::codec {

namespace {

// T alone fixes how many bytes are written, so callers pass the exact stored type.
template <typename T> void AppendBigEndian(QByteArray& xRecord, T xValue) {
    char b[sizeof(T)];
    qToBigEndian(xValue, b);
    xRecord.append(b, sizeof(T));
}

} // namespace

// The length counts bytes, not characters, and must fit 16 bits, as the cast keeps only the low
// 16; "AB" is stored as 00 02 41 42.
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
// CheckedValueSize accepts only 0 and 1 for a Boolean, so true is written as exactly 1.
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
