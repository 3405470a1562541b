// The PDB library's operations: handles over decoded tables, the current and pending
// record, and sorting; the checked write at close is the handle's.
#include "pdb/PdbLibrary.h"

#include "pdb/PdbHandle.h"
#include "pdb/PdbSort.h"
#include "pdb/VariantCodec.h"
#include "pdb/format/FieldTypes.h"
#include "pdb/format/PdbDecoder.h"
#include "pdb/format/PdbFileLoader.h"
#include "pdb/format/ValueCodec.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <limits>
#include <unordered_map>

namespace pdb {

namespace {

// The two selector bits that ask GetFieldChecked for a field's type name or its name instead of
// its value. The bits outside them are the field's index.
constexpr qint32 kSelFlags = dbSelTypeName | dbSelName;

// Builds a key that differs when the path, the stamp or the header differs. After the path's UTF-8
// bytes and a zero byte come four 8-byte numbers in the machine's byte order, then the header, so
// a 10-byte path with the 78-byte header gives 10 + 1 + 32 + 78 = 121 bytes.
QByteArray VersionOf(const QString& xPath, const os::FileStamp& xStamp, QByteArrayView xHeader) {
    QByteArray v = xPath.toUtf8();
    v.append('\0');
    for (const quint64 n : {quint64(xStamp.size), quint64(xStamp.mtimeNs), xStamp.inode, xStamp.device})
        v.append(reinterpret_cast<const char*>(&n), sizeof n);
    v.append(xHeader.data(), xHeader.size());
    return v;
}

// A list whose entries an engine table can take: IDs in range, data within the list's block and
// not over a record's size.
bool FitsTable(const PdbRecordList& xList) {
    // The end of each entry is summed in 64 bits, so a large offset cannot wrap round and pass. An
    // entry with the delete attribute is refused because marked records belong in the table's
    // marked list, not among its records.
    for (const auto& e : xList.entries)
        if (e.id == 0 || e.id > kMaxUniqueId || e.length > kMaxRecordSize ||
            quint64(e.offset) + e.length > quint64(xList.data.size()) || (e.attributes & kAttrDelete))
            return false;
    return true;
}

// Makes a record whose data lies in the table's arena. xBase is where the list's block starts
// there: with 500 bytes already in the arena, an entry at offset 20 becomes a record at 520.
PdbRecord EntryToRecord(const PdbRecordList::Entry& xEntry, quint32 xBase) {
    PdbRecord r;
    r.id = xEntry.id;
    r.attributes = xEntry.attributes;
    r.offset = xBase + xEntry.offset;
    r.length = xEntry.length;
    r.flags = PdbRecord::kInArena;
    return r;
}

} // namespace

// The state behind PdbLibrary: the open handles, what the last close or release left for later
// questions, and one kept table that can spare the next open a decode.
class PdbLibraryImpl {
public:
    // Held by pointer, so a PdbHandle keeps its address when the map grows. PdbLibrary::Find
    // relies on that when it remembers the last handle looked up.
    std::unordered_map<qint32, std::unique_ptr<PdbHandle>> handles;
    qint32 lastHandle = 0;
    // Set by DbClose and DbRelease; empty after a close whose write did not succeed.
    QByteArray closedVersion; // DbClosedVersion
    // Filled only by a close that wrote the file; any other close or release of an open handle
    // empties it.
    QByteArray closedFile;    // DbClosedFile
    // The table of the handle closed or released last without changes, or the one its close
    // wrote, and the stamp of its file: the same file opened again with the same bytes
    // (compared in full) takes this table instead of being decoded and checked once more.
    std::unique_ptr<PdbTable> checked;
    // Means something only while checked is not null.
    os::FileStamp checkedStamp;

    // The kept table when xFile holds exactly its bytes; else null, xFile read from its start
    // again.
    std::unique_ptr<PdbTable> SameAsChecked(QFile& xFile, const os::FileStamp& xStamp) {
        // The sizes must agree before the blocks are compared, since the loop runs to the stamp's
        // size and reads the kept bytes at the same positions. Nothing has been read from xFile
        // yet, so it is still at its start.
        if (!checked || !(xStamp == checkedStamp) || checked->file.size() != xStamp.size)
            return nullptr;
        // Compared a block at a time, so no second copy of the file is held.
        constexpr qint64 kBlock = 1 << 16;
        std::unique_ptr<char[]> block(new char[kBlock]);
        // The last block may be short: 150,000 bytes are compared as 65,536, 65,536 and 18,928.
        for (qint64 at = 0; at < xStamp.size; at += kBlock) {
            const qint64 n = std::min(kBlock, xStamp.size - at);
            // A short read counts as a difference, so a file cut while it is being read never
            // matches.
            if (xFile.read(block.get(), n) != n ||
                std::memcmp(block.get(), checked->file.constData() + at, size_t(n)) != 0) {
                // The caller goes on to decode from this file, so the blocks already read must be
                // given back.
                xFile.seek(0);
                return nullptr;
            }
        }
        // The table moves to the new handle and nothing stays kept. A second open of the same file
        // while the first is open therefore decodes its own table, and two handles never change
        // the same one.
        return std::move(checked);
    }

    // Keeps xTable, the contents of the file of stamp xStamp, for the next open.
    void Keep(std::unique_ptr<PdbTable> xTable, const os::FileStamp& xStamp) {
        // Only one table is kept; the one before it is dropped.
        checked = std::move(xTable);
        checkedStamp = xStamp;
    }

    // The open handle xHandle, taken out of the open ones; null for an unknown handle.
    std::unique_ptr<PdbHandle> Take(qint32 xHandle) {
        // After this the handle value is unknown to the library, while the caller still owns the
        // PdbHandle and can write from it.
        const auto it = handles.find(xHandle);
        if (it == handles.end())
            return nullptr;
        std::unique_ptr<PdbHandle> h = std::move(it->second);
        handles.erase(it);
        return h;
    }

    // Counts up and starts again at 1 after 2,147,483,647, tested before the addition so it cannot
    // overflow. The value is never 0, which stands for no handle, and the loop skips values still
    // open.
    qint32 NewHandleValue() {
        do {
            lastHandle = lastHandle == std::numeric_limits<qint32>::max() ? 1 : lastHandle + 1;
        } while (handles.count(lastHandle));
        return lastHandle;
    }
};

PdbLibrary::PdbLibrary() : d(std::make_unique<PdbLibraryImpl>()) {}
// Defined here because the unique_ptr needs the complete PdbLibraryImpl to delete it. Handles
// still open are dropped without being written.
PdbLibrary::~PdbLibrary() = default;

// A successful lookup is remembered in recentValue_ and recent_; a failed one leaves them as they
// were. recent_ does not own the handle, so Forget has to run before that handle is destroyed.
PdbHandle* PdbLibrary::Find(qint32 xHandle) {
    const auto it = d->handles.find(xHandle);
    if (it == d->handles.end())
        return nullptr;
    recentValue_ = xHandle;
    return recent_ = it->second.get();
}

void PdbLibrary::Forget(qint32 xHandle) {
    if (xHandle == recentValue_)
        recent_ = nullptr;
}

// An error status is returned only for arguments other than the one supported combination. A file
// that is absent, unreadable or not a valid table gives dbOK with xHandle 0, so a caller must test
// the handle as well as the status.
qint32 PdbLibrary::DbOpen(qint32 xAccess, const QString& xName, qint32 xCard, qint32 xType, qint32 xCreator,
                          qint32 xVersion, qint32 xMode, qint32& xHandle) {
    xHandle = 0;
    if (xAccess != dbOpenReadWrite || xCard != 0 || xType != 0 || xCreator != 0 || xVersion != 0 ||
        xMode != dbOpenExisting)
        return dbErrBadArgument;
    // Only a regular file: a folder, device or pipe is no table (and a pipe would block the read).
    if (xName.isEmpty())
        return dbOK;
#ifdef Q_OS_WIN
    if (!QFileInfo(xName).isFile())
        return dbOK;
#endif
    QFile f;
    qint64 size = 0;
    QString notOpened;
    if (!PdbFileLoader::OpenRegular(xName, f, size, notOpened))
        return dbOK;
    // The stamp of the open file, not of the name: a replace by another writer while this
    // reads gives a new file under the name, and the first change then notices it.
    const os::FileStamp stamp = os::StampOf(f);
    if (!stamp.exists)
        return dbOK;
    // Tried before the decoder; when it does not match, the file is back at its start for the full
    // read.
    std::unique_ptr<PdbTable> table = d->SameAsChecked(f, stamp);
    // Read in stages: a file broken at its start is refused before the rest is read.
    if (!table)
        table = PdbFileLoader::Read(f, size).table;
    f.close();
    if (!table)
        return dbOK;
    auto h = std::make_unique<PdbHandle>();
    h->t = std::move(table);
    // Writes go to the file itself: a rename over a symbolic link would replace the link.
    h->path = QFileInfo(xName).canonicalFilePath();
    // The canonical path is empty when nothing exists under the name any more, as when the file
    // was removed after it was opened.
    if (h->path.isEmpty())
        return dbOK;
    h->stamp = stamp;
    // Taken from the bytes the table was read from, not from a new read, so SameFileAsRead later
    // compares the disk with what this handle really holds.
    h->header = h->t->file.left(kHeaderSize);
    // Stands on the first record, or in the end-of-records state (-1) for an empty table.
    h->current = h->NextLive(0);
    // A handle value is used up only when every step before it has succeeded.
    xHandle = d->NewHandleValue();
    d->handles.emplace(xHandle, std::move(h));
    return dbOK;
}

// Closes the handle and, if it was changed, writes its table. The handle leaves the open ones
// before the write, so it is closed whatever the status: after a failed write its changes are gone
// and a second close gives dbErrBadHandle. Closing 0 does nothing.
qint32 PdbLibrary::DbClose(qint32 xHandle) {
    if (xHandle == 0)
        return dbOK;
    const std::unique_ptr<PdbHandle> h = d->Take(xHandle);
    if (!h)
        return dbErrBadHandle;
    Forget(xHandle);
    // A table left as it was read is kept for the next open of its file, and so is the table
    // a write has just put in the file.
    d->closedFile.clear();
    // Without a change the file is neither locked nor written, and its version is still the one
    // seen at open.
    if (!h->changed) {
        d->closedVersion = VersionOf(h->path, h->stamp, h->header);
        d->Keep(std::move(h->t), h->stamp);
        return dbOK;
    }
    // Cleared before the write, so a failure leaves no kept table and no version that could pass
    // for the file's present contents.
    d->checked.reset();
    d->closedVersion.clear();
    std::unique_ptr<PdbTable> written;
    os::FileStamp stamp;
    const qint32 status = h->Write(written, stamp);
    if (status == dbOK && written) {
        // Uses the header and stamp of the file as written, not those in h, which still describe
        // the file as it was opened.
        d->closedVersion = VersionOf(h->path, stamp, QByteArrayView(written->file).first(kHeaderSize));
        d->closedFile = written->file;
        d->Keep(std::move(written), stamp);
    }
    return status;
}

// Drops the handle and its changes without writing. The version recorded is the one from the open,
// since this handle put nothing in the file.
qint32 PdbLibrary::DbRelease(qint32 xHandle) {
    if (xHandle == 0)
        return dbOK;
    Forget(xHandle);
    const std::unique_ptr<PdbHandle> h = d->Take(xHandle);
    if (!h)
        return dbErrBadHandle;
    d->closedVersion = VersionOf(h->path, h->stamp, h->header);
    d->closedFile.clear();
    // A changed table no longer agrees with its own file bytes, so it is not kept; a table kept
    // earlier stays.
    if (!h->changed)
        d->Keep(std::move(h->t), h->stamp);
    return dbOK;
}

// Counts neither removed entries waiting for Compact nor records marked deleted, which are in a
// separate list.
qint32 PdbLibrary::DbRecordCount(qint32 xHandle, qint32& xCount) {
    xCount = 0;
    PdbHandle* h = Get(xHandle);
    if (!h)
        return dbErrBadHandle;
    xCount = qint32(h->LiveCount());
    return dbOK;
}

// Like every operation that moves the current record, this discards a pending add or edit.
// DbUpdateRecord depends on it: a pending edit always belongs to the current record.
qint32 PdbLibrary::DbMoveFirst(qint32 xHandle) {
    PdbHandle* h = Get(xHandle);
    if (!h)
        return dbErrBadHandle;
    h->DropPending();
    h->current = h->NextLive(0);
    return dbOK;
}

qint32 PdbLibrary::DbMoveNext(qint32 xHandle) {
    PdbHandle* h = Get(xHandle);
    if (!h)
        return dbErrBadHandle;
    h->DropPending();
    // At the end of the records the handle stays there; going on from -1 + 1 would start again at
    // the first record.
    if (h->current >= 0)
        h->current = h->NextLive(h->current + 1);
    return dbOK;
}

// An unknown ID is not an error: the handle goes to the end-of-records state, which DbAtEnd then
// reports.
qint32 PdbLibrary::DbGoToRecord(qint32 xHandle, qint32 xRecordId) {
    PdbHandle* h = Get(xHandle);
    if (!h)
        return dbErrBadHandle;
    h->DropPending();
    h->current = h->Find(xRecordId);
    return dbOK;
}

// Answers -1 for true and 0 for false. It is set to -1 first, so a loop that ignores the status
// still stops on a bad handle.
qint32 PdbLibrary::DbAtEnd(qint32 xHandle, qint16& xAtEnd) {
    xAtEnd = -1;
    PdbHandle* h = Get(xHandle);
    if (!h)
        return dbErrBadHandle;
    xAtEnd = h->current < 0 ? -1 : 0;
    return dbOK;
}

// Starts a new record that exists only as pending values; the table is untouched until
// DbUpdateRecord.
qint32 PdbLibrary::DbAddRecord(qint32 xHandle) {
    PdbHandle* h = Get(xHandle);
    if (!h)
        return dbErrBadHandle;
    // Records marked deleted count towards the limit too: 65,530 live and 5 marked leave no room.
    if (h->LiveCount() + h->t->marked.size() >= kMaxRecords)
        return dbErrTooManyRecords;
    if (const qint32 s = h->CheckWritable(); s != dbOK)
        return s;
    // Comes after the checks, so a refused call leaves an earlier pending record as it was.
    h->DropPending();
    h->pending = PdbHandle::Pending::Add;
    for (const auto& f : h->t->fields) {
        // Each field starts as zero bytes of its type's default size, so a field the caller never
        // sets still has a value to store.
        h->pendingValues.emplace_back(qsizetype(codec::DefaultValueSize(f.type)), '\0');
        h->pendingLength += quint32(h->pendingValues.back().size());
    }
    return dbOK;
}

// Copies the current record's encoded values into the pending ones, where DbSetField can replace
// them one by one.
qint32 PdbLibrary::DbEditRecord(qint32 xHandle) {
    PdbHandle* h = Get(xHandle);
    if (!h)
        return dbErrBadHandle;
    if (h->current < 0)
        return dbErrNoCurrent;
    if (const qint32 s = h->CheckWritable(); s != dbOK)
        return s;
    h->DropPending();
    const PdbRecord& r = h->t->records[size_t(h->current)];
    const char* data = h->t->DataOf(r);
    const auto& offsets = h->OffsetsOfCurrent();
    for (size_t f = 0; f < offsets.size(); ++f) {
        // A field ends where the next begins, and the last at the record's end: offsets 0, 4 and
        // 12 in a 20-byte record give values of 4, 8 and 8 bytes.
        const quint32 end = f + 1 < offsets.size() ? offsets[f + 1] : r.length;
        h->pendingValues.emplace_back(data + offsets[f], qsizetype(end - offsets[f]));
    }
    h->pendingLength = r.length;
    h->pending = PdbHandle::Pending::Edit;
    return dbOK;
}

// Joins the pending values in field order into one block and stores it, as a new last record or
// over the current one. Only here does a pending record become a change to write.
qint32 PdbLibrary::DbUpdateRecord(qint32 xHandle) {
    PdbHandle* h = Get(xHandle);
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
        // Must follow the push_back, since the index reads the ID from the record at that
        // position. An edit needs no such step because it keeps its ID and its place.
        h->AddToIndex(qint32(h->current));
    } else {
        PdbRecord& r = h->t->records[size_t(h->current)];
        h->t->SetData(r, data);
        r.attributes |= kAttrDirty;
    }
    // An edit leaves current at the same index, so the cached offsets would look valid although a
    // longer or shorter string has moved the fields after it.
    h->ForgetOffsets();
    h->DropPending();
    h->changed = true;
    h->verbatim = false;
    return dbOK;
}

// Gives the ID of the stored current record. A pending add has none until DbUpdateRecord, so until
// then this is still the record the handle stood on before.
qint32 PdbLibrary::DbRecordId(qint32 xHandle, qint32& xRecordId) {
    xRecordId = 0;
    PdbHandle* h = Get(xHandle);
    if (!h)
        return dbErrBadHandle;
    if (h->current < 0)
        return dbErrNoCurrent;
    xRecordId = qint32(h->t->records[size_t(h->current)].id);
    return dbOK;
}

// Replaces one value of the pending record; the stored record does not change.
qint32 PdbLibrary::DbSetField(qint32 xHandle, qint32 xField, const Variant& xValue) {
    PdbHandle* h = Get(xHandle);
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
    // The old value's size goes out and the new one's comes in: 100 bytes with a 4-byte value
    // replaced by 10 bytes make 106. The limit is tested before the value is stored, so a refusal
    // leaves the pending record and its length in step.
    const quint64 length = quint64(h->pendingLength) - quint64(slot.size()) + quint64(encoded.size());
    if (length > kMaxRecordSize)
        return dbErrRecordTooLong;
    slot = encoded;
    h->pendingLength = quint32(length);
    return dbOK;
}

// Reads a field's value, name or type name as the selector asks. xValue must arrive holding the
// kind expected, as nothing is converted. The status is both stored in xStatus and returned.
qint32 PdbLibrary::GetFieldChecked(qint32 xHandle, qint32 xSelector, Variant& xValue, qint32& xStatus) {
    auto done = [&](qint32 s) { return xStatus = s; };
    PdbHandle* h = Get(xHandle);
    if (!h)
        return done(dbErrBadHandle);
    const qint32 flags = xSelector & kSelFlags;
    const qint32 index = xSelector & ~kSelFlags;
    if (flags == kSelFlags || index < 0 || size_t(index) >= h->t->fields.size())
        return done(dbErrBadField);
    const PdbField& field = h->t->fields[size_t(index)];
    // Names and types belong to the table, so they can be read with no current record.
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
    // Reads the stored record, not the pending values, so a value set by DbSetField shows only
    // after DbUpdateRecord.
    DecodeValue(field.type, h->t->DataOf(h->t->records[size_t(h->current)]) + offset, xValue);
    return done(dbOK);
}

qint32 PdbLibrary::DbFieldCount(qint32 xHandle, qint32& xCount) {
    xCount = 0;
    PdbHandle* h = Get(xHandle);
    if (!h)
        return dbErrBadHandle;
    xCount = qint32(h->t->fields.size());
    return dbOK;
}

// The same state as DbAtEnd in another form: 1 at the end of the records, 0 on a record.
qint32 PdbLibrary::DbPositionStatus(qint32 xHandle, qint32& xStatus) {
    xStatus = 1;
    PdbHandle* h = Get(xHandle);
    if (!h)
        return dbErrBadHandle;
    xStatus = h->current < 0 ? 1 : 0;
    return dbOK;
}

// Takes the current record out of the live ones and moves to the one after it, or to the end. In
// mark mode a copy with the delete attribute goes to the marked list; in remove mode nothing is
// left of it.
qint32 PdbLibrary::DbDeleteRecord(qint32 xHandle, qint32 xMode, qint16& xDeleted) {
    xDeleted = 0;
    PdbHandle* h = Get(xHandle);
    if (!h)
        return dbErrBadHandle;
    if (xMode != dbDeleteMark && xMode != dbDeleteRemove)
        return dbErrBadArgument;
    if (h->current < 0)
        return dbErrNoCurrent;
    if (const qint32 s = h->CheckWritable(); s != dbOK)
        return s;
    h->DropPending();
    PdbRecord& r = h->t->records[size_t(h->current)];
    if (xMode == dbDeleteMark) {
        // The copy must be made before Remove, which overwrites the entry's offset with the index
        // to look at next; after that the record's data could not be found.
        PdbRecord kept = r;
        kept.attributes |= kAttrDelete;
        h->t->marked.push_back(kept);
    }
    h->Remove(h->current);
    h->current = h->NextLive(h->current + 1);
    // Runs after current has moved on, because Compact carries the current position over only if
    // it stands on a live record.
    h->Compact(false);
    h->changed = true;
    h->verbatim = false;
    xDeleted = -1;
    return dbOK;
}

// Sorts by a comma-separated list of field names. An unknown or repeated name gives dbOK with
// xResult 0 and leaves the table alone; xResult is 1 once the records are in order.
qint32 PdbLibrary::DbSort(qint32 xHandle, const QString& xSpec, qint32& xResult) {
    xResult = 0;
    PdbHandle* h = Get(xHandle);
    if (!h)
        return dbErrBadHandle;
    std::vector<size_t> keys;
    for (const QString& piece : xSpec.split(QLatin1Char(','))) {
        const QString name = piece.trimmed();
        const auto it =
            std::find_if(h->t->fields.begin(), h->t->fields.end(), [&](const PdbField& f) { return f.name == name; });
        if (it == h->t->fields.end())
            return dbOK;
        const size_t field = size_t(it - h->t->fields.begin());
        if (std::find(keys.begin(), keys.end(), field) != keys.end())
            return dbOK;
        keys.push_back(field);
    }
    // Asked before the order is known, so even a table already in order must be writable.
    if (const qint32 s = h->CheckWritable(); s != dbOK)
        return s;
    h->DropPending();
    // Leaves only live records, so that every position in the order below stands for a record to
    // keep.
    h->Compact(true);
    const size_t n = h->t->records.size();

    const std::vector<size_t> order = SortedOrder(*h, keys);
    // Only a new order is a change to write.
    bool moved = false;
    // order[i] is the old position of the record that goes to place i: 0, 1, 2 is no change, while
    // 2, 0, 1 puts the third record first.
    for (size_t i = 0; i < n && !moved; ++i)
        moved = order[i] != i;
    if (moved) {
        std::vector<PdbRecord> sorted;
        sorted.reserve(n);
        for (size_t i : order)
            sorted.push_back(h->t->records[i]);
        h->t->records.swap(sorted);
        // The index maps IDs to positions, and these have just changed.
        h->DropIndex();
        h->changed = true;
        h->verbatim = false;
    }
    h->ForgetOffsets();
    h->current = n > 0 ? 0 : -1;
    xResult = 1;
    return dbOK;
}

// Copies the live records into one block, in table order. The first pass adds up the sizes so that
// the block is allocated once; lengths 10, 0 and 7 get offsets 0, 10 and 10.
qint32 PdbLibrary::DbGetRecords(qint32 xHandle, PdbRecordList& xList) {
    PdbHandle* h = Get(xHandle);
    if (!h)
        return dbErrBadHandle;
    const PdbTable& t = *h->t;
    xList.seed = t.header.uniqueIdSeed;
    xList.entries.clear();
    xList.entries.reserve(h->LiveCount());
    quint64 size = 0;
    for (const PdbRecord& r : t.records)
        size += r.flags & PdbRecord::kRemoved ? 0 : r.length;
    xList.data = QByteArray(qsizetype(size), Qt::Uninitialized);
    char* w = xList.data.data();
    // 32 bits are enough at the format's limits: 65,535 records of 65,535 bytes come to
    // 4,294,836,225.
    quint32 at = 0;
    for (const PdbRecord& r : t.records) {
        if (r.flags & PdbRecord::kRemoved)
            continue;
        std::memcpy(w + at, t.DataOf(r), r.length);
        xList.entries.push_back({r.id, at, r.length, r.attributes});
        at += r.length;
    }
    return dbOK;
}

// Adds one record to xList without clearing it, so several calls can collect into one list. An ID
// not found gives dbOK with xPosition -1.
qint32 PdbLibrary::DbGetRecord(qint32 xHandle, qint32 xRecordId, PdbRecordList& xList, qint32& xPosition) {
    xPosition = -1;
    PdbHandle* h = Get(xHandle);
    if (!h)
        return dbErrBadHandle;
    xList.seed = h->t->header.uniqueIdSeed;
    const qint64 index = h->Find(xRecordId);
    if (index < 0)
        return dbOK;
    const PdbRecord& r = h->t->records[size_t(index)];
    // The entry's offset is the block's size before the data is appended, so this line has to come
    // first.
    xList.entries.push_back({r.id, quint32(xList.data.size()), r.length, r.attributes});
    xList.data.append(h->t->DataOf(r), r.length);
    qint32 position = 0;
    // Counts live records only: index 5 with two removed entries before it is position 3, the kind
    // of place DbPutRecord takes.
    for (qint64 i = 0; i < index; ++i)
        position += h->t->records[size_t(i)].flags & PdbRecord::kRemoved ? 0 : 1;
    xPosition = position;
    return dbOK;
}

// Replaces all live records with the list's and keeps those marked deleted. Every check comes
// before the first change, so a refused list leaves the table as it was.
qint32 PdbLibrary::DbPutRecords(qint32 xHandle, const PdbRecordList& xList) {
    PdbHandle* h = Get(xHandle);
    if (!h)
        return dbErrBadHandle;
    PdbTable& t = *h->t;
    if (!FitsTable(xList))
        return dbErrBadArgument;
    if (xList.entries.size() + t.marked.size() > kMaxRecords)
        return dbErrTooManyRecords;
    // One bit for each possible ID, about 2 MB. FitsTable has already bounded the IDs, which makes
    // them valid positions here.
    std::vector<bool> used(kMaxUniqueId + 1);
    for (const auto& e : xList.entries) {
        if (used[e.id])
            return dbErrBadArgument;
        used[e.id] = true;
    }
    for (const PdbRecord& m : t.marked)
        if (used[m.id])
            return dbErrBadArgument;
    if (const qint32 s = h->CheckWritable(); s != dbOK)
        return s;
    h->DropPending();
    // The list's block becomes the arena (shared, not copied) unless a record marked deleted
    // still has its data there.
    const bool markedInArena =
        std::any_of(t.marked.begin(), t.marked.end(), [](const PdbRecord& r) { return r.flags & PdbRecord::kInArena; });
    quint32 base = 0;
    if (markedInArena) {
        base = quint32(t.arena.size());
        t.arena.append(xList.data);
    } else {
        t.arena = xList.data;
    }
    std::vector<PdbRecord> records;
    records.reserve(xList.entries.size());
    for (const auto& e : xList.entries)
        records.push_back(EntryToRecord(e, base));
    t.records.swap(records);
    t.header.uniqueIdSeed = xList.seed;
    h->removedCount = 0;
    // The seed now comes from the list, so NewId must compare it with the IDs in use again.
    h->seedRaised = false;
    h->DropIndex();
    h->ForgetOffsets();
    h->current = t.records.empty() ? -1 : 0;
    h->changed = true;
    h->verbatim = false;
    return dbOK;
}

// Puts each entry in the table: a record with the same ID is replaced where it stands, and a new
// one is inserted at xPosition.
qint32 PdbLibrary::DbPutRecord(qint32 xHandle, const PdbRecordList& xList, qint32 xPosition) {
    PdbHandle* h = Get(xHandle);
    if (!h)
        return dbErrBadHandle;
    PdbTable& t = *h->t;
    if (!FitsTable(xList))
        return dbErrBadArgument;
    for (const auto& e : xList.entries)
        for (const PdbRecord& m : t.marked)
            if (m.id == e.id)
                return dbErrBadArgument;
    if (const qint32 s = h->CheckWritable(); s != dbOK)
        return s;
    h->DropPending();
    // Places count records of the table only: removed entries go first.
    h->Compact(true);
    for (const auto& e : xList.entries) {
        const QByteArrayView data(xList.data.constData() + e.offset, e.length);
        qint64 index = h->Find(qint32(e.id));
        if (index >= 0) {
            PdbRecord& r = t.records[size_t(index)];
            t.SetData(r, data);
            r.attributes = e.attributes;
        } else {
            if (t.records.size() + t.marked.size() >= kMaxRecords)
                return dbErrTooManyRecords;
            PdbRecord r = EntryToRecord(e, 0);
            t.SetData(r, data);
            // With three records, position 1 inserts before the second; -1, 3 or more appends.
            index = xPosition >= 0 && size_t(xPosition) < t.records.size() ? xPosition : qint64(t.records.size());
            t.records.insert(t.records.begin() + index, r);
            // The insertion shifts every record after it, so positions in the index no longer
            // hold.
            h->DropIndex();
        }
        h->current = index;
    }
    t.header.uniqueIdSeed = xList.seed;
    h->seedRaised = false;
    h->ForgetOffsets();
    h->changed = true;
    h->verbatim = false;
    return dbOK;
}

// Removes the records whose IDs are in the list and takes over its seed; the entries' data is not
// used. IDs not in the table are skipped.
qint32 PdbLibrary::DbRemoveRecords(qint32 xHandle, const PdbRecordList& xList) {
    PdbHandle* h = Get(xHandle);
    if (!h)
        return dbErrBadHandle;
    if (const qint32 s = h->CheckWritable(); s != dbOK)
        return s;
    h->DropPending();
    for (const auto& e : xList.entries) {
        const qint64 index = h->Find(qint32(e.id));
        // Remove only flags the entry, so positions stay valid through the loop, and an ID listed
        // twice is not found the second time. Compact waits until the loop is over.
        if (index >= 0)
            h->Remove(index);
    }
    h->Compact(true);
    h->t->header.uniqueIdSeed = xList.seed;
    h->seedRaised = false;
    h->current = h->NextLive(0);
    h->ForgetOffsets();
    h->changed = true;
    h->verbatim = false;
    return dbOK;
}

// Describes the file as it was opened; changes made through the handle do not show in it.
qint32 PdbLibrary::DbFileVersion(qint32 xHandle, QByteArray& xVersion) {
    xVersion.clear();
    PdbHandle* h = Get(xHandle);
    if (!h)
        return dbErrBadHandle;
    xVersion = VersionOf(h->path, h->stamp, h->header);
    return dbOK;
}

qint32 PdbLibrary::DbClosedVersion(QByteArray& xVersion) {
    xVersion = d->closedVersion;
    return dbOK;
}

// Gives a separate table with the live and marked records. The file bytes and arena go with it
// because the records' offsets point into them.
qint32 PdbLibrary::DbCopyTable(qint32 xHandle, std::unique_ptr<PdbTable>& xTable) {
    xTable.reset();
    PdbHandle* h = Get(xHandle);
    if (!h)
        return dbErrBadHandle;
    const PdbTable& t = *h->t;
    auto copy = std::make_unique<PdbTable>();
    copy->file = t.file;
    copy->arena = t.arena;
    copy->header = t.header;
    copy->fields = t.fields;
    copy->marked = t.marked;
    copy->records.reserve(h->LiveCount());
    for (const PdbRecord& r : t.records)
        if (!(r.flags & PdbRecord::kRemoved))
            copy->records.push_back(r);
    xTable = std::move(copy);
    return dbOK;
}

namespace {

// A table a handle can take: fields within the format's bounds, records within theirs.
bool FitsHandle(const PdbTable& xTable) {
    // Entries flagged removed are refused because DbPutTable sets the handle's count of them to 0.
    if (xTable.fields.size() > kMaxFields || xTable.records.size() + xTable.marked.size() > kMaxRecords)
        return false;
    for (const PdbRecord& r : xTable.records)
        if ((r.flags & PdbRecord::kRemoved) || r.length > kMaxRecordSize || r.id == 0 || r.id > kMaxUniqueId)
            return false;
    return true;
}

} // namespace

// Replaces the handle's whole table, fields included. The path, stamp and header stay those of the
// open, so the write still checks that the file on disk is the one first read.
qint32 PdbLibrary::DbPutTable(qint32 xHandle, std::unique_ptr<PdbTable> xTable) {
    PdbHandle* h = Get(xHandle);
    if (!h)
        return dbErrBadHandle;
    if (!xTable || !FitsHandle(*xTable))
        return dbErrBadArgument;
    if (const qint32 s = h->CheckWritable(); s != dbOK)
        return s;
    h->DropPending();
    h->t = std::move(xTable);
    h->removedCount = 0;
    h->seedRaised = false;
    h->DropIndex();
    h->ForgetOffsets();
    h->current = h->t->records.empty() ? -1 : 0;
    h->changed = true;
    h->verbatim = false;
    return dbOK;
}

qint32 PdbLibrary::DbPutFile(qint32 xHandle, const QByteArray& xBytes) {
    PdbHandle* h = Get(xHandle);
    if (!h)
        return dbErrBadHandle;
    std::unique_ptr<PdbTable> table = PdbDecoder::Decode(xBytes);
    if (!table)
        return dbErrBadArgument;
    if (const qint32 status = DbPutTable(xHandle, std::move(table)); status != dbOK)
        return status;
    // Set last, since DbPutTable clears it. From here until another change, Write puts the table's
    // file bytes down as they are, without a new date or modification number.
    h->verbatim = true;
    return dbOK;
}

// The bytes the handle's table came with; records changed since are not in them.
qint32 PdbLibrary::DbFileBytes(qint32 xHandle, QByteArray& xBytes) {
    xBytes.clear();
    PdbHandle* h = Get(xHandle);
    if (!h)
        return dbErrBadHandle;
    xBytes = h->t->file;
    return dbOK;
}

// Empty unless the last close wrote its file.
qint32 PdbLibrary::DbClosedFile(QByteArray& xBytes) {
    xBytes = d->closedFile;
    return dbOK;
}

} // namespace pdb
