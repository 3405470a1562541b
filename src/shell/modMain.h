// The program's entry routine and the start-up module's helpers.
#pragma once

#include "platform/os/modMainHelpers.h"

#include <QString>

namespace modMain {

// Starts the program with the platform's command-line text and the program's own folder.
void Main();

// Registers the PDB library once per program folder, then shows the splash window when
// xCommandLine is blank, or else the main window with an explorer on the file it names.
void Main(const QString& xCommandLine, const QString& xProgramFolder);

// True when the command line names no file: it is empty or spaces, or it holds only a pair of
// quotes around nothing but spaces.
bool IsBlankCommandLine(const QString& xCommandLine);

// The file name in a command-line argument: its first and last characters dropped, as the shell
// encloses a name in double quotes. A single character gives the empty name.
QString FileNameFromArgument(const QString& xArgument);

// Starts the registration of the PDB library unless the marker Reg.log is in xProgramFolder,
// then writes the marker. A marker that cannot be written is skipped silently.
void RegisterPdbLibrary(const QString& xProgramFolder);

// The command that registers the PDB library kept in the system folder xSystemDirectory.
QString RegistrationCommand(const QString& xSystemDirectory);

} // namespace modMain
