// Typed values of the library's interface against their stored encodings: the variant kind
// each field type takes, and the checked encoding and the decoding of a value.
#pragma once

#include "pdb/PdbVariant.h"
#include "pdb/format/PdbFormat.h"
#include "pdb/format/TextRules.h"
#include "pdb/format/ValueCodec.h"

#include <QByteArray>
#include <QtGlobal>

namespace pdb {

// The variant kind of a field of that type; vtEmpty for an unknown type.
inline qint32 KindOf(quint8 xType) {
    switch (xType) {
    case ftString:
        return vtString;
    case ftDate:
        return vtDate;
    case ftByte:
        return vtByte;
    case ftBoolean:
        return vtBoolean;
    case ftInt:
        return vtInt;
    case ftLong:
        return vtLong;
    case ftSingle:
        return vtSingle;
    case ftDouble:
        return vtDouble;
    default:
        return vtEmpty;
    }
}
// Encodes a value for a field of that type; the status tells why it cannot be stored.
qint32 EncodeValue(quint8 xType, const Variant& xValue, QByteArray& xOut);
// Fills the receiver from a stored value known to be valid (inline: it runs for every field
// read).
inline void DecodeValue(quint8 xType, const char* p, Variant& xValue) {
    switch (xType) {
    case ftString: {
        const QByteArrayView text = codec::ReadString(p);
        if (xValue.utf8View)
            xValue.utf8 = text;
        else
            xValue.s = TextFromUtf8(text.data(), text.size());
        break;
    }
    case ftDate:
    case ftDouble:
        xValue.d = codec::ReadDouble(p);
        break;
    case ftByte:
        xValue.i = quint8(p[0]);
        break;
    case ftBoolean:
        xValue.i = p[0] ? -1 : 0;
        break;
    case ftInt:
        xValue.i = codec::ReadInt(p);
        break;
    case ftLong:
        xValue.i = codec::ReadLong(p);
        break;
    case ftSingle:
        xValue.f = codec::ReadSingle(p);
        break;
    }
}

} // namespace pdb
