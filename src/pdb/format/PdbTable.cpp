// A new table and the layout of a table as a file.
#include "pdb/format/PdbTable.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace pdb {

namespace {

// Length of the schema block's encoding for these fields.
quint32 SchemaSize(const PdbFields& xFields) {
    quint32 n = kSchemaHeadSize;
    for (const auto& f : xFields)
        n += 2 + quint32(f.name.toUtf8().size());
    return n;
}

} // namespace

PdbTable PdbTable::New(PdbFields xFields) {
    PdbTable t;
    t.fields = std::move(xFields);
    return t;
}

bool PdbTable::AppendRecord(QByteArrayView xData, quint8 xAttributes) {
    if (records.size() + marked.size() >= kMaxRecords || xData.size() > qsizetype(kMaxRecordSize))
        return false;
    PdbRecord r;
    r.id = header.uniqueIdSeed++;
    r.attributes = xAttributes;
    SetData(r, xData);
    records.push_back(r);
    return true;
}

void PdbTable::SetData(PdbRecord& xRec, QByteArrayView xData) {
    xRec.offset = quint32(arena.size());
    xRec.length = quint32(xData.size());
    xRec.flags |= PdbRecord::kInArena;
    arena.append(xData.data(), xData.size());
}

QByteArray PdbTable::Encode(const PdbHeader& xHeader, PdbTable* xAsRead) const {
    std::vector<const PdbRecord*> out;
    out.reserve(records.size() + marked.size());
    quint32 maxId = 0;
    quint64 dataSize = 0;
    for (const auto* list : {&records, &marked})
        for (const auto& r : *list)
            if (!(r.flags & PdbRecord::kRemoved)) {
                out.push_back(&r);
                maxId = std::max(maxId, r.id);
                dataSize += r.length;
            }
    const quint32 schemaSize = SchemaSize(fields);
    const quint32 appInfo = kHeaderSize + kEntrySize * quint32(out.size()) + 2;

    // The whole file is laid out in one buffer of its final size.
    QByteArray b(qsizetype(appInfo + schemaSize + dataSize), Qt::Uninitialized);
    char* w = b.data();
    auto put = [&w](const void* xData, size_t xSize) {
        std::memcpy(w, xData, xSize);
        w += xSize;
    };
    auto u16 = [&w](quint16 x) {
        qToBigEndian(x, w);
        w += 2;
    };
    auto u32 = [&w](quint32 x) {
        qToBigEndian(x, w);
        w += 4;
    };
    put(xHeader.name.constData(), kNameSize);
    u16(xHeader.attributes);
    u16(xHeader.version);
    u32(xHeader.creationDate);
    u32(xHeader.modificationDate);
    u32(xHeader.lastBackupDate);
    u32(xHeader.modificationNumber);
    u32(appInfo);
    u32(0); // sortInfoID
    put(xHeader.type.constData(), 4);
    put(xHeader.creator.constData(), 4);
    const quint32 seed = xHeader.uniqueIdSeed > maxId ? xHeader.uniqueIdSeed : maxId + 1;
    u32(seed);
    u32(0); // nextRecordListID
    u16(quint16(out.size()));

    quint32 offset = appInfo + schemaSize;
    for (const PdbRecord* r : out) {
        u32(offset);
        u32((quint32(r->attributes) << 24) | r->id);
        offset += r->length;
    }
    u16(0); // the gap before the schema block
    put("QMTB", 4);
    u16(kSchemaVersion);
    u16(quint16(fields.size()));
    for (const auto& f : fields) {
        const QByteArray n = f.name.toUtf8();
        *w++ = char(f.type);
        *w++ = char(n.size());
        put(n.constData(), size_t(n.size()));
    }
    // Records whose data lie end to end where they are kept (most of a file read and barely
    // changed) are copied in one block.
    for (size_t i = 0; i < out.size();) {
        const PdbRecord& first = *out[i];
        quint64 end = quint64(first.offset) + first.length;
        for (++i; i < out.size() && out[i]->flags == first.flags && out[i]->offset == end; ++i)
            end += out[i]->length;
        put(DataOf(first), size_t(end - first.offset));
    }
    Q_ASSERT(w == b.constData() + b.size());
    if (xAsRead) {
        // As the decoder reads them: entries in file order, those with the delete bit apart.
        PdbTable& t = *xAsRead;
        t.file = b;
        t.arena.clear();
        t.header = xHeader;
        t.header.uniqueIdSeed = seed;
        t.fields = fields;
        t.records.clear();
        t.marked.clear();
        t.records.reserve(records.size());
        quint32 at = appInfo + schemaSize;
        for (const PdbRecord* r : out) {
            PdbRecord e;
            e.offset = at;
            e.length = r->length;
            e.id = r->id;
            e.attributes = r->attributes;
            (e.attributes & kAttrDelete ? t.marked : t.records).push_back(e);
            at += r->length;
        }
    }
    return b;
}

} // namespace pdb
