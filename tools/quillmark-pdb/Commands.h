// The commands of quillmark-pdb: each has a name, its help and its options, and a function
// that does its work and returns the exit status.
#pragma once

#include "CommandLine.h"

#include <QList>
#include <QString>

namespace pdbtool {

struct CommandDef {
    QString name;
    QString summary; // one line for the general help
    QString help;    // the command's --help text
    QList<OptionSpec> options;
    int (*run)(const CommandLine& xArgs) = nullptr;
};

CommandDef CreateCommand();
CommandDef ImportCommand();
CommandDef InfoCommand();
CommandDef CheckCommand();
CommandDef ExportCommand();
CommandDef PrintCommand();
CommandDef AlterCommand();

// Every command but print, in the order the general help lists them; print comes last, in the
// print program only.
QList<CommandDef> AllCommands();

// The file a DATABASE argument names, as the access layer finds it: the name itself when it is
// there, else with ".pdb" added; the name unchanged when neither is there.
QString DatabaseFile(const QString& xName);

} // namespace pdbtool
