// Messages about the file shown, shared by the explorer window and its update dialog.
#pragma once

#include <QString>

namespace explorer {

inline const QString kFileDoesNotExist = QStringLiteral("The selected file does not exist");
inline const QString kFileIsNotPdb = QStringLiteral("The selected file is not a PDB");
inline const QString kRecordNotInFile = QStringLiteral("The record is no longer in the file.");

} // namespace explorer
