// File identity by device and inode, and what stands at a name, without following a link.
#include "safefile/TargetRules.h"

#include <QFile>
#include <QFileInfo>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace safefile {

// Answers, from what the file system says at the moment of the call, whether two names lead to one
// file and why a name may not be replaced. TargetRefusal asks NotRegularAt about the kind of thing
// first and only then about write permission; NotRegularAt and NotRegularBehind share NotRegular,
// whose flag decides whether a link is followed. An empty string means no objection. Nothing is
// kept between calls, so an answer can go stale, and FileReplacement asks both before creating its
// file and before placing it.
bool SameFile(const QString& xFirst, const QString& xSecond) {
    if (xFirst.isEmpty() || xSecond.isEmpty())
        return false;
#ifndef Q_OS_WIN
    struct stat first {};
    struct stat second {};
    // stat() follows links, so a link to a source counts as that source. A name that cannot be
    // examined, such as a target not yet there, matches nothing.
    if (::stat(QFile::encodeName(xFirst).constData(), &first) != 0 ||
        ::stat(QFile::encodeName(xSecond).constData(), &second) != 0)
        return false;
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
#else
    const QString first = QFileInfo(xFirst).canonicalFilePath();
    const QString second = QFileInfo(xSecond).canonicalFilePath();
    // The canonical path of a missing file is empty, so without the first test two missing names
    // would count as one file.
    return !first.isEmpty() && first.compare(second, Qt::CaseInsensitive) == 0;
#endif
}

namespace {

#ifdef Q_OS_WIN
QString NotRegular(const QString& xPath, bool xFollow) {
    const QFileInfo info(xPath);
    // The link is settled first, because isFile() and isDir() look through it and would describe
    // its destination.
    if ((info.isSymLink() && !xFollow) || !info.exists() || info.isFile())
        return QString();
    return info.isDir() ? QStringLiteral("it is a folder, not a regular file")
                        : QStringLiteral("it is not a regular file");
}
#else
QString NotRegular(const QString& xPath, bool xFollow) {
    const QByteArray path = QFile::encodeName(xPath);
    struct stat st {};
    // Only lstat() can report a link here. A failed call gives the empty answer whatever its
    // cause.
    if ((xFollow ? ::stat(path.constData(), &st) : ::lstat(path.constData(), &st)) != 0 || S_ISREG(st.st_mode) ||
        S_ISLNK(st.st_mode))
        return QString();
    if (S_ISDIR(st.st_mode))
        return QStringLiteral("it is a folder, not a regular file");
    if (S_ISFIFO(st.st_mode))
        return QStringLiteral("it is a named pipe, not a regular file");
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
        return QStringLiteral("it is a device, not a regular file");
    if (S_ISSOCK(st.st_mode))
        return QStringLiteral("it is a socket, not a regular file");
    return QStringLiteral("it is not a regular file");
}
#endif

} // namespace

QString NotRegularAt(const QString& xPath) {
    return NotRegular(xPath, false);
}

QString NotRegularBehind(const QString& xPath) {
    return NotRegular(xPath, true);
}

QString TargetRefusal(const QString& xTarget) {
    if (QString kind = NotRegularAt(xTarget); !kind.isEmpty())
        return kind;
#ifndef Q_OS_WIN
    // A file without any write permission bit counts as read-only even for a user (such as
    // root) whom the system would let write.
    const QByteArray path = QFile::encodeName(xTarget);
    struct stat st {};
    // Mode 0444 has no write bit and is refused at once; 0644 passes that test, and access() then
    // decides for this user. A link is not S_ISREG under lstat(), so its destination's permissions
    // do not count.
    if (::lstat(path.constData(), &st) == 0 && S_ISREG(st.st_mode) &&
        ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(path.constData(), W_OK) != 0))
        return QStringLiteral("it is read-only");
#else
    const QFileInfo info(xTarget);
    if (info.isFile() && !info.isSymLink() && !info.isWritable())
        return QStringLiteral("it is read-only");
#endif
    return QString();
}

} // namespace safefile
