// ScratchTable: a fixture table written into a temporary folder, cleaned up after the test.
#include "support/ScratchTable.h"

#include "pdb/os/PdbOs.h"

#include <QFile>
#include <QFileInfo>

namespace support {

ScratchTable::ScratchTable(const PdbFixture& xFixture, const QString& xName)
    : file_(dir_.Path(xName + QStringLiteral(".pdb"))) {
    if (dir_.IsValid() && xFixture.Save(file_))
        original_ = TempDir::ReadAll(file_);
}

ScratchTable::~ScratchTable() {
    pdb::os::SetFaultHook({});
    QFile::setPermissions(QFileInfo(file_).absolutePath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile::setPermissions(file_, QFile::ReadOwner | QFile::WriteOwner);
}

} // namespace support
