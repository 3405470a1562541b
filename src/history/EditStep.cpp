// A step taken back or made again through the access layer's record puts.
#include "history/EditStep.h"

namespace history {

namespace {

qint32 FirstId(const pdb::PdbRecordList& xList) {
    return xList.entries.empty() ? 0 : qint32(xList.entries.front().id);
}

// The entries of xList in xOrder, over the same data block (shared, not copied).
pdb::PdbRecordList Reordered(const pdb::PdbRecordList& xList, const std::vector<quint32>& xOrder) {
    pdb::PdbRecordList out;
    out.seed = xList.seed;
    out.data = xList.data;
    out.entries.reserve(xOrder.size());
    for (const quint32 i : xOrder)
        out.entries.push_back(xList.entries[i]);
    return out;
}

} // namespace

EditStep::Place EditStep::Apply(bool xBackward) const {
    using modDB::ChangeKind;
    switch (kind) {
    case ChangeKind::Add:
        if (xBackward) {
            pdb::PdbRecordList added = after;
            added.seed = before.seed;
            modDB::RemoveRecords(added);
            return {0, position, -1};
        }
        modDB::PutRecord(after, position);
        return {FirstId(after), position, -1};
    case ChangeKind::Modify:
        modDB::PutRecord(xBackward ? before : after, position);
        return {FirstId(before), position, field};
    case ChangeKind::Delete:
        if (xBackward) {
            modDB::PutRecord(before, position);
            return {FirstId(before), position, -1};
        }
        modDB::RemoveRecords(before);
        return {0, position, -1};
    case ChangeKind::DeleteAll:
    case ChangeKind::Sort:
        modDB::PutRecords(xBackward ? before : Reordered(before, order));
        return {0, 0, -1};
    case ChangeKind::Design:
        modDB::PutFile(xBackward ? fileBefore : fileAfter);
        return {0, 0, -1};
    case ChangeKind::DeleteSeveral: {
        modDB::PutRecords(xBackward ? before : Reordered(before, order));
        // Undone, the first record deleted is shown; redone, the one now at its place.
        const bool known = xBackward && position >= 0 && size_t(position) < before.entries.size();
        return {known ? qint32(before.entries[size_t(position)].id) : 0, qMax(0, position), -1};
    }
    case ChangeKind::AddSeveral:
        if (xBackward) {
            pdb::PdbRecordList added = after;
            added.seed = before.seed;
            modDB::RemoveRecords(added);
            return {0, position, -1};
        }
        modDB::PutRecord(after, -1); // each at the end, in their order
        return {FirstId(after), position, -1};
    }
    return {};
}

qint64 EditStep::Bytes() const {
    return qint64(sizeof(EditStep)) + before.Bytes() + after.Bytes() + qint64(order.capacity() * sizeof(quint32)) +
           name.capacity() * qint64(sizeof(QChar)) + fileBefore.size() + fileAfter.size();
}

} // namespace history
