// Checks a table database file rule by rule in file order: header, record list, schema
// block, record data. Every size and offset is checked against the file before use.
#include "PdbFileReader.h"

#include <QHash>
#include <QSet>
#include <QtEndian>

#include <cmath>
#include <cstring>

namespace pdbtool {

namespace {

// Parses a whole database held in memory and keeps only positions into it. Read runs the stages in
// a fixed order because each needs the one before: the header gives the record count and schema
// offset, the record list gives the spans, the first span ends the schema, and the schema's
// fields_ steer the walk through each record. The first failing stage stores its offset and
// message through Fail and ends the run. RecordData and RecordValues then work from bytes_ and
// live_ without checking again, so they are for use after Read has returned true.
constexpr qsizetype kHeaderSize = 78;
constexpr qsizetype kEntrySize = 8;
constexpr double kMinDate = -657434.0;
// The fraction is the last second of the day: 0.99999 * 86400 is about 86399.1 seconds, or
// 23:59:59.
constexpr double kMaxDate = 2958465.99999;

quint16 U16(const char* xAt) { return qFromBigEndian<quint16>(xAt); }
quint32 U32(const char* xAt) { return qFromBigEndian<quint32>(xAt); }

double F64(const char* xAt) {
    // The swapped bits are copied into the double with memcpy, as reading them through a cast
    // pointer would break the aliasing rules.
    const quint64 bits = qFromBigEndian<quint64>(xAt);
    double value;
    std::memcpy(&value, &bits, 8);
    return value;
}

float F32(const char* xAt) {
    const quint32 bits = U32(xAt);
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

// Size of a field's fixed encoding; 0 for String, whose size is in its data.
qsizetype FixedSize(quint8 xType) {
    switch (xType) {
    case ftDate: case ftDouble: return 8;
    case ftByte: case ftBoolean: return 1;
    case ftInt: return 2;
    case ftLong: case ftSingle: return 4;
    default: return 0;
    }
}

// Offset of the first control character in valid UTF-8 text, or -1.
qsizetype ControlCharacterAt(const char* xData, qsizetype xSize) {
    for (qsizetype i = 0; i < xSize; ++i) {
        const auto c = static_cast<unsigned char>(xData[i]);
        // Looking at single bytes is enough once the text is known to be UTF-8: every byte of a
        // multi-byte character is 0x80 or higher, so none can match. Tabs and line breaks count as
        // control characters too.
        if (c < 0x20 || c == 0x7F)
            return i;
    }
    return -1;
}

QString Quoted(const QString& xName) { return QLatin1Char('"') + xName + QLatin1Char('"'); }

} // namespace

// Returns false in every case, so a check can record its problem and leave its method in one
// statement.
bool PdbFileReader::Fail(qint64 xOffset, const QString& xRule) {
    problemOffset_ = xOffset;
    problem_ = xRule;
    return false;
}

// Clears the results of an earlier call first, so one object can read several files. After a false
// return the header, fields and records read up to the problem are still there and must not be
// taken for a complete table.
bool PdbFileReader::Read(const QByteArray& xBytes) {
    bytes_ = xBytes;
    header_ = PdbHeader{};
    fields_.clear();
    live_.clear();
    deleted_ = 0;
    problem_.clear();
    problemOffset_ = -1;

    QList<Span> spans;
    QList<quint8> attributes;
    if (!ReadHeader() || !ReadRecordList(spans, attributes))
        return false;
    // The schema block has no length of its own: it runs to the first record's data, or to the end
    // of the file when there are no records. Deleted records count here as well, since their data
    // also lies behind the schema.
    const qsizetype schemaEnd = spans.isEmpty() ? bytes_.size() : spans.first().begin;
    if (!ReadSchema(schemaEnd))
        return false;
    for (qsizetype i = 0; i < spans.size(); ++i) {
        // A record with the delete bit set is counted but its data is not checked against the
        // schema. Its list entry has already passed the offset and ID checks.
        if (attributes[i] & 0x80) {
            ++deleted_;
            continue;
        }
        // Messages number records from 1 by their place in the file, while live_ skips deleted
        // ones. With record 2 of 3 deleted, record 3 is at index 1 of live_.
        if (!ReadRecord(i + 1, spans[i]))
            return false;
        live_.append(spans[i]);
    }
    return true;
}

bool PdbFileReader::ReadHeader() {
    const qsizetype size = bytes_.size();
    if (size < kHeaderSize)
        return Fail(size, QStringLiteral("the file ends after %1 bytes, inside the 78-byte header").arg(size));
    const char* h = bytes_.constData();
    // The search stops at 32 bytes, so the name is at most 31 bytes long, and whatever follows its
    // first NUL is ignored.
    const void* nul = std::memchr(h, 0, 32);
    if (!nul)
        return Fail(0, QStringLiteral("the 32-byte database name has no terminating NUL"));
    header_.name = QByteArray(h, static_cast<const char*>(nul) - h);
    header_.attributes = U16(h + 32);
    header_.version = U16(h + 34);
    header_.creationDate = U32(h + 36);
    header_.modificationDate = U32(h + 40);
    header_.lastBackupDate = U32(h + 44);
    header_.modificationNumber = U32(h + 48);
    header_.appInfoID = U32(h + 52);
    header_.uniqueIDSeed = U32(h + 68);
    header_.numRecords = U16(h + 76);
    if (header_.attributes & 0x0001)
        return Fail(32, QStringLiteral("the resource database attribute (0x0001) is set: not a table database"));
    const quint32 appInfo = header_.appInfoID;
    // With 3 records the list ends at 78 + 8 * 3 = 102, the lowest offset the schema block may
    // have.
    const qsizetype listEnd = kHeaderSize + kEntrySize * header_.numRecords;
    if (appInfo == 0)
        return Fail(52, QStringLiteral("appInfoID is 0: the file has no schema block"));
    if (appInfo < listEnd)
        return Fail(52, QStringLiteral("appInfoID %1 points inside the header or the record list, which ends at %2")
                            .arg(appInfo).arg(listEnd));
    if (U32(h + 72) != 0)
        return Fail(72, QStringLiteral("nextRecordListID is %1: chained record lists are not supported").arg(U32(h + 72)));
    if (listEnd > size)
        return Fail(76, QStringLiteral("the record list of %1 entries ends at %2, past the end of the file (%3 bytes)")
                            .arg(header_.numRecords).arg(listEnd).arg(size));
    // An offset equal to the file size passes here, but ReadSchema then finds 0 bytes where it
    // needs 8 and refuses the file.
    if (appInfo > size)
        return Fail(52, QStringLiteral("appInfoID %1 points past the end of the file (%2 bytes)").arg(appInfo).arg(size));
    return true;
}

// Turns the list into one span and one attribute byte per record, at matching indexes. Entries
// hold only a start, so each record ends where the next begins. Offsets 120, 150 and 150 in a file
// of 200 bytes give 120-150, an empty 150-150, and 150-200.
bool PdbFileReader::ReadRecordList(QList<Span>& xSpans, QList<quint8>& xAttributes) {
    const qsizetype size = bytes_.size();
    const qsizetype count = header_.numRecords;
    QHash<quint32, qsizetype> ids;
    ids.reserve(count);
    xSpans.reserve(count);
    xAttributes.reserve(count);
    qsizetype previous = 0;
    for (qsizetype i = 0; i < count; ++i) {
        const qsizetype at = kHeaderSize + kEntrySize * i;
        const char* e = bytes_.constData() + at;
        const qsizetype offset = U32(e);
        // The entry's second word holds the attribute byte on top and the 24-bit ID below:
        // 0x40000001 is attribute 0x40 and ID 1. This is why problems with the ID are reported at
        // byte 5 of the entry.
        const quint32 id = U32(e + 4) & 0xFFFFFF;
        const qsizetype number = i + 1;
        // Testing the first record is enough to keep all data behind the start of the schema
        // block, because later offsets may not decrease.
        if (i == 0 && offset < header_.appInfoID)
            return Fail(at, QStringLiteral("record 1's data offset %1 lies before the schema block at %2")
                                .arg(offset).arg(header_.appInfoID));
        if (offset < previous)
            return Fail(at, QStringLiteral("record %1's data offset %2 is before record %3's (%4): offsets must not decrease")
                                .arg(number).arg(offset).arg(number - 1).arg(previous));
        if (offset > size)
            return Fail(at, QStringLiteral("record %1's data offset %2 lies past the end of the file (%3 bytes)")
                                .arg(number).arg(offset).arg(size));
        if (id == 0)
            return Fail(at + 5, QStringLiteral("record %1 has the unique ID 0 (IDs run from 1 to 16777215)").arg(number));
        const auto seen = ids.constFind(id);
        if (seen != ids.constEnd())
            return Fail(at + 5, QStringLiteral("record %1's unique ID %2 is also record %3's").arg(number).arg(id).arg(*seen));
        ids.insert(id, number);
        if (i > 0)
            xSpans.last().end = offset;
        // The end of the file is a provisional end. The next entry, if there is one, replaces it
        // with its own offset.
        xSpans.append({offset, size});
        xAttributes.append(quint8(e[4]));
        previous = offset;
    }
    return true;
}

bool PdbFileReader::ReadSchema(qsizetype xEnd) {
    const qsizetype start = header_.appInfoID;
    const char* b = bytes_.constData();
    // The difference cannot be negative: the header and list checks have already put both possible
    // values of xEnd at or after the start.
    if (xEnd - start < 8)
        return Fail(start, QStringLiteral("the schema block at %1 has %2 bytes, fewer than its 8-byte head")
                               .arg(start).arg(xEnd - start));
    if (std::memcmp(b + start, "QMTB", 4) != 0)
        return Fail(start, QStringLiteral("the schema block does not start with QMTB"));
    if (U16(b + start + 4) != 1)
        return Fail(start + 4, QStringLiteral("schema version %1; only version 1 is known").arg(U16(b + start + 4)));
    const int count = U16(b + start + 6);
    if (count > kMaxFields)
        return Fail(start + 6, QStringLiteral("%1 fields, more than 255").arg(count));
    QHash<QString, int> names;
    qsizetype at = start + 8;
    for (int f = 1; f <= count; ++f) {
        if (xEnd - at < 2)
            return Fail(at, QStringLiteral("field %1's descriptor runs past the end of the schema block at %2").arg(f).arg(xEnd));
        const quint8 type = quint8(b[at]);
        const qsizetype length = quint8(b[at + 1]);
        if (!IsFieldType(type))
            return Fail(at, QStringLiteral("field %1 has the type code %2, not one of 1 to 8").arg(f).arg(type));
        if (length == 0)
            return Fail(at + 1, QStringLiteral("field %1 has an empty name").arg(f));
        // Compares the length with the bytes left, so b is read only inside the block. The two
        // bytes of type and length were secured by the check above.
        if (xEnd - (at + 2) < length)
            return Fail(at + 1, QStringLiteral("field %1's name of %2 bytes runs past the end of the schema block at %3")
                                    .arg(f).arg(length).arg(xEnd));
        const char* raw = b + at + 2;
        const qsizetype valid = ValidUtf8Prefix(raw, length);
        if (valid < length)
            return Fail(at + 2 + valid, QStringLiteral("field %1's name is not valid UTF-8").arg(f));
        const qsizetype control = ControlCharacterAt(raw, length);
        if (control >= 0)
            return Fail(at + 2 + control, QStringLiteral("field %1's name holds a control character").arg(f));
        const QString name = QString::fromUtf8(raw, length);
        const qsizetype comma = name.indexOf(QLatin1Char(','));
        // The comma's index counts UTF-16 units, while the reported offset counts bytes, so the
        // text before it is converted back. In a name starting "é," the index is 1 but the comma
        // is 2 bytes in.
        if (comma >= 0)
            return Fail(at + 2 + QStringView(name).left(comma).toUtf8().size(),
                        QStringLiteral("field %1's name %2 holds a comma").arg(f).arg(Quoted(name)));
        // Names are compared exactly, so two that differ only in case are different fields.
        const auto other = names.constFind(name);
        if (other != names.constEnd())
            return Fail(at + 2, QStringLiteral("field %1's name %2 is also field %3's").arg(f).arg(Quoted(name)).arg(*other));
        names.insert(name, f);
        fields_.append({name, type});
        at += 2 + length;
    }
    // The descriptors must fill the block exactly. The checks in the loop keep at from passing
    // xEnd, so a difference here means leftover bytes.
    if (at != xEnd)
        return Fail(at, QStringLiteral("%1 bytes follow the last field descriptor; the schema block ends at %2")
                            .arg(xEnd - at).arg(xEnd));
    return true;
}

// Walks the data with at, one field at a time in schema order. No field carries a marker of its
// own, so a wrong size for one would shift all that follow.
bool PdbFileReader::ReadRecord(qsizetype xNumber, const Span& xSpan) {
    const char* b = bytes_.constData();
    const qsizetype size = xSpan.end - xSpan.begin;
    if (size > kMaxRecordBytes)
        return Fail(xSpan.begin, QStringLiteral("record %1's data is %2 bytes long, more than 65535").arg(xNumber).arg(size));
    qsizetype at = xSpan.begin;
    for (const FieldDef& field : fields_) {
        const QString where = QStringLiteral("record %1, field %2").arg(xNumber).arg(Quoted(field.name));
        qsizetype need = FixedSize(field.type);
        if (field.type == ftString) {
            if (xSpan.end - at < 2)
                return Fail(at, QStringLiteral("%1: the record's data ends inside the text's length").arg(where));
            // A string's size comes from its 2-byte prefix, which is stepped over here so that the
            // check below covers only the text. "abc" takes 5 bytes: 00 03 and the three letters.
            need = U16(b + at);
            at += 2;
        }
        if (xSpan.end - at < need)
            return Fail(at, QStringLiteral("%1: the record's data ends %2 bytes short of the value")
                                .arg(where).arg(need - (xSpan.end - at)));
        const char* v = b + at;
        switch (field.type) {
        case ftString: {
            const qsizetype valid = ValidUtf8Prefix(v, need);
            if (valid < need)
                return Fail(at + valid, QStringLiteral("%1: the text is not valid UTF-8").arg(where));
            const qsizetype control = ControlCharacterAt(v, need);
            if (control >= 0)
                return Fail(at + control, QStringLiteral("%1: the text holds a control character (0x%2)")
                                              .arg(where).arg(quint8(v[control]), 2, 16, QLatin1Char('0')));
            break;
        }
        case ftDate: {
            const double d = F64(v);
            // Written as a negated range so that NaN, which fails both comparisons, is refused as
            // well.
            if (!(d >= kMinDate && d <= kMaxDate))
                return Fail(at, QStringLiteral("%1: the date %2 lies outside 0100-01-01 to 9999-12-31 23:59:59")
                                    .arg(where).arg(d, 0, 'g', 17));
            break;
        }
        case ftBoolean:
            if (quint8(v[0]) > 1)
                return Fail(at, QStringLiteral("%1: the boolean byte is %2, not 0 or 1").arg(where).arg(quint8(v[0])));
            break;
        case ftSingle:
            if (!std::isfinite(F32(v)))
                return Fail(at, QStringLiteral("%1: the Single value is not finite").arg(where));
            break;
        case ftDouble:
            if (!std::isfinite(F64(v)))
                return Fail(at, QStringLiteral("%1: the Double value is not finite").arg(where));
            break;
        // Byte, Int and Long have no check because every bit pattern is a valid value.
        default:
            break;
        }
        at += need;
    }
    if (at != xSpan.end)
        return Fail(at, QStringLiteral("record %1's data has %2 bytes after its last field").arg(xNumber).arg(xSpan.end - at));
    return true;
}

// The index counts live records from 0, not places in the file. The result is a copy of the bytes.
QByteArray PdbFileReader::RecordData(qsizetype xIndex) const {
    const Span& s = live_.at(xIndex);
    return bytes_.mid(s.begin, s.end - s.begin);
}

QStringList PdbFileReader::RecordValues(qsizetype xIndex) const {
    QStringList values;
    const char* b = bytes_.constData();
    qsizetype at = live_.at(xIndex).begin;
    for (const FieldDef& field : fields_) {
        const char* v = b + at;
        switch (field.type) {
        case ftString: {
            const qsizetype n = U16(v);
            // The size prefix is still at v here, so the text starts 2 bytes on.
            values << QString::fromUtf8(v + 2, n);
            at += 2 + n;
            // Goes to the next field directly, since at has already moved past the prefix and
            // text.
            continue;
        }
        // 17 significant digits are enough to get the same double back from the text; the 9 used
        // for Single do the same for a float.
        case ftDate: case ftDouble: values << QString::number(F64(v), 'g', 17); break;
        case ftByte: values << QString::number(quint8(v[0])); break;
        case ftBoolean: values << (v[0] ? QStringLiteral("True") : QStringLiteral("False")); break;
        // The cast restores the sign: the bytes FF FE are 65534 unsigned and become -2.
        case ftInt: values << QString::number(qint16(U16(v))); break;
        case ftLong: values << QString::number(qint32(U32(v))); break;
        case ftSingle: values << QString::number(double(F32(v)), 'g', 9); break;
        default: break;
        }
        at += FixedSize(field.type);
    }
    return values;
}

} // namespace pdbtool
