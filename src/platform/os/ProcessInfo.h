// What the process knows about how it was started: its command-line text and its own folder.
#pragma once

#include <QString>
#include <QStringList>

namespace platform::os {

// The text that follows the program's name on the command line, as the Windows shell passes it:
// on Windows the raw text; elsewhere the arguments, already unquoted by the shell, joined by a
// space and enclosed in double quotes (the empty text when there are none).
QString CommandLineText();

// The non-Windows form, from the arguments that follow the program's name.
QString QuotedArguments(const QStringList& xArguments);

// The Windows form, from the raw command line that starts with the program's name (quoted or not).
QString TextAfterProgramName(const QString& xRawCommandLine);

// The folder of the program's executable, without a trailing separator.
QString ProgramFolder();

} // namespace platform::os
