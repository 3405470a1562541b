// The list of commands.
#include "Commands.h"

namespace pdbtool {

QList<CommandDef> AllCommands() {
    return {CreateCommand(), ImportCommand(), AlterCommand(), InfoCommand(),
            CheckCommand(),  ExportCommand(), PrintCommand()};
}

} // namespace pdbtool
