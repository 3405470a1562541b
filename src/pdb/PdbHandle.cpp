// A handle's navigation over its table, its unique-ID index, and the write at close.
#include "pdb/PdbHandle.h"

#include "pdb/EngineClock.h"
#include "pdb/PdbStatus.h"
#include "pdb/format/ValueCodec.h"
#include "pdb/os/FileLock.h"

#include <QDateTime>
#include <QFile>

#include <algorithm>

namespace pdb {

namespace {

QByteArray ReadHeader(const QString& xPath) {
    QFile f(xPath);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.read(kHeaderSize);
}

} // namespace

// A removed entry's offset holds the index to look at next, so runs of removed entries
// are crossed in a jump (shortened on the way, as in union-find), whatever the order of deletes.
qint64 PdbHandle::NextLive(qint64 xFrom) {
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

void PdbHandle::Remove(qint64 xIndex) {
    PdbRecord& r = t->records[size_t(xIndex)];
    r.flags |= PdbRecord::kRemoved;
    r.offset = quint32(xIndex + 1);
    ++removedCount;
}

void PdbHandle::PutInIndex(qint32 xIndex) const {
    const size_t mask = idSlots.size() - 1;
    const quint32 id = t->records[size_t(xIndex)].id;
    size_t s = Slot(id);
    while (idSlots[s] >= 0 && t->records[size_t(idSlots[s])].id != id)
        s = (s + 1) & mask;
    idSlots[s] = xIndex;
}

void PdbHandle::BuildIndex() const {
    slotBits = 4;
    while ((size_t(1) << slotBits) < 2 * t->records.size() + 2)
        ++slotBits;
    idSlots.assign(size_t(1) << slotBits, -1);
    for (size_t i = 0; i < t->records.size(); ++i)
        if (!(t->records[i].flags & PdbRecord::kRemoved))
            PutInIndex(qint32(i));
}

void PdbHandle::AddToIndex(qint32 xIndex) {
    if (idSlots.empty())
        return; // the first lookup builds it with this record
    if (2 * t->records.size() + 2 > idSlots.size())
        BuildIndex();
    else
        PutInIndex(xIndex);
}

qint64 PdbHandle::Find(qint32 xId) const {
    if (xId <= 0 || quint32(xId) > kMaxUniqueId)
        return -1;
    if (idSlots.empty() && !scanned) {
        scanned = true;
        const auto& records = t->records;
        for (size_t i = 0; i < records.size(); ++i)
            if (records[i].id == quint32(xId) && !(records[i].flags & PdbRecord::kRemoved))
                return qint64(i);
        return -1;
    }
    if (idSlots.empty())
        BuildIndex();
    const size_t mask = idSlots.size() - 1;
    for (size_t s = Slot(quint32(xId)); idSlots[s] >= 0; s = (s + 1) & mask) {
        const PdbRecord& r = t->records[size_t(idSlots[s])];
        if (r.id == quint32(xId))
            return r.flags & PdbRecord::kRemoved ? -1 : idSlots[s];
    }
    return -1;
}

void PdbHandle::Compact(bool xAlways) {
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
    DropIndex();
}

void PdbHandle::FillOffsets() {
    const PdbRecord& r = t->records[size_t(current)];
    const char* data = t->DataOf(r);
    offsets.resize(t->fields.size());
    quint32 at = 0;
    for (size_t f = 0; f < t->fields.size(); ++f) {
        offsets[f] = at;
        at += codec::ValueSize(t->fields[f].type, data + at);
    }
    offsetsOf = current;
}

void PdbHandle::DropPending() {
    pending = Pending::None;
    pendingValues.clear();
    pendingLength = 0;
}

quint32 PdbHandle::NewId() {
    quint32& seed = t->header.uniqueIdSeed;
    if (!seedRaised) {
        // A seed from another writer may not be above the IDs in use.
        quint32 maxId = 0;
        for (const auto* list : {&t->records, &t->marked})
            for (const auto& r : *list)
                maxId = std::max(maxId, r.id);
        seed = std::max({seed, maxId + 1, 1u});
        seedRaised = true;
    }
    if (seed <= kMaxUniqueId)
        return seed++;
    std::vector<bool> used(kMaxUniqueId + 1);
    for (const auto* list : {&t->records, &t->marked})
        for (const auto& r : *list)
            if (!(r.flags & PdbRecord::kRemoved))
                used[r.id] = true;
    quint32 id = 1;
    while (used[id])
        ++id; // at most 65,535 IDs are in use, so a free one exists
    return id;
}

bool PdbHandle::SameFileAsRead() const {
    return os::StampOf(path) == stamp && ReadHeader(path) == header;
}

qint32 PdbHandle::CheckWritable() {
    if (writeChecked)
        return dbOK;
    // A file that is gone cannot be written either, but read-only is not what happened.
    if (!os::StampOf(path).exists)
        return dbErrGone;
    if (!os::IsWritable(path))
        return dbErrReadOnly;
    if (!SameFileAsRead())
        return dbErrChanged;
    writeChecked = true;
    return dbOK;
}

qint32 PdbHandle::Write(std::unique_ptr<PdbTable>& xWritten, os::FileStamp& xStamp) {
    os::FileLock::Status taken = os::FileLock::Status::Failed;
    const auto lock = os::FileLock::Take(path, os::FileLock::kWriteTimeoutMs, taken);
    switch (taken) {
    case os::FileLock::Status::Held:
        break;
    case os::FileLock::Status::Busy:
        return dbErrLocked;
    case os::FileLock::Status::NotAFile:
        return dbErrBadLock;
    case os::FileLock::Status::NotOwn:
        return dbErrForeignLock;
    case os::FileLock::Status::NoSpace:
        return dbErrNoSpace;
    case os::FileLock::Status::Failed:
        return dbErrIO;
    }
    if (!SameFileAsRead())
        return os::StampOf(path).exists ? dbErrChanged : dbErrGone;
    // Marked read-only since the first change: a rename would still replace it.
    if (!os::IsWritable(path))
        return dbErrReadOnly;
    // With the lock held no other writer of this file is at work: a temporary file of its
    // is what a killed write left.
    os::RemoveLeftTemporaryFiles(path);
    auto asWritten = std::make_unique<PdbTable>();
    QByteArray bytes;
    if (verbatim) {
        // A file put back whole (an undo of a design change) keeps its own header.
        bytes = t->file;
        *asWritten = *t;
    } else {
        PdbHeader written = t->header;
        written.modificationDate = PdbHeader::PalmSeconds(ClockNow());
        ++written.modificationNumber;
        bytes = t->Encode(written, asWritten.get());
    }
    switch (os::ReplaceFile(path, bytes)) {
    case os::WriteResult::Done:
        // Taken while the lock is held, so it is the stamp of the file just written.
        xStamp = os::StampOf(path);
        xWritten = std::move(asWritten);
        return dbOK;
    case os::WriteResult::NoSpace:
        return dbErrNoSpace;
    case os::WriteResult::Failed:
        break;
    }
    return dbErrIO;
}

} // namespace pdb
