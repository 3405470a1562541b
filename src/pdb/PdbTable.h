// One decoded table database file: header, schema and compact record entries over the
// file's bytes, with the checks of reading and the layout of writing.
#pragma once

#include "pdb/PdbFormat.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <memory>
#include <vector>

namespace pdb {

struct PdbField {
    quint8 type = 0;
    QString name;
};

// A record entry. Its data lives in the file's bytes, or, once changed, in the table's
// arena of changed records (flag kInArena). 16 bytes per record keeps a large table small.
// The arena only grows while a handle lives; an entry flagged kRemoved has no data (its
// offset is reused by the handle to skip removed entries).
struct PdbRecord {
    enum : quint8 { kInArena = 1, kRemoved = 2 };
    quint32 offset = 0;
    quint32 length = 0;
    quint32 id = 0;
    quint8 attributes = 0;
    quint8 flags = 0;
};

// Encoded size of one value of that type starting at xData, or -1 when the bytes do not
// hold a valid value of the type within xAvail bytes.
qint32 CheckedValueSize(quint8 xType, const char* xData, quint32 xAvail);
// True for valid UTF-8 without control characters (U+0000 to U+001F, U+007F).
bool IsValidText(const char* xData, qsizetype xSize);
bool IsKnownType(quint8 xType);

class PdbTable {
public:
    // The decoded file, or null when the bytes break any rule of the format.
    static std::unique_ptr<PdbTable> Decode(const QByteArray& xBytes);
    // The file holding this table, laid out afresh: live records in order, then those marked
    // deleted; modificationNumber + 1, the given modificationDate, the seed raised if needed.
    QByteArray Encode(quint32 xModificationDate) const;

    const char* DataOf(const PdbRecord& xRec) const
    {
        return (xRec.flags & PdbRecord::kInArena ? arena.constData() : file.constData()) + xRec.offset;
    }
    // Stores new data for a record in the arena and points the entry at it.
    void SetData(PdbRecord& xRec, const QByteArray& xData);

    QByteArray file;   // the bytes read at open
    QByteArray arena;  // data of records changed since
    QByteArray name;   // 32 bytes, kept as read
    quint16 attributes = 0;
    quint16 version = 0;
    quint32 creationDate = 0;
    quint32 modificationDate = 0;
    quint32 lastBackupDate = 0;
    quint32 modificationNumber = 0;
    QByteArray type;     // 4 bytes
    QByteArray creator;  // 4 bytes
    quint32 uniqueIdSeed = 0;

    std::vector<PdbField> fields;
    std::vector<PdbRecord> records;  // the table, in order (entries flagged kRemoved are gone)
    std::vector<PdbRecord> marked;   // records with the delete bit: outside the table, kept in the file
};

} // namespace pdb
