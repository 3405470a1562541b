// The program's data folders: its own folder, then the installed data folder.
#include "platform/os/DataFolders.h"

#include <QDir>
#include <QFileInfo>

namespace platform::os {

QStringList DataFolders(const QString& xProgramFolder) {
    QStringList folders{xProgramFolder};
    // Relative to the program first, so a tree installed under DESTDIR or unpacked from the
    // .tar.gz finds its own data wherever it lies.
    const QString relative = QDir::cleanPath(QDir(xProgramFolder).filePath(QStringLiteral(QM_DATA_FROM_BIN)));
    if (!folders.contains(relative))
        folders.append(relative);
    const QString configured = QDir::cleanPath(QStringLiteral(QM_DATA_DIR));
    if (!folders.contains(configured))
        folders.append(configured);
    return folders;
}

QString FolderHolding(const QString& xName, const QString& xProgramFolder) {
    for (const QString& folder : DataFolders(xProgramFolder)) {
        if (QFileInfo(QDir(folder).filePath(xName)).isFile())
            return folder;
    }
    return xProgramFolder;
}

} // namespace platform::os
