// A database read whole to be written back changed, as the engine writes at close: under the
// file's lock, refused when the file on disk is no longer the one read, replaced in one rename.
#pragma once

#include "pdb/format/PdbTable.h"
#include "pdb/os/PdbOs.h"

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
    bool SameFileAsRead() const;

    QString path_; // the file itself, links resolved
    pdb::os::FileStamp stamp_;
    QByteArray header_; // the header bytes read
    std::unique_ptr<pdb::PdbTable> table_;
};

} // namespace pdbtool
