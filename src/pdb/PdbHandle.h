// One open handle of the PDB library: the table as read, where the handle stands (current
// record, pending record), an index from unique ID to record, what it changed, and the
// checked write of its changes.
#pragma once

#include "pdb/format/PdbTable.h"
#include "pdb/os/PdbOs.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <memory>
#include <vector>

namespace pdb {

struct PdbHandle {
    enum class Pending { None, Add, Edit };

    QString path;
    std::unique_ptr<PdbTable> t;
    os::FileStamp stamp; // the file as read, to notice a change by someone else
    QByteArray header;   // its first 78 bytes

    qint64 current = -1;      // index into t->records, -1 in the end-of-records state
    quint32 removedCount = 0; // entries of t->records flagged removed, dropped by Compact()
    Pending pending = Pending::None;
    std::vector<QByteArray> pendingValues; // encoded, one per field
    quint32 pendingLength = 0;
    bool writeChecked = false; // the first change passed the writability check
    bool changed = false;
    bool seedRaised = false; // the seed was compared with the IDs in the file
    bool verbatim = false;   // the table is the file t->file holds, written as it is (any later change clears it)

    quint32 LiveCount() const { return quint32(t->records.size()) - removedCount; }

    // The first record at or after xFrom that is not removed; -1 past the last.
    qint64 NextLive(qint64 xFrom);
    void Remove(qint64 xIndex);

    // The index from unique ID to record is built by the second lookup after an open, a sort or
    // a compaction; the first walks the records (a command that looks up one record, as a change
    // of one value does, never pays for the index).
    void DropIndex() {
        idSlots.clear();
        scanned = false;
    }
    void AddToIndex(qint32 xIndex);
    // The index of the record with that unique ID, or -1.
    qint64 Find(qint32 xId) const;
    // Drops removed entries once they are many (or always), keeping the current record current.
    void Compact(bool xAlways);

    // Where each field of the current record starts in its data.
    const std::vector<quint32>& OffsetsOfCurrent() {
        if (offsetsOf != current)
            FillOffsets();
        return offsets;
    }
    // The current record's index changed under the cached offsets.
    void ForgetOffsets() { offsetsOf = -1; }
    void DropPending();
    // The unique ID of a new record: the seed, or past 0xFFFFFF the lowest unused ID.
    quint32 NewId();

    // The check before a handle's first change: the file must be writable and unchanged.
    qint32 CheckWritable();
    // Writes the table over the file under the file's lock; a status. After a write, xWritten
    // holds the table as the new file reads and xStamp that file's stamp.
    qint32 Write(std::unique_ptr<PdbTable>& xWritten, os::FileStamp& xStamp);

private:
    size_t Slot(quint32 xId) const { return size_t((xId * 0x9E3779B1u) >> (32 - slotBits)); }
    void PutInIndex(qint32 xIndex) const;
    void BuildIndex() const;
    bool SameFileAsRead() const;
    void FillOffsets();

    // Open-addressing index from unique ID to record index; idSlots may point at removed
    // entries, which a lookup treats as absent.
    mutable std::vector<qint32> idSlots; // empty until the first lookup
    mutable int slotBits = 0;
    mutable bool scanned = false; // a lookup has walked the records since the index was dropped
    // Field offsets of the record at offsetsOf, so reading a record's fields walks it once.
    qint64 offsetsOf = -1;
    std::vector<quint32> offsets;
};

} // namespace pdb
