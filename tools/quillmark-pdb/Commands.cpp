// The list of commands.
#include "Commands.h"

namespace pdbtool {

QList<CommandDef> AllCommands() {
    return {CreateCommand(), ImportCommand(), InfoCommand(), CheckCommand(), ExportCommand()};
}

} // namespace pdbtool
