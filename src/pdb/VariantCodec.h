// Typed values of the library's interface against their stored encodings: the variant kind
// each field type takes, and the checked encoding and the decoding of a value.
#pragma once

#include "pdb/PdbVariant.h"

#include <QByteArray>
#include <QtGlobal>

namespace pdb {

// The variant kind of a field of that type; vtEmpty for an unknown type.
qint32 KindOf(quint8 xType);
// Encodes a value for a field of that type; the status tells why it cannot be stored.
qint32 EncodeValue(quint8 xType, const Variant& xValue, QByteArray& xOut);
// Fills the receiver from a stored value known to be valid.
void DecodeValue(quint8 xType, const char* xData, Variant& xValue);

} // namespace pdb
