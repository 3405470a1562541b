// The list of commands.
#include "Commands.h"

namespace pdbtool {

QList<CommandDef> AllCommands() {
    QList<CommandDef> commands{CreateCommand(), ImportCommand(), InfoCommand(), CheckCommand()};
#ifdef QM_PDBTOOL_EXPORT
    commands.append(ExportCommand());
#endif
    commands.append(PrintCommand());
    return commands;
}

} // namespace pdbtool
