// Where the program finds the files it reads beside itself, such as the find dialog's clip:
// its own folder first, then the shared data folder of an installed program.
#pragma once

#include <QString>
#include <QStringList>

namespace platform::os {

// The folders to look in, in this order, for a program whose executable is in xProgramFolder:
// that folder, the data folder of the tree it is installed in, and the data folder of the
// configured installation.
QStringList DataFolders(const QString& xProgramFolder);

// The first of DataFolders(xProgramFolder) that holds a file named xName; xProgramFolder when
// none does, so that a missing file is looked for, and missed, where the program keeps it.
QString FolderHolding(const QString& xName, const QString& xProgramFolder);

} // namespace platform::os
