// Output of the command-line tool: results on standard output, errors and progress on
// standard error, in the locale's encoding.
#pragma once

#include <QString>

namespace pdbtool {

// Exit statuses.
constexpr int kExitOk = 0;
constexpr int kExitFailure = 1; // the work failed
constexpr int kExitUsage = 2;   // wrong usage

void PrintOut(const QString& xText); // a line on standard output
void PrintErr(const QString& xText); // a line on standard error
// "quillmark-pdb COMMAND: TEXT" on standard error; returns kExitFailure.
int Fail(const QString& xCommand, const QString& xText);
// The message, then a hint at --help, on standard error; returns kExitUsage.
int UsageError(const QString& xCommand, const QString& xText);
bool ErrIsTerminal();
// "1 record", "0 records", "2 records": the count and the noun, plural unless the count is 1.
QString Counted(qint64 xCount, const QString& xNoun);
// The text with its control characters (C0, DEL and C1) and bidirectional formatting characters
// shown as JSON writes them ("\n", "\u001b", "\u202e"), for text from a file or a file's name:
// on a terminal it can neither move the cursor, start a line of its own nor turn the text
// around. Every line the tool prints goes through it.
QString ShownEscaped(const QString& xText);

} // namespace pdbtool
