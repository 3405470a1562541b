// Messages about the file shown, shared by the explorer window and its update dialog.
#pragma once

#include "pdb/modDB.h"

#include <QFileInfo>
#include <QString>

namespace explorer {

inline const QString kFileDoesNotExist = QStringLiteral("The selected file does not exist");
inline const QString kFileIsNotPdb = QStringLiteral("The selected file is not a PDB");
// What a window says of a database name that leads to no regular file: that nothing is there,
// or that what is there is no PDB and what it is (a folder, a named pipe, a device, a socket), as
// the access layer tells it.
inline QString NoRegularFileMessage(const QString& xName) {
    const QString why = QFileInfo::exists(xName) ? modDB::OpenFailureReason(xName) : QString();
    return why.isEmpty() ? kFileDoesNotExist : kFileIsNotPdb + QStringLiteral("\r\n") + why;
}
inline const QString kRecordNotInFile = QStringLiteral("The record is no longer in the file.");

} // namespace explorer
