// The checks of reading. Each part first checks quickly and, only when something is wrong,
// works out the rule and offset to report, so a valid file costs no text at all.
#include "pdb/format/PdbDecoder.h"

#include "pdb/format/FieldTypes.h"
#include "pdb/format/TextRules.h"
#include "pdb/format/ValueCodec.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace pdb {

namespace {

using codec::ReadU16;
using codec::ReadU32;

QString Quoted(const QString& xName) {
    return QLatin1Char('"') + xName + QLatin1Char('"');
}

} // namespace

namespace {

// The largest schema block: its head and 255 descriptors with names of 255 bytes.
constexpr qint64 kMaxSchemaSize = kSchemaHeadSize + kMaxFields * (2 + kMaxNameBytes);

} // namespace

// bytes_ is a reference, so the caller's array must outlive the decoder. size_ is the whole file's
// size and may exceed the bytes held, so a check against it alone does not prove that a byte is in
// memory.
PdbDecoder::PdbDecoder(const QByteArray& xBytes, qint64 xFileSize, PdbProblem* xProblem)
    : bytes_(xBytes), p_(xBytes.constData()), size_(xFileSize), problem_(xProblem), t_(std::make_unique<PdbTable>()) {}

std::unique_ptr<PdbTable> PdbDecoder::Decode(const QByteArray& xBytes, PdbProblem* xProblem) {
    return Decode(xBytes, xBytes.size(), xProblem);
}

std::unique_ptr<PdbTable> PdbDecoder::Decode(const QByteArray& xStart, qint64 xFileSize, PdbProblem* xProblem) {
    PdbDecoder d(xStart, xFileSize, xProblem);
    // The order matters: ReadHeader sets appInfo_ and count_, CheckRecordList proves the offsets
    // that ReadRecordList subtracts, and ReadRecordList also reads the schema, whose fields
    // ReadRecords needs. The first step to fail ends the chain, so its report stands.
    if (!d.ReadHeader() || !d.CheckRecordList() || !d.ReadRecordList() || !d.ReadRecords())
        return nullptr;
    // Only a file whose bytes were all read decodes: anything longer breaks a rule.
    Q_ASSERT(xStart.size() == xFileSize);
    // The records hold offsets from the start of the file, so the table keeps the bytes they refer
    // to.
    d.t_->file = xStart;
    // t_ is a member, not a local variable, so it has to be moved out explicitly.
    return std::move(d.t_);
}

bool PdbDecoder::CheckStart(const QByteArray& xStart, qint64 xFileSize, PdbProblem* xProblem) {
    PdbDecoder d(xStart, xFileSize, xProblem);
    // These are the first two steps of Decode, so a bad start gives the same report; the partly
    // filled table is dropped with d.
    return d.ReadHeader() && d.CheckRecordList();
}

qint64 PdbDecoder::NeededBytes(const QByteArray& xStart, qint64 xFileSize) {
    const char* p = xStart.constData();
    const quint32 count = ReadU16(p + 76);
    // Without records the schema block runs to the end of the file, so bytes beyond the largest
    // valid block cannot change the verdict.
    if (count == 0)
        return qMin(xFileSize, qint64(ReadU32(p + 52)) + kMaxSchemaSize);
    const char* last = p + kHeaderSize + kEntrySize * (count - 1);
    // A deleted record has no length limit, so the last one may reach any distance and the whole
    // file is asked for.
    if (quint8(last[4]) & kAttrDelete)
        return xFileSize;
    // A last record at 1000 needs at most 1000 + 65535 = 66535 bytes. If the file goes on beyond
    // that, ReadRecords refuses the record by its length before touching its data. The sum is made
    // in 64 bits so that a large offset cannot wrap.
    return qMin(xFileSize, qint64(ReadU32(last)) + qint64(kMaxRecordSize));
}

qint64 PdbDecoder::HeadBytes(const QByteArray& xStart, qint64 xFileSize) {
    const char* p = xStart.constData();
    const quint32 appInfo = ReadU32(p + 52);
    const qint64 end = ReadU16(p + 76) == 0 ? xFileSize : qint64(ReadU32(p + kHeaderSize));
    // The result is a position in the file, not the block's length; only the comparison uses the
    // length.
    return end - qint64(appInfo) > kMaxSchemaSize ? -1 : end;
}

std::unique_ptr<PdbTable> PdbDecoder::DecodeHead(const QByteArray& xHead, qint64 xFileSize, PdbProblem* xProblem) {
    PdbDecoder d(xHead, xFileSize, xProblem);
    // Decode's chain without ReadRecords. The table's file member is not set here, so record
    // offsets cannot be looked up through it.
    if (!d.ReadHeader() || !d.CheckRecordList() || !d.ReadRecordList())
        return nullptr;
    return std::move(d.t_);
}

bool PdbDecoder::RecordDecodes(const PdbFields& xFields, const char* xData, quint32 xLength) {
    if (xLength > kMaxRecordSize)
        return false;
    quint32 at = 0;
    for (const PdbField& field : xFields) {
        // The value may use only what is left of the record, and a negative size means it is
        // invalid or cut short.
        const qint32 n = codec::CheckedValueSize(field.type, xData + at, xLength - at);
        if (n < 0)
            return false;
        at += quint32(n);
    }
    // A single String field holding "abc" takes 2 + 3 = 5 bytes, so a 6-byte record fails here.
    // With no fields at all, only an empty record passes.
    return at == xLength;
}

// The constant false lets a check report and give up in one return statement. A second call would
// overwrite the first report, so callers must return at once.
bool PdbDecoder::Fail(qint64 xOffset, const QString& xRule) {
    if (problem_) {
        problem_->offset = xOffset;
        problem_->rule = xRule;
    }
    return false;
}

bool PdbDecoder::ReadHeader() {
    const qint64 size = size_;
    // Has to come first: every read below takes header bytes without a check of its own.
    if (size < qint64(kHeaderSize))
        return Fail(size, QStringLiteral("the file ends after %1 bytes, inside the 78-byte header").arg(size));
    if (!std::memchr(p_, 0, kNameSize))
        return Fail(0, QStringLiteral("the 32-byte database name has no terminating NUL"));
    PdbHeader& h = t_->header;
    h.attributes = ReadU16(p_ + 32);
    if (h.attributes & kAttrResource)
        return Fail(32, QStringLiteral("the resource database attribute (0x0001) is set: not a table database"));
    appInfo_ = ReadU32(p_ + 52);
    count_ = ReadU16(p_ + 76);
    // With 8-byte entries, three records put the end of the list at 78 + 24 = 102; the schema
    // block may start there but no earlier.
    const qint64 listEnd = kHeaderSize + kEntrySize * count_;
    if (appInfo_ == 0)
        return Fail(52, QStringLiteral("appInfoID is 0: the file has no schema block"));
    if (appInfo_ < listEnd)
        return Fail(52, QStringLiteral("appInfoID %1 points inside the header or the record list, which ends at %2")
                            .arg(appInfo_)
                            .arg(listEnd));
    if (const quint32 next = ReadU32(p_ + 72); next != 0)
        return Fail(72, QStringLiteral("nextRecordListID is %1: chained record lists are not supported").arg(next));
    // Tested before appInfoID's upper bound. That offset is at or past listEnd by now, so a file
    // cut inside the list would otherwise be blamed on appInfoID.
    if (listEnd > size)
        return Fail(76, QStringLiteral("the record list of %1 entries ends at %2, past the end of the file (%3 bytes)")
                            .arg(count_)
                            .arg(listEnd)
                            .arg(size));
    if (appInfo_ > size)
        return Fail(52,
                    QStringLiteral("appInfoID %1 points past the end of the file (%2 bytes)").arg(appInfo_).arg(size));
    // Later steps cast size_ to quint32 and rely on this limit.
    if (size > kMaxFileSize)
        return Fail(
            kMaxFileSize,
            QStringLiteral("the file has %1 bytes, more than the %2 this program reads").arg(size).arg(kMaxFileSize));
    // The header is filled only after every check has passed. The name keeps all 32 bytes,
    // including whatever follows its NUL.
    h.name = bytes_.left(kNameSize);
    h.version = ReadU16(p_ + 34);
    h.creationDate = ReadU32(p_ + 36);
    h.modificationDate = ReadU32(p_ + 40);
    h.lastBackupDate = ReadU32(p_ + 44);
    h.modificationNumber = ReadU32(p_ + 48);
    h.type = bytes_.mid(60, 4);
    h.creator = bytes_.mid(64, 4);
    h.uniqueIdSeed = ReadU32(p_ + 68);
    return true;
}

bool PdbDecoder::CheckRecordList() {
    // Offsets: the first at or after the schema block, none decreasing, none past the end;
    // unique IDs nonzero and distinct.
    quint32 bad = count_;
    quint32 previous = 0;
    for (quint32 i = 0; i < count_; ++i) {
        const char* e = p_ + kHeaderSize + kEntrySize * i;
        const quint32 offset = ReadU32(e);
        // Only the first offset is compared with the schema block, since the non-decreasing order
        // carries that bound to the rest. Equal offsets are allowed and give an empty record, as
        // does an offset equal to the file size. The mask drops the attribute byte that shares the
        // word with the 24-bit ID.
        if ((i == 0 && offset < appInfo_) || offset < previous || offset > size_ || (ReadU32(e + 4) & 0xFFFFFF) == 0) {
            bad = i;
            break;
        }
        previous = offset;
    }
    // Only entries before the bad one are searched, so the earlier fault is reported: if record 3
    // repeats an ID and record 5 has a bad offset, record 3 is named.
    if (DuplicateIdFault(bad))
        return false;
    // EntryFault always returns false; here previous is still the offset of the entry before the
    // bad one.
    return bad == count_ || EntryFault(bad, previous);
}

bool PdbDecoder::ReadRecordList() {
    auto& records = t_->records;
    records.reserve(count_);
    for (quint32 i = 0; i < count_; ++i) {
        const char* e = p_ + kHeaderSize + kEntrySize * i;
        PdbRecord r;
        r.offset = ReadU32(e);
        r.attributes = quint8(e[4]);
        r.id = ReadU32(e + 4) & 0xFFFFFF;
        // A record ends where the next entry's data begins, even if that entry is marked deleted,
        // and the last one ends with the file. Offsets 200 and 260 in a 300-byte file give lengths
        // 60 and 40. CheckRecordList has ruled out decreasing offsets, so the subtraction cannot
        // wrap.
        r.length = (i + 1 < count_ ? ReadU32(e + kEntrySize) : quint32(size_)) - r.offset;
        (r.attributes & kAttrDelete ? t_->marked : records).push_back(r);
    }
    // The first entry in the file bounds the schema block, whether or not it is marked deleted.
    return ReadSchema(count_ > 0 ? ReadU32(p_ + kHeaderSize) : quint32(size_));
}

// Repeats the tests of CheckRecordList one at a time, in the same order, to find which rule the
// entry broke. Call it only for an entry that failed there, because the last return assumes a zero
// ID.
bool PdbDecoder::EntryFault(quint32 xIndex, quint32 xPrevious) {
    const qint64 at = kHeaderSize + kEntrySize * xIndex;
    const char* e = p_ + at;
    const qint64 offset = ReadU32(e);
    const qint64 number = xIndex + 1;
    if (xIndex == 0 && offset < appInfo_)
        return Fail(
            at,
            QStringLiteral("record 1's data offset %1 lies before the schema block at %2").arg(offset).arg(appInfo_));
    // For the first entry xPrevious is 0, so this cannot hold and the message never names a record
    // 0.
    if (offset < xPrevious)
        return Fail(at,
                    QStringLiteral("record %1's data offset %2 is before record %3's (%4): offsets must not decrease")
                        .arg(number)
                        .arg(offset)
                        .arg(number - 1)
                        .arg(xPrevious));
    if (offset > size_)
        return Fail(at, QStringLiteral("record %1's data offset %2 lies past the end of the file (%3 bytes)")
                            .arg(number)
                            .arg(offset)
                            .arg(size_));
    // The ID's three bytes start at 5, after the four-byte offset and the attribute byte.
    return Fail(at + 5, QStringLiteral("record %1 has the unique ID 0 (IDs run from 1 to 16777215)").arg(number));
}

// The first entry before xBefore whose unique ID an earlier entry has, with that earlier one.
bool PdbDecoder::DuplicateIdFault(quint32 xBefore) {
    auto idAt = [this](quint32 xIndex) { return ReadU32(p_ + kHeaderSize + kEntrySize * xIndex + 4) & kMaxUniqueId; };
    quint32 maxId = 0;
    for (quint32 i = 0; i < xBefore; ++i)
        maxId = qMax(maxId, idAt(i));
    quint32 second = xBefore;
    // Compares the bit array's size in bytes with 64 times the list's size plus 4096. For 100
    // entries the bound is 55,296 bytes: a highest ID of 100,000 needs 12,500 and takes the bit
    // array, while 1,000,000 needs 125,000 and is sorted instead.
    if (maxId / 8 <= 64 * kEntrySize * xBefore + 4096) {
        // IDs small beside the list: one bit per ID, in file order.
        std::vector<quint64> seen(maxId / 64 + 1);
        for (quint32 i = 0; i < xBefore && second == xBefore; ++i) {
            const quint32 id = idAt(i);
            // ID 130 is bit 2 of word 2.
            quint64& word = seen[id / 64];
            if (word & (quint64(1) << (id % 64)))
                second = i;
            word |= quint64(1) << (id % 64);
        }
    } else {
        // Sorted by ID and then by position, each run of one ID names its first two holders.
        std::vector<quint64> keys(xBefore);
        // The index fits in the low 16 bits because the record count is itself a 16-bit number. ID
        // 5 at index 3 becomes 5 * 65536 + 3 = 327683.
        for (quint32 i = 0; i < xBefore; ++i)
            keys[i] = quint64(idAt(i)) << 16 | i;
        std::sort(keys.begin(), keys.end());
        for (size_t k = 1; k < keys.size(); ++k) {
            // Only the second holder in a run counts, and the smallest of these over all runs is
            // the answer. If ID 9 is at indexes 0 and 4 and ID 20 at 1 and 2, the seconds are 4
            // and 2, so 2 is chosen, just as the bit array would find it.
            if (keys[k] >> 16 == keys[k - 1] >> 16 && (k < 2 || keys[k - 2] >> 16 != keys[k] >> 16))
                second = qMin(second, quint32(keys[k] & 0xFFFF));
        }
    }
    if (second == xBefore)
        return false;
    const quint32 id = idAt(second);
    quint32 first = 0;
    // Needs no bound: an earlier holder of this ID is known to exist.
    while (idAt(first) != id)
        ++first;
    // Fail returns false, so the negation makes true mean that a duplicate was found and reported.
    return !Fail(kHeaderSize + kEntrySize * second + 5, QStringLiteral("record %1's unique ID %2 is also record %3's")
                                                            .arg(qint64(second) + 1)
                                                            .arg(id)
                                                            .arg(qint64(first) + 1));
}

bool PdbDecoder::ReadSchema(quint32 xEnd) {
    const qint64 start = appInfo_;
    const qint64 end = xEnd;
    // Guards the reads of the signature, version and field count below.
    if (end - start < qint64(kSchemaHeadSize))
        return Fail(start, QStringLiteral("the schema block at %1 has %2 bytes, fewer than its 8-byte head")
                               .arg(start)
                               .arg(end - start));
    if (std::memcmp(p_ + start, "QMTB", 4) != 0)
        return Fail(start, QStringLiteral("the schema block does not start with QMTB"));
    if (ReadU16(p_ + start + 4) != kSchemaVersion)
        return Fail(start + 4,
                    QStringLiteral("schema version %1; only version 1 is known").arg(ReadU16(p_ + start + 4)));
    const int count = ReadU16(p_ + start + 6);
    if (count > int(kMaxFields))
        return Fail(start + 6, QStringLiteral("%1 fields, more than 255").arg(count));
    t_->fields.reserve(size_t(count));
    quint32 at = appInfo_ + kSchemaHeadSize;
    for (int f = 1; f <= count; ++f) {
        // Each call moves at past one descriptor, and that position is where the next one starts.
        if (!ReadFieldDescriptor(f, at, xEnd))
            return false;
    }
    if (at != xEnd)
        return Fail(at, QStringLiteral("%1 bytes follow the last field descriptor; the schema block ends at %2")
                            .arg(end - at)
                            .arg(end));
    return true;
}

bool PdbDecoder::ReadFieldDescriptor(int f, quint32& xAt, quint32 xEnd) {
    const qint64 at = xAt;
    const qint64 end = xEnd;
    if (end - at < 2)
        return Fail(
            at, QStringLiteral("field %1's descriptor runs past the end of the schema block at %2").arg(f).arg(end));
    const quint8 type = quint8(p_[at]);
    const qsizetype length = quint8(p_[at + 1]);
    if (!IsKnownType(type))
        return Fail(at, QStringLiteral("field %1 has the type code %2, not one of 1 to 8").arg(f).arg(type));
    if (length == 0)
        return Fail(at + 1, QStringLiteral("field %1 has an empty name").arg(f));
    // The length byte is checked against the block before any byte of the name is read.
    if (end - (at + 2) < length)
        return Fail(at + 1, QStringLiteral("field %1's name of %2 bytes runs past the end of the schema block at %3")
                                .arg(f)
                                .arg(length)
                                .arg(end));
    const char* raw = p_ + at + 2;
    // The length of the valid prefix also gives the exact offset of the first bad byte.
    const qsizetype valid = ValidUtf8Prefix(raw, length);
    if (valid < length)
        return Fail(at + 2 + valid, QStringLiteral("field %1's name is not valid UTF-8").arg(f));
    const qsizetype control = ControlCharacterAt(raw, length);
    if (control >= 0)
        return Fail(at + 2 + control, QStringLiteral("field %1's name holds a control character").arg(f));
    const QString name = TextFromUtf8(raw, length);
    // This index counts UTF-16 units, while the report needs a byte offset, so the part before the
    // comma is turned back into UTF-8. In "é,x" the comma has index 1 but lies 2 bytes into the
    // name.
    const qsizetype comma = name.indexOf(QLatin1Char(','));
    if (comma >= 0)
        return Fail(at + 2 + QStringView(name).left(comma).toUtf8().size(),
                    QStringLiteral("field %1's name %2 holds a comma").arg(f).arg(Quoted(name)));
    for (size_t other = 0; other < t_->fields.size(); ++other) {
        // The comparison is exact, so "Name" and "name" may both be fields.
        if (t_->fields[other].name == name)
            return Fail(
                at + 2,
                QStringLiteral("field %1's name %2 is also field %3's").arg(f).arg(Quoted(name)).arg(int(other) + 1));
    }
    // Reached only when every check has passed, so a refused descriptor neither adds a field nor
    // moves xAt. The name "Name" moves it by 2 + 4 = 6.
    t_->fields.push_back({name, type});
    xAt += 2 + quint32(length);
    return true;
}

bool PdbDecoder::ReadRecords() {
    const auto& fields = t_->fields;
    // The index runs over the file's entries, deleted ones included, so record numbers in reports
    // are positions in that list and not in the table's records.
    for (quint32 i = 0; i < count_; ++i) {
        const char* e = p_ + kHeaderSize + kEntrySize * i;
        if (quint8(e[4]) & kAttrDelete)
            continue; // outside the table: its data need not decode
        const quint32 begin = ReadU32(e);
        const quint32 end = i + 1 < count_ ? ReadU32(e + kEntrySize) : quint32(size_);
        const quint32 length = end - begin;
        // RecordDecodes refuses such a length too, but ExplainRecord might then find no faulty
        // value to name. Testing it here gives the right reason.
        if (length > kMaxRecordSize)
            return Fail(begin,
                        QStringLiteral("record %1's data is %2 bytes long, more than 65535").arg(i + 1).arg(length));
        if (!RecordDecodes(fields, p_ + begin, length))
            return ExplainRecord(i + 1, begin, end);
    }
    return true;
}

// Walks a record that does not decode, field by field, to the value that breaks a rule.
bool PdbDecoder::ExplainRecord(quint32 xNumber, quint32 xBegin, quint32 xEnd) {
    quint32 at = xBegin;
    for (const PdbField& field : t_->fields) {
        const QString where = QStringLiteral("record %1, field %2").arg(xNumber).arg(Quoted(field.name));
        // False means that ExplainValue has already filled in the report.
        if (!ExplainValue(where, field.type, at, xEnd))
            return false;
    }
    // If every value is valid, leftover bytes are the one remaining reason for the record to fail.
    return Fail(at, QStringLiteral("record %1's data has %2 bytes after its last field").arg(xNumber).arg(xEnd - at));
}

bool PdbDecoder::ExplainValue(const QString& xWhere, quint8 xType, quint32& xAt, quint32 xEnd) {
    const qint64 end = xEnd;
    qint64 at = xAt;
    // Values other than texts have a fixed size; a text's size is read from its two-byte length
    // below.
    qint64 need = xType == ftString ? 0 : codec::DefaultValueSize(xType);
    if (xType == ftString) {
        if (end - at < 2)
            return Fail(at, QStringLiteral("%1: the record's data ends inside the text's length").arg(xWhere));
        need = ReadU16(p_ + at);
        at += 2;
    }
    // A text of length 10 with 6 bytes left is reported as 4 bytes short, at the start of its
    // characters.
    if (end - at < need)
        return Fail(at, QStringLiteral("%1: the record's data ends %2 bytes short of the value")
                            .arg(xWhere)
                            .arg(need - (end - at)));
    const char* v = p_ + at;
    switch (xType) {
    case ftString: {
        const qsizetype valid = ValidUtf8Prefix(v, need);
        if (valid < need)
            return Fail(at + valid, QStringLiteral("%1: the text is not valid UTF-8").arg(xWhere));
        const qsizetype control = ControlCharacterAt(v, need);
        if (control >= 0)
            return Fail(at + control, QStringLiteral("%1: the text holds a control character (0x%2)")
                                          .arg(xWhere)
                                          .arg(quint8(v[control]), 2, 16, QLatin1Char('0')));
        break;
    }
    case ftDate: {
        const double d = codec::ReadDouble(v);
        // Negated so that a NaN is refused as well.
        if (!(d >= kMinDate && d <= kMaxDate))
            return Fail(at, QStringLiteral("%1: the date %2 lies outside 0100-01-01 to 9999-12-31 23:59:59")
                                .arg(xWhere)
                                .arg(d, 0, 'g', 17));
        break;
    }
    case ftBoolean:
        if (quint8(v[0]) > 1)
            return Fail(at, QStringLiteral("%1: the boolean byte is %2, not 0 or 1").arg(xWhere).arg(quint8(v[0])));
        break;
    case ftSingle:
        if (!std::isfinite(codec::ReadSingle(v)))
            return Fail(at, QStringLiteral("%1: the Single value is not finite").arg(xWhere));
        break;
    case ftDouble:
        if (!std::isfinite(codec::ReadDouble(v)))
            return Fail(at, QStringLiteral("%1: the Double value is not finite").arg(xWhere));
        break;
    // Byte, Int and Long have no invalid bit patterns, so having enough bytes is all they need.
    default:
        break;
    }
    // Moves past the value only once it is valid; on a fault xAt stays at the start of the value.
    xAt = quint32(at + need);
    return true;
}

} // namespace pdb
