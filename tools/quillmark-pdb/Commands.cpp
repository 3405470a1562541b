// The list of commands, and what they share.
#include "Commands.h"

#include "pdb/modDB.h"
#include "pdb/os/FileLock.h"

#include <QFileInfo>

namespace pdbtool {

bool LockForReplacement(const QString& xTarget, std::unique_ptr<pdb::os::FileLock>& xLock, QString& xError) {
    if (!QFileInfo(QFileInfo(xTarget).absolutePath()).isDir())
        return true;
    xLock = pdb::os::FileLock::TakeForWrite(xTarget, xError);
    if (!xLock)
        xError = QStringLiteral("%1: %2").arg(xTarget, xError);
    return xLock != nullptr;
}

QList<CommandDef> AllCommands() {
    return {CreateCommand(), ImportCommand(), AlterCommand(), InfoCommand(), CheckCommand(), ExportCommand()};
}

QString DatabaseFile(const QString& xName) {
    const QString file = modDB::DatabaseFileName(xName);
    return file.isEmpty() ? xName : file;
}

} // namespace pdbtool
