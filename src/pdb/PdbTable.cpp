// Reading (with every validity check) and writing of the table database file.
#include "pdb/PdbTable.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace pdb {

namespace {

// Turns the bytes of a table database file into a PdbTable and back. Decode checks the header, the
// entry list, the schema and each record not marked deleted, and gives up with nullptr at the
// first misfit, so no half-read table gets out. Records keep offsets instead of copies: into the
// file's bytes as read, or into the arena once SetData has replaced their data. Encode gathers
// both kinds into one new buffer. Numbers in the file are big-endian, whatever the machine uses.
quint16 U16(const char* p) { return qFromBigEndian<quint16>(p); }
quint32 U32(const char* p) { return qFromBigEndian<quint32>(p); }

// Length of the schema block's encoding for these fields.
quint32 SchemaSize(const std::vector<PdbField>& xFields)
{
    // Has to match what Encode writes, because Encode sizes its buffer by it: 8 bytes for the tag,
    // version and field count, then a type byte, a length byte and the name for each field. A
    // single field "City" gives 8 + 2 + 4 = 14.
    quint32 n = 8;
    for (const auto& f : xFields)
        n += 2 + quint32(f.name.toUtf8().size());
    return n;
}

// On false xFields may hold the fields read so far; Decode then drops the whole table.
bool ParseSchema(const char* p, quint32 xSize, std::vector<PdbField>& xFields)
{
    if (xSize < 8 || std::memcmp(p, "QMTB", 4) != 0 || U16(p + 4) != 1)
        return false;
    const quint16 count = U16(p + 6);
    if (count > kMaxFields)
        return false;
    quint32 at = 8;
    xFields.reserve(count);
    for (quint16 i = 0; i < count; ++i) {
        // at never passes xSize, so this unsigned subtraction cannot wrap; each check comes before
        // the read it covers.
        if (xSize - at < 2)
            return false;
        const quint8 type = quint8(p[at]);
        const quint8 len = quint8(p[at + 1]);
        at += 2;
        if (!IsKnownType(type) || len == 0 || xSize - at < len)
            return false;
        const char* name = p + at;
        // A comma is refused because a sort names its fields in one string joined by ", ".
        if (!IsValidText(name, len) || std::memchr(name, ',', len))
            return false;
        at += len;
        xFields.push_back({type, QString::fromUtf8(name, len)});
    }
    if (at != xSize)
        return false;
    // Names are compared exactly, so "City" and "city" may stand side by side.
    for (size_t i = 0; i < xFields.size(); ++i)
        for (size_t j = i + 1; j < xFields.size(); ++j)
            if (xFields[i].name == xFields[j].name)
                return false;
    return true;
}

// The values must use up the record exactly. For a long and a string "Bonn" that is 4 + 2 + 4 = 10
// bytes; a length of 9 or 11 fails.
bool RecordDecodes(const std::vector<PdbField>& xFields, const char* p, quint32 xLength)
{
    if (xLength > kMaxRecordSize)
        return false;
    quint32 at = 0;
    for (const auto& f : xFields) {
        const qint32 n = CheckedValueSize(f.type, p + at, xLength - at);
        if (n < 0)
            return false;
        at += quint32(n);
    }
    return at == xLength;
}

} // namespace

// A range test, which holds only while the type constants have no gap between ftString and
// ftDouble.
bool IsKnownType(quint8 xType)
{
    return xType >= ftString && xType <= ftDouble;
}

// Accepts strict UTF-8 without the control characters below 0x20 (tab and line breaks included) or
// 0x7F. Empty text is valid.
bool IsValidText(const char* xData, qsizetype xSize)
{
    const auto* s = reinterpret_cast<const unsigned char*>(xData);
    qsizetype i = 0;
    while (i < xSize) {
        // Plain ASCII text, the common case, is checked eight bytes at a time.
        if (xSize - i >= 8) {
            quint64 w;
            std::memcpy(&w, s + i, 8);
            constexpr quint64 ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
            // The high bit of a byte flags a hit: 0x1F - 0x20 wraps to 0xFF, while 0x41 - 0x20 =
            // 0x21 stays clear. A borrow into the next byte starts only at a byte that is itself a
            // hit, so the test for the whole word is right. Byte order does not matter.
            const quint64 below20 = (w - 0x20 * ones) & ~w;
            const quint64 x7f = w ^ (0x7F * ones);
            const quint64 is7f = (x7f - ones) & ~x7f;
            if (((w | below20 | is7f) & highs) == 0) {
                i += 8;
                continue;
            }
        }
        const unsigned char c = s[i];
        if (c < 0x80) {
            if (c < 0x20 || c == 0x7F)
                return false;
            ++i;
            continue;
        }
        int extra;
        quint32 cp;
        // 0xC0 and 0xC1 could only begin overlong forms, and bytes above 0xF4 only code points
        // past the limit, so they fall to the refusal. The two-byte form therefore needs no check
        // of cp later.
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (xSize - i <= extra)
            return false;
        for (int k = 1; k <= extra; ++k) {
            if ((s[i + k] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        // Overlong forms, surrogates and code points past U+10FFFF are not UTF-8.
        if ((extra == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)))
            return false;
        i += extra + 1;
    }
    return true;
}

// Returns the bytes the value takes in the file, or -1 when it is cut off or not valid. An empty
// string takes 2, its length prefix.
qint32 CheckedValueSize(quint8 xType, const char* p, quint32 xAvail)
{
    switch (xType) {
    case ftString: {
        if (xAvail < 2)
            return -1;
        const quint16 len = U16(p);
        if (xAvail - 2 < len || !IsValidText(p + 2, len))
            return -1;
        return 2 + len;
    }
    case ftDate: {
        if (xAvail < 8)
            return -1;
        const double d = qFromBigEndian<double>(p);
        return std::isfinite(d) && d >= kMinDate && d <= kMaxDate ? 8 : -1;
    }
    case ftByte:
        return xAvail >= 1 ? 1 : -1;
    case ftBoolean:
        return xAvail >= 1 && quint8(p[0]) <= 1 ? 1 : -1;
    case ftInt:
        return xAvail >= 2 ? 2 : -1;
    case ftLong:
        return xAvail >= 4 ? 4 : -1;
    case ftSingle:
        return xAvail >= 4 && std::isfinite(qFromBigEndian<float>(p)) ? 4 : -1;
    case ftDouble:
        return xAvail >= 8 && std::isfinite(qFromBigEndian<double>(p)) ? 8 : -1;
    default:
        return -1;
    }
}

// Structure is checked first, from the header inwards, so that later reads stay inside the bytes.
std::unique_ptr<PdbTable> PdbTable::Decode(const QByteArray& xBytes)
{
    const qsizetype size = xBytes.size();
    // The upper bound keeps file offsets and their sums within 32 bits.
    if (size < qsizetype(kHeaderSize) || size > 0x7FFFFFFF)
        return nullptr;
    const char* p = xBytes.constData();
    if (!std::memchr(p, 0, 32))
        return nullptr;
    const quint16 attributes = U16(p + 32);
    if ((attributes & 0x0001) || U32(p + 72) != 0)
        return nullptr;
    const quint32 count = U16(p + 76);
    const quint32 fileSize = quint32(size);
    const quint32 listEnd = kHeaderSize + kEntrySize * count;
    const quint32 appInfo = U32(p + 52);
    if (listEnd > fileSize || appInfo == 0 || appInfo < listEnd || appInfo > fileSize)
        return nullptr;

    // Offsets: non-decreasing, the first at or after the schema block, the last within the file.
    const quint32 schemaEnd = count > 0 ? U32(p + kHeaderSize) : fileSize;
    if (schemaEnd < appInfo || schemaEnd > fileSize)
        return nullptr;
    // The order matters for the lengths below, each the difference of two offsets: a decrease
    // would wrap to a huge length. Equal offsets are allowed and give an empty record.
    for (quint32 i = 1; i < count; ++i)
        if (U32(p + kHeaderSize + kEntrySize * i) < U32(p + kHeaderSize + kEntrySize * (i - 1)))
            return nullptr;
    if (count > 0 && U32(p + kHeaderSize + kEntrySize * (count - 1)) > fileSize)
        return nullptr;

    auto t = std::make_unique<PdbTable>();
    if (!ParseSchema(p + appInfo, schemaEnd - appInfo, t->fields))
        return nullptr;

    std::vector<quint32> ids;
    ids.reserve(count);
    for (quint32 i = 0; i < count; ++i) {
        const char* e = p + kHeaderSize + kEntrySize * i;
        PdbRecord r;
        r.offset = U32(e);
        r.attributes = quint8(e[4]);
        // The entry's second word holds the attributes in its top byte and the ID in the other 24
        // bits: 0x40000007 is attributes 0x40, ID 7.
        r.id = U32(e + 4) & 0xFFFFFF;
        r.length = (i + 1 < count ? U32(e + kEntrySize) : fileSize) - r.offset;
        if (r.id == 0)
            return nullptr;
        ids.push_back(r.id);
        // Marked records are kept as raw bytes without a check against the fields, but their IDs
        // still count in the duplicate test.
        if (r.attributes & kAttrDelete) {
            t->marked.push_back(r);
        } else {
            if (!RecordDecodes(t->fields, p + r.offset, r.length))
                return nullptr;
            t->records.push_back(r);
        }
    }
    std::sort(ids.begin(), ids.end());
    if (std::adjacent_find(ids.begin(), ids.end()) != ids.end())
        return nullptr;

    // The record offsets taken above point into these bytes, so they must stay as they are while
    // records refer to them.
    t->file = xBytes;
    t->name = xBytes.mid(0, 32);
    t->attributes = attributes;
    t->version = U16(p + 34);
    t->creationDate = U32(p + 36);
    t->modificationDate = U32(p + 40);
    t->lastBackupDate = U32(p + 44);
    t->modificationNumber = U32(p + 48);
    t->type = xBytes.mid(60, 4);
    t->creator = xBytes.mid(64, 4);
    t->uniqueIdSeed = U32(p + 68);
    return t;
}

// The offset has to be taken before the append. Earlier data of the record stay in the arena
// unused, and growth may move the block, so a pointer into it does not outlast this call.
void PdbTable::SetData(PdbRecord& xRec, const QByteArray& xData)
{
    xRec.offset = quint32(arena.size());
    xRec.length = quint32(xData.size());
    xRec.flags |= PdbRecord::kInArena;
    arena.append(xData);
}

// Leaves the table itself unchanged: the new date and the raised modification number go only into
// the result. Marked records are written after the table's own, and removed ones are left out.
QByteArray PdbTable::Encode(quint32 xModificationDate) const
{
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
    // The 2 is the gap written after the entry list. With two records the schema starts at 78 + 16
    // + 2 = 96.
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
    put(name.constData(), 32);
    u16(attributes);
    u16(version);
    u32(creationDate);
    u32(xModificationDate);
    u32(lastBackupDate);
    u32(modificationNumber + 1);
    u32(appInfo);
    u32(0);
    put(type.constData(), 4);
    put(creator.constData(), 4);
    // The seed written is above each ID in use: seed 5 with highest ID 9 becomes 10, while seed 12
    // stays.
    u32(uniqueIdSeed > maxId ? uniqueIdSeed : maxId + 1);
    u32(0);
    u16(quint16(out.size()));

    quint32 offset = appInfo + schemaSize;
    for (const PdbRecord* r : out) {
        u32(offset);
        u32((quint32(r->attributes) << 24) | r->id);
        offset += r->length;
    }
    u16(0);
    put("QMTB", 4);
    u16(1);
    u16(quint16(fields.size()));
    for (const auto& f : fields) {
        // The length has a single byte, so a name may take at most 255 bytes as UTF-8, which can
        // be more than its characters.
        const QByteArray n = f.name.toUtf8();
        *w++ = char(f.type);
        *w++ = char(n.size());
        put(n.constData(), size_t(n.size()));
    }
    // Must run in the same order as the entry loop, which worked out the offsets by adding up
    // these lengths.
    for (const PdbRecord* r : out)
        put(DataOf(*r), r->length);
    Q_ASSERT(w == b.constData() + b.size());
    return b;
}

} // namespace pdb
