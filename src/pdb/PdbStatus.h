// The status every operation of the PDB library returns: dbOK, or the reason it failed.
#pragma once

#include <QString>
#include <QtGlobal>

namespace pdb {

enum DbStatus : qint32 {
    dbOK = 0,
    dbErrBadHandle = 1,      // the handle is not open
    dbErrNoCurrent = 2,      // no record is current (end-of-records state)
    dbErrNoPending = 3,      // no pending record to set or update
    dbErrBadField = 4,       // field index or selector out of range
    dbErrBadKind = 5,        // the value or receiver kind does not fit the field
    dbErrBadValue = 6,       // the value is not valid for the field (range, text, NaN)
    dbErrTooManyRecords = 7, // the file already holds 65,535 records (the table's and those marked deleted)
    dbErrRecordTooLong = 8,  // the record's data would pass 65,535 bytes
    dbErrReadOnly = 9,       // the file or its folder cannot be written
    dbErrChanged = 10,       // the file on disk is no longer the one this handle read
    dbErrIO = 11,            // creating, writing, flushing or renaming the new file failed
    dbErrLocked = 12,        // another writer holds the file's lock
    dbErrBadArgument = 13,   // a constant argument has a value this library does not define
    dbErrGone = 14,          // the file was deleted or moved since this handle read it
    dbErrBadLock = 15,       // what stands at the lock file's name is not a regular file
    dbErrNoSpace = 16,       // the disk (or the user's quota) is full
    dbErrForeignLock = 17,   // the lock file has other names (hard links) or another owner
};

// Text for a status, for error messages.
QString DbStatusText(qint32 xStatus);

} // namespace pdb
