// One table database file in memory: header, schema and compact record entries over the
// file's bytes (and an arena for data written since), and its encoding as a file.
#pragma once

#include "pdb/format/PdbHeader.h"
#include "pdb/format/PdbSchema.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <vector>

namespace pdb {

// A record entry. Its data lives in the file's bytes, or, once written, in the table's
// arena (flag kInArena). 16 bytes per record keeps a large table small. The arena only
// grows; an entry flagged kRemoved has no data and is left out of the encoded file (the
// engine reuses its offset to skip removed entries).
struct PdbRecord {
    enum : quint8 { kInArena = 1, kRemoved = 2 };
    quint32 offset = 0;
    quint32 length = 0;
    quint32 id = 0;
    quint8 attributes = 0;
    quint8 flags = 0;
};

class PdbTable {
public:
    // An empty table of these fields with the header of a new file (unnamed and undated:
    // see PdbHeader::NameAndDate).
    static PdbTable New(PdbFields xFields);

    // Appends a record of this data (its values encoded in field order) under the next unique
    // ID from the seed; false, and nothing added, when the table already holds 65,535 records
    // or the data passes 65,535 bytes.
    bool AppendRecord(QByteArrayView xData, quint8 xAttributes = kAttrDirty);

    // The file holding this table with this header, laid out afresh: the table's records in
    // order, then those marked deleted; the seed raised above every unique ID if needed. When
    // xAsRead is given, it is made the table that decoding those bytes gives, without decoding
    // them: the same header, fields and entries, its data in the new bytes.
    QByteArray Encode(const PdbHeader& xHeader, PdbTable* xAsRead = nullptr) const;

    // The same bytes as Encode(), given to xWrite piece by piece (the head, then the records'
    // data as it is kept), so a file of any size is written without a copy of it; false as
    // soon as xWrite returns false.
    bool EncodeTo(const PdbHeader& xHeader, const std::function<bool(QByteArrayView)>& xWrite) const;

    const char* DataOf(const PdbRecord& xRec) const {
        return (xRec.flags & PdbRecord::kInArena ? arena.constData() : file.constData()) + xRec.offset;
    }
    // Stores new data for a record in the arena and points the entry at it.
    void SetData(PdbRecord& xRec, QByteArrayView xData);

    QByteArray file;  // the bytes decoded
    QByteArray arena; // data of records written since
    PdbHeader header;
    PdbFields fields;
    std::vector<PdbRecord> records; // the table, in order (entries flagged kRemoved are gone)
    std::vector<PdbRecord> marked;  // records with the delete bit: outside the table, kept in the file

private:
    // The records a file holds, in file order, and the sizes that place them.
    struct Layout {
        std::vector<const PdbRecord*> out;
        quint32 appInfo = 0;
        quint32 schemaSize = 0;
        quint32 maxId = 0;
        quint64 dataSize = 0;
    };
    Layout LayOut() const;
    static quint32 Seed(const PdbHeader& xHeader, const Layout& xLayout);
    char* PutHead(char* xAt, const PdbHeader& xHeader, const Layout& xLayout) const;
    bool EachDataRun(const Layout& xLayout, const std::function<bool(QByteArrayView)>& xRun) const;
};

} // namespace pdb
