// The list of commands, and what they share.
#include "Commands.h"

#include "pdb/modDB.h"

namespace pdbtool {

QList<CommandDef> AllCommands() {
    return {CreateCommand(), ImportCommand(), AlterCommand(), InfoCommand(), CheckCommand(), ExportCommand()};
}

QString DatabaseFile(const QString& xName) {
    const QString file = modDB::DatabaseFileName(xName);
    return file.isEmpty() ? xName : file;
}

} // namespace pdbtool
