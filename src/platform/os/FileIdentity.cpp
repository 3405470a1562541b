// The file identity check: device and inode on POSIX systems, the canonical path elsewhere.
#include "platform/os/FileIdentity.h"

#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <QFile>

#include <sys/stat.h>
#endif

namespace platform::os {

bool SameFile(const QString& xFirst, const QString& xSecond) {
    if (xFirst.isEmpty() || xSecond.isEmpty())
        return false;
#ifdef Q_OS_UNIX
    // stat follows symbolic links, so a link and its file share device and inode.
    struct stat first {};
    struct stat second {};
    if (::stat(QFile::encodeName(xFirst).constData(), &first) != 0 ||
        ::stat(QFile::encodeName(xSecond).constData(), &second) != 0)
        return false;
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
#else
    const QString first = QFileInfo(xFirst).canonicalFilePath();
    const QString second = QFileInfo(xSecond).canonicalFilePath();
    if (first.isEmpty() || second.isEmpty())
        return false;
#ifdef Q_OS_WIN
    return first.compare(second, Qt::CaseInsensitive) == 0;
#else
    return first == second;
#endif
#endif
}

} // namespace platform::os
