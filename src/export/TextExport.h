// The delimited-text writer: a database file's table as a tab- or comma-delimited text file.
// The export window and the command-line tool both call it; it needs QtCore only.
#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>

namespace TextExport {

enum class ExportFailure {
    None,
    SameFile,    // the target names the source database itself
    NotAPdb,     // the source does not open as a table database
    NoFields,    // the table has no fields: nothing is written
    ReadFailed,  // reading the table raised an error
    WriteFailed, // the target could not be created, written or put in place
    Refused,     // the caller's check of the source said no: nothing is written or shown
};

// What a caller may add to an export.
struct ExportHooks {
    // Called once the source was opened, or failed to open (xOpened empty), with the file that
    // opened and its record count; false ends the export there, writing and showing nothing.
    std::function<bool(const QString& xOpened, qint64 xRecords)> checkSource;
    // Called as record lines are written (every few thousand, and after the last).
    std::function<void(qint64 xDone, qint64 xTotal)> progress;
};

struct ExportResult {
    bool ok = false;
    ExportFailure failure = ExportFailure::None;
    QString reason;     // what went wrong, naming the file; empty on success
    qint64 records = 0; // record lines written
};

// The delimiter for a target file type: 1 a tab, 2 a comma. Any other value means no type
// was chosen (the name was typed): a comma for a ".csv" name in any letter case, else a tab.
QString DelimiterFor(quint8 xTargetFormat, const QString& xTarget);

// Why the export would not replace what stands at xTarget: "it is a named pipe, not a regular
// file" (a folder, a device and the like), or "it is read-only" for a regular file without write
// permission (for any user, root included). Empty when it may be written; a symbolic link is
// replaced, never followed, so it is never refused here.
QString TargetRefusal(const QString& xTarget);

// The message that refuses a target which is the source database itself.
QString SameFileReason(const QString& xTarget);

// Writes the table of the database xPDB (its name with or without ".pdb") to xTarget, reading
// it once: the
// field-names line, an empty line, then one line per record as the access layer gives it,
// each ended by CR LF, in the system's 8-bit code page without a byte-order mark. With the
// "," delimiter each String value is quoted with a double quote inside it doubled, and any other
// value or field name holding a comma, a double quote or a line break is quoted, so every
// reader splits the lines back into the values the access layer gives. The target is written
// beside itself under a temporary name and put in place only when complete, so a failure
// leaves an old target as it was; a symbolic link at the target's name is replaced by the file,
// never written through, and a folder, named pipe or device there is refused. A target that is the file opened as the
// source (by any name or link) is refused. Messages go through platform::MsgBox with title xTitle: that refusal, the
// source that does not open, a read error and a write error; a table without fields fails silently (the caller reports
// it). Opens and closes the database itself.
ExportResult ExportToText(const QString& xPDB, const QString& xTarget, const QString& xDelimiter, const QString& xTitle,
                          const ExportHooks& xHooks = {});

} // namespace TextExport
