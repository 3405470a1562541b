// The texts of the library's statuses.
#include "pdb/PdbStatus.h"

namespace pdb {

// Maps a status number to a sentence for an error message, through one switch with no shared
// state. The argument is a plain qint32, not a DbStatus, so a compiler cannot point out a missing
// case: a status added to the enum needs its text added here by hand, or it ends in the default
// text. The texts are fixed English, not run through a translation call.
QString DbStatusText(qint32 xStatus) {
    switch (xStatus) {
    case dbOK:
        return QStringLiteral("The operation succeeded.");
    case dbErrBadHandle:
        return QStringLiteral("The database handle is not open.");
    case dbErrNoCurrent:
        return QStringLiteral("No record is current.");
    case dbErrNoPending:
        return QStringLiteral("No record is being added or edited.");
    case dbErrBadField:
        return QStringLiteral("The field does not exist.");
    case dbErrBadKind:
        return QStringLiteral("The value's type does not fit the field.");
    case dbErrBadValue:
        return QStringLiteral("The value is not valid for the field.");
    case dbErrTooManyRecords:
        // The limit is spelled out in the text and follows from the 16-bit record count in the
        // file header.
        return QStringLiteral("The database already holds 65,535 records.");
    case dbErrRecordTooLong:
        return QStringLiteral("The record would be longer than 65,535 bytes.");
    case dbErrReadOnly:
        return QStringLiteral("The database file or its folder is read-only.");
    case dbErrChanged:
        return QStringLiteral("The database file was changed by someone else since it was opened.");
    case dbErrIO:
        return QStringLiteral("The database file could not be written.");
    case dbErrLocked:
        return QStringLiteral("Another program is writing the database file.");
    case dbErrGone:
        return QStringLiteral("The database file was deleted or moved since it was opened.");
    case dbErrBadLock:
        return QStringLiteral("The database file's lock (the name of the file with \".lock\" added) is not a regular "
                              "file; no write can take it.");
    // Differs from dbErrBadLock in that this text tells the user how to get past the refusal:
    // remove the lock once no program is writing.
    case dbErrForeignLock:
        return QStringLiteral("The database file's lock (the name of the file with \".lock\" added) is linked to "
                              "another file or belongs to another user; no write takes it. Remove it when no "
                              "program is writing the database.");
    case dbErrNoSpace:
        return QStringLiteral("There is no space left on the disk for the database file.");
    case dbErrBadArgument:
        return QStringLiteral("An argument has a value the PDB library does not accept.");
    // Reached by numbers outside the enum too; 99 gives "Unknown PDB library status 99."
    default:
        return QStringLiteral("Unknown PDB library status %1.").arg(xStatus);
    }
}

} // namespace pdb
