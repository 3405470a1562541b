// Decodes a database file with the format library and gives its records' values as text, for
// comparing tables: strings as stored, numbers in C-locale form, dates as the raw OLE value,
// booleans as True/False.
#pragma once

#include "fixtures/TempDir.h"
#include "pdb/format/PdbDecoder.h"
#include "pdb/format/TextRules.h"
#include "pdb/format/ValueCodec.h"

#include <QStringList>

#include <memory>

inline std::unique_ptr<pdb::PdbTable> DecodeFile(const QString& xPath) {
    return pdb::PdbDecoder::Decode(TempDir::ReadAll(xPath));
}

inline QStringList RecordValues(const pdb::PdbTable& xTable, size_t xRecord) {
    namespace codec = pdb::codec;
    QStringList values;
    const char* v = xTable.DataOf(xTable.records[xRecord]);
    for (const pdb::PdbField& field : xTable.fields) {
        switch (field.type) {
        case pdb::ftString: {
            const QByteArrayView text = codec::ReadString(v);
            values << pdb::TextFromUtf8(text.data(), text.size());
            break;
        }
        case pdb::ftDate:
        case pdb::ftDouble:
            values << QString::number(codec::ReadDouble(v), 'g', 17);
            break;
        case pdb::ftByte:
            values << QString::number(quint8(v[0]));
            break;
        case pdb::ftBoolean:
            values << (v[0] ? QStringLiteral("True") : QStringLiteral("False"));
            break;
        case pdb::ftInt:
            values << QString::number(codec::ReadInt(v));
            break;
        case pdb::ftLong:
            values << QString::number(codec::ReadLong(v));
            break;
        case pdb::ftSingle:
            values << QString::number(double(codec::ReadSingle(v)), 'g', 9);
            break;
        default:
            break;
        }
        v += codec::ValueSize(field.type, v);
    }
    return values;
}
