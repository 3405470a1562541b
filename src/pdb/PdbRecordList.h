// Records taken out of a handle, or to be put into one, with the unique-ID seed they go with:
// what an edit history keeps of the records a change touched. The entries' data lie in one
// block, so a copy of a whole table is one allocation.
#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <vector>

namespace pdb {

struct PdbRecordList {
    struct Entry {
        quint32 id = 0;
        quint32 offset = 0; // into data
        quint32 length = 0;
        quint8 attributes = 0; // delete, dirty, busy, secret bits and the category, as in the file
    };
    quint32 seed = 0; // the header's unique-ID seed
    std::vector<Entry> entries;
    QByteArray data;

    // Memory the list holds, for a bound on what a history keeps.
    qint64 Bytes() const {
        return qint64(sizeof(PdbRecordList)) + qint64(entries.capacity() * sizeof(Entry)) + data.capacity();
    }
};

} // namespace pdb
