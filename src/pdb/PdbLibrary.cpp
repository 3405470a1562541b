// The PDB library: handles over decoded tables, the current and pending record, sorting,
// and the checked write at close.
#include "pdb/PdbLibrary.h"

#include "pdb/PdbTable.h"
#include "pdb/os/PdbOs.h"

#include <QCollator>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <unordered_map>
#include <variant>

namespace pdb {

namespace {

constexpr qint32 kSelFlags = dbSelTypeName | dbSelName;
constexpr int kLockTimeoutMs = 3000;
// Seconds from 1904-01-01 to 1970-01-01, both UTC.
constexpr qint64 kEpoch1904 = 2082844800;

const QString& TypeName(quint8 xType)
{
    static const QString names[] = {QString(),
                                    QStringLiteral("String"),
                                    QStringLiteral("Date"),
                                    QStringLiteral("Byte"),
                                    QStringLiteral("Boolean"),
                                    QStringLiteral("Int"),
                                    QStringLiteral("Long"),
                                    QStringLiteral("Single"),
                                    QStringLiteral("Double")};
    return names[IsKnownType(xType) ? xType : 0];
}

qint32 KindOf(quint8 xType)
{
    switch (xType) {
    case ftString: return vtString;
    case ftDate: return vtDate;
    case ftByte: return vtByte;
    case ftBoolean: return vtBoolean;
    case ftInt: return vtInt;
    case ftLong: return vtLong;
    case ftSingle: return vtSingle;
    case ftDouble: return vtDouble;
    default: return vtEmpty;
    }
}

// Size of a value already known to be valid (the record was checked at open or at set).
quint32 ValueSize(quint8 xType, const char* p)
{
    switch (xType) {
    case ftString: return 2u + qFromBigEndian<quint16>(p);
    case ftByte:
    case ftBoolean: return 1;
    case ftInt: return 2;
    case ftLong:
    case ftSingle: return 4;
    default: return 8;
    }
}

QByteArray DefaultValue(quint8 xType)
{
    // Every default encodes as zero bytes: empty text, 0, false, 0.0.
    return QByteArray(qsizetype(ValueSize(xType, "\0\0")), '\0');
}

template<typename T>
QByteArray BigEndian(T x)
{
    QByteArray b(sizeof(T), Qt::Uninitialized);
    qToBigEndian(x, b.data());
    return b;
}

// Encodes a value for a field of that type; the status tells why it cannot be stored.
qint32 EncodeValue(quint8 xType, const Variant& xValue, QByteArray& xOut)
{
    if (xValue.Kind() != KindOf(xType))
        return dbErrBadKind;
    switch (xType) {
    case ftString: {
        if (!QStringView(xValue.s).isValidUtf16())
            return dbErrBadValue;
        for (QChar c : xValue.s)
            if (c.unicode() < 0x20 || c.unicode() == 0x7F)
                return dbErrBadValue;
        const QByteArray u = xValue.s.toUtf8();
        if (u.size() > qsizetype(kMaxRecordSize) - 2)
            return dbErrRecordTooLong;
        xOut = BigEndian(quint16(u.size())) + u;
        return dbOK;
    }
    case ftDate:
        if (!std::isfinite(xValue.d) || xValue.d < kMinDate || xValue.d > kMaxDate)
            return dbErrBadValue;
        xOut = BigEndian(xValue.d);
        return dbOK;
    case ftByte:
        if (xValue.i < 0 || xValue.i > 255)
            return dbErrBadValue;
        xOut = QByteArray(1, char(xValue.i));
        return dbOK;
    case ftBoolean:
        if (xValue.i != 0 && xValue.i != -1 && xValue.i != 1)
            return dbErrBadValue;
        xOut = QByteArray(1, xValue.i ? '\1' : '\0');
        return dbOK;
    case ftInt:
        if (xValue.i < -32768 || xValue.i > 32767)
            return dbErrBadValue;
        xOut = BigEndian(qint16(xValue.i));
        return dbOK;
    case ftLong:
        if (xValue.i < std::numeric_limits<qint32>::min() || xValue.i > std::numeric_limits<qint32>::max())
            return dbErrBadValue;
        xOut = BigEndian(qint32(xValue.i));
        return dbOK;
    case ftSingle:
        if (!std::isfinite(xValue.f))
            return dbErrBadValue;
        xOut = BigEndian(xValue.f);
        return dbOK;
    case ftDouble:
        if (!std::isfinite(xValue.d))
            return dbErrBadValue;
        xOut = BigEndian(xValue.d);
        return dbOK;
    }
    return dbErrBadKind;
}

void DecodeValue(quint8 xType, const char* p, Variant& xValue)
{
    switch (xType) {
    case ftString: xValue.s = QString::fromUtf8(p + 2, qFromBigEndian<quint16>(p)); break;
    case ftDate:
    case ftDouble: xValue.d = qFromBigEndian<double>(p); break;
    case ftByte: xValue.i = quint8(p[0]); break;
    case ftBoolean: xValue.i = p[0] ? -1 : 0; break;
    case ftInt: xValue.i = qFromBigEndian<qint16>(p); break;
    case ftLong: xValue.i = qFromBigEndian<qint32>(p); break;
    case ftSingle: xValue.f = qFromBigEndian<float>(p); break;
    }
}

QByteArray ReadHeader(const QString& xPath)
{
    QFile f(xPath);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.read(kHeaderSize);
}

} // namespace

// One open handle: the table as read, where the handle stands, and what it changed.
struct PdbHandle {
    enum class Pending { None, Add, Edit };

    QString path;
    std::unique_ptr<PdbTable> t;
    os::FileStamp stamp;  // the file as read, to notice a change by someone else
    QByteArray header;    // its first 78 bytes

    qint64 current = -1;  // index into t->records, -1 in the end-of-records state
    quint32 removedCount = 0;  // entries of t->records flagged removed, dropped by Compact()
    Pending pending = Pending::None;
    std::vector<QByteArray> pendingValues;  // encoded, one per field
    quint32 pendingLength = 0;
    bool writeChecked = false;  // the first change passed the writability check
    bool changed = false;

    // Open-addressing index from unique ID to record index; idSlots may point at removed
    // entries, which a lookup treats as absent.
    std::vector<qint32> idSlots;
    int slotBits = 0;

    // Field offsets of the record at offsetsOf, so reading a record's fields walks it once.
    qint64 offsetsOf = -1;
    std::vector<quint32> offsets;

    quint32 LiveCount() const { return quint32(t->records.size()) - removedCount; }

    // A removed entry's offset holds the index to look at next, so runs of removed entries
    // are crossed in a jump (shortened on the way, as in union-find), whatever the order of deletes.
    qint64 NextLive(qint64 xFrom)
    {
        auto& recs = t->records;
        const size_t size = recs.size();
        size_t i = size_t(xFrom);
        while (i < size && (recs[i].flags & PdbRecord::kRemoved))
            i = recs[i].offset;
        for (size_t j = size_t(xFrom); j < i && (recs[j].flags & PdbRecord::kRemoved);) {
            const size_t next = recs[j].offset;
            recs[j].offset = quint32(i);
            j = next;
        }
        return i < size ? qint64(i) : -1;
    }

    void Remove(qint64 xIndex)
    {
        PdbRecord& r = t->records[size_t(xIndex)];
        r.flags |= PdbRecord::kRemoved;
        r.offset = quint32(xIndex + 1);
        ++removedCount;
    }

    size_t Slot(quint32 xId) const { return size_t((xId * 0x9E3779B1u) >> (32 - slotBits)); }

    void PutInIndex(qint32 xIndex)
    {
        const size_t mask = idSlots.size() - 1;
        const quint32 id = t->records[size_t(xIndex)].id;
        size_t s = Slot(id);
        while (idSlots[s] >= 0 && t->records[size_t(idSlots[s])].id != id)
            s = (s + 1) & mask;
        idSlots[s] = xIndex;
    }

    void BuildIndex()
    {
        slotBits = 4;
        while ((size_t(1) << slotBits) < 2 * t->records.size() + 2)
            ++slotBits;
        idSlots.assign(size_t(1) << slotBits, -1);
        for (size_t i = 0; i < t->records.size(); ++i)
            if (!(t->records[i].flags & PdbRecord::kRemoved))
                PutInIndex(qint32(i));
    }

    void AddToIndex(qint32 xIndex)
    {
        if (2 * t->records.size() + 2 > idSlots.size())
            BuildIndex();
        else
            PutInIndex(xIndex);
    }

    qint64 Find(qint32 xId) const
    {
        if (xId <= 0 || quint32(xId) > kMaxUniqueId)
            return -1;
        const size_t mask = idSlots.size() - 1;
        for (size_t s = Slot(quint32(xId)); idSlots[s] >= 0; s = (s + 1) & mask) {
            const PdbRecord& r = t->records[size_t(idSlots[s])];
            if (r.id == quint32(xId))
                return r.flags & PdbRecord::kRemoved ? -1 : idSlots[s];
        }
        return -1;
    }

    // Drops removed entries once they are many, keeping the current record current.
    void Compact(bool xAlways)
    {
        if (removedCount == 0 || (!xAlways && (removedCount < 4096 || removedCount * 2 < t->records.size())))
            return;
        std::vector<PdbRecord> kept;
        kept.reserve(LiveCount());
        qint64 newCurrent = -1;
        for (size_t i = 0; i < t->records.size(); ++i) {
            if (t->records[i].flags & PdbRecord::kRemoved)
                continue;
            if (qint64(i) == current)
                newCurrent = qint64(kept.size());
            kept.push_back(t->records[i]);
        }
        t->records.swap(kept);
        current = newCurrent;
        removedCount = 0;
        offsetsOf = -1;
        BuildIndex();
    }

    const std::vector<quint32>& OffsetsOfCurrent()
    {
        if (offsetsOf != current) {
            const PdbRecord& r = t->records[size_t(current)];
            const char* data = t->DataOf(r);
            offsets.resize(t->fields.size());
            quint32 at = 0;
            for (size_t f = 0; f < t->fields.size(); ++f) {
                offsets[f] = at;
                at += ValueSize(t->fields[f].type, data + at);
            }
            offsetsOf = current;
        }
        return offsets;
    }

    void DropPending()
    {
        pending = Pending::None;
        pendingValues.clear();
        pendingLength = 0;
    }

    // The unique ID of a new record: the seed, or past 0xFFFFFF the lowest unused ID.
    quint32 NewId()
    {
        if (!seedRaised) {
            // A seed from another writer may not be above the IDs in use.
            quint32 maxId = 0;
            for (const auto* list : {&t->records, &t->marked})
                for (const auto& r : *list)
                    maxId = std::max(maxId, r.id);
            t->uniqueIdSeed = std::max({t->uniqueIdSeed, maxId + 1, 1u});
            seedRaised = true;
        }
        if (t->uniqueIdSeed <= kMaxUniqueId)
            return t->uniqueIdSeed++;
        std::vector<bool> used(kMaxUniqueId + 1);
        for (const auto* list : {&t->records, &t->marked})
            for (const auto& r : *list)
                if (!(r.flags & PdbRecord::kRemoved))
                    used[r.id] = true;
        quint32 id = 1;
        while (used[id])
            ++id;  // at most 65,535 IDs are in use, so a free one exists
        return id;
    }
    bool seedRaised = false;  // the seed was compared with the IDs in the file
};

class PdbLibraryImpl {
public:
    std::unordered_map<qint32, std::unique_ptr<PdbHandle>> handles;
    qint32 lastHandle = 0;
    // The handle used last: calls come in long runs on one handle (a read of every field).
    qint32 recentValue = 0;
    PdbHandle* recent = nullptr;

    PdbHandle* Get(qint32 xHandle)
    {
        if (xHandle == recentValue && recent)
            return recent;
        const auto it = handles.find(xHandle);
        if (it == handles.end())
            return nullptr;
        recentValue = xHandle;
        return recent = it->second.get();
    }

    void Forget(qint32 xHandle)
    {
        if (xHandle == recentValue)
            recent = nullptr;
    }

    qint32 NewHandleValue()
    {
        do {
            lastHandle = lastHandle == std::numeric_limits<qint32>::max() ? 1 : lastHandle + 1;
        } while (handles.count(lastHandle));
        return lastHandle;
    }

    static bool SameFileAsRead(const PdbHandle& h)
    {
        return os::StampOf(h.path) == h.stamp && ReadHeader(h.path) == h.header;
    }

    // The check before a handle's first change: the file must be writable and unchanged.
    static qint32 CheckWritable(PdbHandle& h)
    {
        if (h.writeChecked)
            return dbOK;
        if (!os::IsWritable(h.path))
            return dbErrReadOnly;
        if (!SameFileAsRead(h))
            return dbErrChanged;
        h.writeChecked = true;
        return dbOK;
    }

    static qint32 Write(PdbHandle& h)
    {
        const auto lock = os::LockBeside(h.path, kLockTimeoutMs);
        if (!lock)
            return dbErrLocked;
        if (!SameFileAsRead(h))
            return dbErrChanged;
        // Marked read-only since the first change: a rename would still replace it.
        if (!os::IsWritable(h.path))
            return dbErrReadOnly;
        const quint32 now = quint32(QDateTime::currentSecsSinceEpoch() + kEpoch1904);
        return os::ReplaceFile(h.path, h.t->Encode(now)) ? dbOK : dbErrIO;
    }
};

QString DbStatusText(qint32 xStatus)
{
    switch (xStatus) {
    case dbOK: return QStringLiteral("The operation succeeded.");
    case dbErrBadHandle: return QStringLiteral("The database handle is not open.");
    case dbErrNoCurrent: return QStringLiteral("No record is current.");
    case dbErrNoPending: return QStringLiteral("No record is being added or edited.");
    case dbErrBadField: return QStringLiteral("The field does not exist.");
    case dbErrBadKind: return QStringLiteral("The value's type does not fit the field.");
    case dbErrBadValue: return QStringLiteral("The value is not valid for the field.");
    case dbErrTooManyRecords: return QStringLiteral("The database already holds 65,535 records.");
    case dbErrRecordTooLong: return QStringLiteral("The record would be longer than 65,535 bytes.");
    case dbErrReadOnly: return QStringLiteral("The database file or its folder is read-only.");
    case dbErrChanged: return QStringLiteral("The database file was changed by someone else since it was opened.");
    case dbErrIO: return QStringLiteral("The database file could not be written.");
    case dbErrLocked: return QStringLiteral("Another program is writing the database file.");
    case dbErrBadArgument: return QStringLiteral("An argument has a value the PDB library does not accept.");
    default: return QStringLiteral("Unknown PDB library status %1.").arg(xStatus);
    }
}

PdbLibrary::PdbLibrary() : d(std::make_unique<PdbLibraryImpl>()) {}
PdbLibrary::~PdbLibrary() = default;

qint32 PdbLibrary::DbOpen(qint32 xAccess, const QString& xName, qint32 xCard, qint32 xType, qint32 xCreator,
                          qint32 xVersion, qint32 xMode, qint32& xHandle)
{
    xHandle = 0;
    if (xAccess != dbOpenReadWrite || xCard != 0 || xType != 0 || xCreator != 0 || xVersion != 0
        || xMode != dbOpenExisting)
        return dbErrBadArgument;
    // Only a regular file: a folder, device or pipe is no table (and a pipe would block the read).
    if (xName.isEmpty() || !QFileInfo(xName).isFile())
        return dbOK;
    QFile f(xName);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return dbOK;
    // The stamp of the open file, not of the name: a replace by another writer while this
    // reads gives a new file under the name, and the first change then notices it.
    const os::FileStamp stamp = os::StampOf(f);
    // Exactly the file's size, so the table holds no slack beyond the file itself.
    if (!stamp.exists || stamp.size < qint64(kHeaderSize) || stamp.size > 0x7FFFFFFF)
        return dbOK;
    QByteArray bytes(qsizetype(stamp.size), Qt::Uninitialized);
    const bool whole = f.read(bytes.data(), stamp.size) == stamp.size;
    f.close();
    if (!whole)
        return dbOK;
    auto h = std::make_unique<PdbHandle>();
    h->t = PdbTable::Decode(bytes);
    if (!h->t)
        return dbOK;
    // Writes go to the file itself: a rename over a symbolic link would replace the link.
    h->path = QFileInfo(xName).canonicalFilePath();
    if (h->path.isEmpty())
        return dbOK;
    h->stamp = stamp;
    h->header = bytes.left(kHeaderSize);
    h->current = h->NextLive(0);
    h->BuildIndex();
    xHandle = d->NewHandleValue();
    d->handles.emplace(xHandle, std::move(h));
    return dbOK;
}

qint32 PdbLibrary::DbClose(qint32 xHandle)
{
    if (xHandle == 0)
        return dbOK;
    const auto it = d->handles.find(xHandle);
    if (it == d->handles.end())
        return dbErrBadHandle;
    const std::unique_ptr<PdbHandle> h = std::move(it->second);
    d->handles.erase(it);
    d->Forget(xHandle);
    return h->changed ? PdbLibraryImpl::Write(*h) : dbOK;
}

qint32 PdbLibrary::DbRelease(qint32 xHandle)
{
    if (xHandle == 0)
        return dbOK;
    d->Forget(xHandle);
    return d->handles.erase(xHandle) ? dbOK : dbErrBadHandle;
}

qint32 PdbLibrary::DbRecordCount(qint32 xHandle, qint32& xCount)
{
    xCount = 0;
    PdbHandle* h = d->Get(xHandle);
    if (!h)
        return dbErrBadHandle;
    xCount = qint32(h->LiveCount());
    return dbOK;
}

qint32 PdbLibrary::DbMoveFirst(qint32 xHandle)
{
    PdbHandle* h = d->Get(xHandle);
    if (!h)
        return dbErrBadHandle;
    h->DropPending();
    h->current = h->NextLive(0);
    return dbOK;
}

qint32 PdbLibrary::DbMoveNext(qint32 xHandle)
{
    PdbHandle* h = d->Get(xHandle);
    if (!h)
        return dbErrBadHandle;
    h->DropPending();
    if (h->current >= 0)
        h->current = h->NextLive(h->current + 1);
    return dbOK;
}

qint32 PdbLibrary::DbGoToRecord(qint32 xHandle, qint32 xRecordId)
{
    PdbHandle* h = d->Get(xHandle);
    if (!h)
        return dbErrBadHandle;
    h->DropPending();
    h->current = h->Find(xRecordId);
    return dbOK;
}

qint32 PdbLibrary::DbAtEnd(qint32 xHandle, qint16& xAtEnd)
{
    xAtEnd = -1;
    PdbHandle* h = d->Get(xHandle);
    if (!h)
        return dbErrBadHandle;
    xAtEnd = h->current < 0 ? -1 : 0;
    return dbOK;
}

qint32 PdbLibrary::DbAddRecord(qint32 xHandle)
{
    PdbHandle* h = d->Get(xHandle);
    if (!h)
        return dbErrBadHandle;
    if (h->LiveCount() + h->t->marked.size() >= kMaxRecords)
        return dbErrTooManyRecords;
    if (const qint32 s = PdbLibraryImpl::CheckWritable(*h); s != dbOK)
        return s;
    h->DropPending();
    h->pending = PdbHandle::Pending::Add;
    for (const auto& f : h->t->fields) {
        h->pendingValues.push_back(DefaultValue(f.type));
        h->pendingLength += quint32(h->pendingValues.back().size());
    }
    return dbOK;
}

qint32 PdbLibrary::DbEditRecord(qint32 xHandle)
{
    PdbHandle* h = d->Get(xHandle);
    if (!h)
        return dbErrBadHandle;
    if (h->current < 0)
        return dbErrNoCurrent;
    if (const qint32 s = PdbLibraryImpl::CheckWritable(*h); s != dbOK)
        return s;
    h->DropPending();
    const PdbRecord& r = h->t->records[size_t(h->current)];
    const char* data = h->t->DataOf(r);
    const auto& offsets = h->OffsetsOfCurrent();
    for (size_t f = 0; f < offsets.size(); ++f) {
        const quint32 end = f + 1 < offsets.size() ? offsets[f + 1] : r.length;
        h->pendingValues.emplace_back(data + offsets[f], qsizetype(end - offsets[f]));
    }
    h->pendingLength = r.length;
    h->pending = PdbHandle::Pending::Edit;
    return dbOK;
}

qint32 PdbLibrary::DbUpdateRecord(qint32 xHandle)
{
    PdbHandle* h = d->Get(xHandle);
    if (!h)
        return dbErrBadHandle;
    if (h->pending == PdbHandle::Pending::None)
        return dbErrNoPending;
    QByteArray data;
    data.reserve(h->pendingLength);
    for (const auto& v : h->pendingValues)
        data.append(v);
    if (h->pending == PdbHandle::Pending::Add) {
        PdbRecord r;
        r.id = h->NewId();
        r.attributes = kAttrDirty;
        h->t->SetData(r, data);
        h->t->records.push_back(r);
        h->current = qint64(h->t->records.size()) - 1;
        h->AddToIndex(qint32(h->current));
    } else {
        PdbRecord& r = h->t->records[size_t(h->current)];
        h->t->SetData(r, data);
        r.attributes |= kAttrDirty;
    }
    h->offsetsOf = -1;
    h->DropPending();
    h->changed = true;
    return dbOK;
}

qint32 PdbLibrary::DbRecordId(qint32 xHandle, qint32& xRecordId)
{
    xRecordId = 0;
    PdbHandle* h = d->Get(xHandle);
    if (!h)
        return dbErrBadHandle;
    if (h->current < 0)
        return dbErrNoCurrent;
    xRecordId = qint32(h->t->records[size_t(h->current)].id);
    return dbOK;
}

qint32 PdbLibrary::DbSetField(qint32 xHandle, qint32 xField, const Variant& xValue)
{
    PdbHandle* h = d->Get(xHandle);
    if (!h)
        return dbErrBadHandle;
    if (h->pending == PdbHandle::Pending::None)
        return dbErrNoPending;
    if (xField < 0 || size_t(xField) >= h->t->fields.size())
        return dbErrBadField;
    QByteArray encoded;
    if (const qint32 s = EncodeValue(h->t->fields[size_t(xField)].type, xValue, encoded); s != dbOK)
        return s;
    QByteArray& slot = h->pendingValues[size_t(xField)];
    const quint64 length = quint64(h->pendingLength) - quint64(slot.size()) + quint64(encoded.size());
    if (length > kMaxRecordSize)
        return dbErrRecordTooLong;
    slot = encoded;
    h->pendingLength = quint32(length);
    return dbOK;
}

qint32 PdbLibrary::DbGetField(qint32 xHandle, qint32 xSelector, Variant& xValue, qint32& xStatus)
{
    auto done = [&](qint32 s) { return xStatus = s; };
    PdbHandle* h = d->Get(xHandle);
    if (!h)
        return done(dbErrBadHandle);
    const qint32 flags = xSelector & kSelFlags;
    const qint32 index = xSelector & ~kSelFlags;
    if (flags == kSelFlags || index < 0 || size_t(index) >= h->t->fields.size())
        return done(dbErrBadField);
    const PdbField& field = h->t->fields[size_t(index)];
    if (flags != 0) {
        if (xValue.Kind() != vtString)
            return done(dbErrBadKind);
        xValue.s = flags == dbSelName ? field.name : TypeName(field.type);
        return done(dbOK);
    }
    if (xValue.Kind() != KindOf(field.type))
        return done(dbErrBadKind);
    if (h->current < 0)
        return done(dbErrNoCurrent);
    const quint32 offset = h->OffsetsOfCurrent()[size_t(index)];
    DecodeValue(field.type, h->t->DataOf(h->t->records[size_t(h->current)]) + offset, xValue);
    return done(dbOK);
}

qint32 PdbLibrary::DbFieldCount(qint32 xHandle, qint32& xCount)
{
    xCount = 0;
    PdbHandle* h = d->Get(xHandle);
    if (!h)
        return dbErrBadHandle;
    xCount = qint32(h->t->fields.size());
    return dbOK;
}

qint32 PdbLibrary::DbPositionStatus(qint32 xHandle, qint32& xStatus)
{
    xStatus = 1;
    PdbHandle* h = d->Get(xHandle);
    if (!h)
        return dbErrBadHandle;
    xStatus = h->current < 0 ? 1 : 0;
    return dbOK;
}

qint32 PdbLibrary::DbDeleteRecord(qint32 xHandle, qint32 xMode, qint16& xDeleted)
{
    xDeleted = 0;
    PdbHandle* h = d->Get(xHandle);
    if (!h)
        return dbErrBadHandle;
    if (xMode != dbDeleteMark && xMode != dbDeleteRemove)
        return dbErrBadArgument;
    if (h->current < 0)
        return dbErrNoCurrent;
    if (const qint32 s = PdbLibraryImpl::CheckWritable(*h); s != dbOK)
        return s;
    h->DropPending();
    PdbRecord& r = h->t->records[size_t(h->current)];
    if (xMode == dbDeleteMark) {
        PdbRecord kept = r;
        kept.attributes |= kAttrDelete;
        h->t->marked.push_back(kept);
    }
    h->Remove(h->current);
    h->current = h->NextLive(h->current + 1);
    h->Compact(false);
    h->changed = true;
    xDeleted = -1;
    return dbOK;
}

namespace {

// Ranks of texts in the user's collation order, ignoring case and then with case. Keys are
// made once per distinct text, which tables with repeated values (cities, names) have many of.
std::vector<double> TextRanks(const std::vector<QString>& xTexts)
{
    QCollator folded{QLocale()};
    folded.setCaseSensitivity(Qt::CaseInsensitive);
    QCollator exact{QLocale()};
    exact.setCaseSensitivity(Qt::CaseSensitive);
    QHash<QString, quint32> distinct;
    std::vector<quint32> which;
    which.reserve(xTexts.size());
    std::vector<QCollatorSortKey> foldedKeys, exactKeys;
    for (const QString& text : xTexts) {
        auto it = distinct.constFind(text);
        if (it == distinct.constEnd()) {
            it = distinct.insert(text, quint32(foldedKeys.size()));
            foldedKeys.push_back(folded.sortKey(text));
            exactKeys.push_back(exact.sortKey(text));
        }
        which.push_back(*it);
    }
    auto compare = [&](quint32 a, quint32 b) {
        if (const int c = foldedKeys[a].compare(foldedKeys[b]))
            return c;
        return exactKeys[a].compare(exactKeys[b]);
    };
    std::vector<quint32> order(foldedKeys.size());
    std::iota(order.begin(), order.end(), 0u);
    std::sort(order.begin(), order.end(), [&](quint32 a, quint32 b) { return compare(a, b) < 0; });
    std::vector<double> rankOf(order.size());
    double rank = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        if (i > 0 && compare(order[i - 1], order[i]) != 0)
            ++rank;
        rankOf[order[i]] = rank;
    }
    std::vector<double> ranks;
    ranks.reserve(which.size());
    for (quint32 w : which)
        ranks.push_back(rankOf[w]);
    return ranks;
}

} // namespace

qint32 PdbLibrary::DbSort(qint32 xHandle, const QString& xSpec, qint32& xResult)
{
    xResult = 0;
    PdbHandle* h = d->Get(xHandle);
    if (!h)
        return dbErrBadHandle;
    std::vector<size_t> keys;
    for (const QString& piece : xSpec.split(QLatin1Char(','))) {
        const QString name = piece.trimmed();
        const auto it = std::find_if(h->t->fields.begin(), h->t->fields.end(),
                                     [&](const PdbField& f) { return f.name == name; });
        if (it == h->t->fields.end())
            return dbOK;
        const size_t field = size_t(it - h->t->fields.begin());
        if (std::find(keys.begin(), keys.end(), field) != keys.end())
            return dbOK;
        keys.push_back(field);
    }
    if (const qint32 s = PdbLibraryImpl::CheckWritable(*h); s != dbOK)
        return s;
    h->DropPending();
    h->Compact(true);
    const size_t n = h->t->records.size();

    // One number per record and field: the value, or for text its rank in collation order.
    std::vector<std::vector<double>> columns(keys.size());
    for (size_t k = 0; k < keys.size(); ++k) {
        const quint8 type = h->t->fields[keys[k]].type;
        std::vector<QString> texts;
        std::vector<double>& col = columns[k];
        (type == ftString ? texts.reserve(n) : col.reserve(n));
        for (size_t i = 0; i < n; ++i) {
            h->current = qint64(i);
            Variant v;
            DecodeValue(type, h->t->DataOf(h->t->records[i]) + h->OffsetsOfCurrent()[keys[k]], v);
            switch (type) {
            case ftString: texts.push_back(v.s); break;
            case ftDate:
            case ftDouble: col.push_back(v.d); break;
            case ftSingle: col.push_back(double(v.f)); break;
            case ftBoolean: col.push_back(v.i ? 1.0 : 0.0); break;  // true reads as -1
            default: col.push_back(double(v.i)); break;
            }
        }
        if (type == ftString)
            col = TextRanks(texts);
    }
    std::vector<size_t> order(n);
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        for (const auto& col : columns)
            if (col[a] != col[b])
                return col[a] < col[b];
        return false;
    });
    // Only a new order is a change to write.
    bool moved = false;
    for (size_t i = 0; i < n && !moved; ++i)
        moved = order[i] != i;
    if (moved) {
        std::vector<PdbRecord> sorted;
        sorted.reserve(n);
        for (size_t i : order)
            sorted.push_back(h->t->records[i]);
        h->t->records.swap(sorted);
        h->BuildIndex();
        h->changed = true;
    }
    h->offsetsOf = -1;
    h->current = n > 0 ? 0 : -1;
    xResult = 1;
    return dbOK;
}

} // namespace pdb
