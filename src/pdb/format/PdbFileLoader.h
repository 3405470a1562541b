// Reads a database file from disk for decoding: regular files only, opened without blocking
// (a named pipe or a device is refused, not waited on), and in stages, the header and record
// list first, so a file broken at its start is refused at once and no more is read than a
// valid file of that record list can hold.
#pragma once

#include "pdb/format/PdbDecoder.h"

#include <QString>
#include <QtGlobal>

#include <memory>

class QFile;

namespace pdb {

class PdbFileLoader {
public:
    struct Result {
        std::unique_ptr<PdbTable> table; // the decoded table, or null
        PdbProblem problem;              // the first rule broken, when the file was read
        QString error;                   // why the file could not be read, when it was not
        qint64 size = 0;                 // the file's size
    };

    static Result Load(const QString& xPath);
    // Checks every rule of the format as Load does, reading the file once through a small buffer
    // instead of holding it: the table's header, fields and record entries, without the records'
    // data (a file of any size is checked in a few megabytes). A file that breaks a rule is read
    // again whole, to tell the rule and where it breaks.
    static Result Check(const QString& xPath);
    // Opens xPath for reading into xFile when it is a regular file, without waiting on a named
    // pipe or a device and without a moment between the check and the open in which another
    // kind of file could take the name; xSize is the size of the file opened. False, with
    // xError saying why, otherwise.
    static bool OpenRegular(const QString& xPath, QFile& xFile, qint64& xSize, QString& xError);
    // The staged read and decode of a regular file open for reading, of xSize bytes.
    static Result Read(QFile& xFile, qint64 xSize);
    // What stands at xPath when it is neither a regular file nor a symbolic link (a link is not
    // followed): "it is a named pipe, not a regular file" and the like; empty otherwise, and
    // when nothing stands there.
    static QString NotRegularAt(const QString& xPath);
};

} // namespace pdb
