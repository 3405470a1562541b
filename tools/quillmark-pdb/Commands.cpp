// The list of commands.
#include "Commands.h"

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
    return {CreateCommand(), ImportCommand(), InfoCommand(), CheckCommand(), ExportCommand(), PrintCommand()};
}

} // namespace pdbtool
