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

PdbTable::Layout PdbTable::LayOut() const {
    Layout l;
    l.out.reserve(records.size() + marked.size());
    quint32 maxId = 0;
    for (const auto* list : {&records, &marked})
        for (const auto& r : *list)
            if (!(r.flags & PdbRecord::kRemoved)) {
                l.out.push_back(&r);
                maxId = std::max(maxId, r.id);
                l.dataSize += r.length;
            }
    l.schemaSize = SchemaSize(fields);
    l.appInfo = kHeaderSize + kEntrySize * quint32(l.out.size()) + 2;
    l.maxId = maxId;
    return l;
}

// The header, the record list and the schema block: everything before the records' data.
char* PdbTable::PutHead(char* w, const PdbHeader& xHeader, const Layout& xLayout) const {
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
    u32(xLayout.appInfo);
    u32(0); // sortInfoID
    put(xHeader.type.constData(), 4);
    put(xHeader.creator.constData(), 4);
    u32(Seed(xHeader, xLayout));
    u32(0); // nextRecordListID
    u16(quint16(xLayout.out.size()));

    quint32 offset = xLayout.appInfo + xLayout.schemaSize;
    for (const PdbRecord* r : xLayout.out) {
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
    return w;
}

// Records whose data lie end to end where they are kept (most of a file read and barely
// changed) are given as one block.
bool PdbTable::EachDataRun(const Layout& xLayout, const std::function<bool(QByteArrayView)>& xRun) const {
    const auto& out = xLayout.out;
    for (size_t i = 0; i < out.size();) {
        const PdbRecord& first = *out[i];
        quint64 end = quint64(first.offset) + first.length;
        for (++i; i < out.size() && out[i]->flags == first.flags && out[i]->offset == end; ++i)
            end += out[i]->length;
        if (!xRun(QByteArrayView(DataOf(first), qsizetype(end - first.offset))))
            return false;
    }
    return true;
}

quint32 PdbTable::Seed(const PdbHeader& xHeader, const Layout& xLayout) {
    return xHeader.uniqueIdSeed > xLayout.maxId ? xHeader.uniqueIdSeed : xLayout.maxId + 1;
}

bool PdbTable::EncodeTo(const PdbHeader& xHeader, const std::function<bool(QByteArrayView)>& xWrite) const {
    const Layout layout = LayOut();
    QByteArray head(qsizetype(layout.appInfo + layout.schemaSize), Qt::Uninitialized);
    [[maybe_unused]] const char* end = PutHead(head.data(), xHeader, layout);
    Q_ASSERT(end == head.constData() + head.size());
    return xWrite(head) && EachDataRun(layout, xWrite);
}

QByteArray PdbTable::Encode(const PdbHeader& xHeader, PdbTable* xAsRead) const {
    const Layout layout = LayOut();
    const auto& out = layout.out;
    const quint32 appInfo = layout.appInfo;
    const quint32 schemaSize = layout.schemaSize;
    const quint32 seed = Seed(xHeader, layout);

    // The whole file is laid out in one buffer of its final size.
    QByteArray b(qsizetype(appInfo + schemaSize + layout.dataSize), Qt::Uninitialized);
    char* w = PutHead(b.data(), xHeader, layout);
    EachDataRun(layout, [&w](QByteArrayView xRun) {
        std::memcpy(w, xRun.data(), size_t(xRun.size()));
        w += xRun.size();
        return true;
    });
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
