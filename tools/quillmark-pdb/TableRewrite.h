// A database read whole to be written back changed by the engine's own write at close: under
// the file's lock, refused when the file on disk is no longer the one read, replaced in one rename.
#pragma once

#include "pdb/PdbHandle.h"
#include "pdb/format/PdbTable.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <memory>

namespace pdbtool {

class TableRewrite {
public:
    // Reads and decodes the file at xPath; false with xError saying why it cannot be used.
    bool Read(const QString& xPath, QString& xError);
    const pdb::PdbTable& Table() const { return *table_; }

    // A status of the PDB library: dbOK, or why the file may not be written now.
    qint32 CheckWritable() const;
    // Puts xTable in place of the file read (dated now, its modification number one higher):
    // dbOK, or the status that tells why the file is left as it was.
    qint32 Write(const pdb::PdbTable& xTable) const;

private:
    // The file as read (the file itself, links resolved, its stamp and header bytes), which the
    // engine checks and writes; it holds a table only while a write is under way.
    mutable pdb::PdbHandle file_;
    std::unique_ptr<pdb::PdbTable> table_;
};

} // namespace pdbtool
