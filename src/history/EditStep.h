// One step of an edit history: a change written to a database file, kept so it can be taken
// back and made again. A small change keeps the records it touched before and after; a
// wholesale one (delete all, sort) keeps a copy of the record list and the order after it; a
// change of the table's design keeps the file before and after it, put back byte for byte.
#pragma once

#include "pdb/PdbRecordList.h"
#include "pdb/modDB.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <vector>

namespace history {

struct EditStep {
    modDB::ChangeKind kind = modDB::ChangeKind::Add;
    QString name;               // what the menu calls it: "Delete Record", "Change of City"
    pdb::PdbRecordList before;  // the record (Modify, Delete), every record (DeleteAll, Sort, DeleteSeveral), or
                                // only the seed (Add, AddSeveral)
    pdb::PdbRecordList after;   // the records added or changed (Add, AddSeveral, Modify); unused otherwise
    std::vector<quint32> order; // DeleteAll, Sort, DeleteSeveral: the entries of before in their order after it
    qint32 position = -1;       // Add, Delete: the record's place in the table; AddSeveral: the first new
                                // record's; DeleteSeveral: the first deleted record's among before's entries
    qint32 field = -1;          // Modify: the field changed
    QByteArray fileBefore;      // Design: the file's bytes before the change
    QByteArray fileAfter;       // Design: the file's bytes as the change wrote them

    // Where the grid shows a step once it is undone or redone: a record (when it is there), else
    // the record at a place, and the column of a changed field.
    struct Place {
        qint32 recordID = 0;
        qint32 position = 0;
        qint32 field = -1;
    };

    // Writes the step's records back (xBackward) or forward into the current database.
    Place Apply(bool xBackward) const;
    qint64 Bytes() const;
};

} // namespace history
