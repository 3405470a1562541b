// Writes through a temporary file in the target's folder, then renames it (or links it,
// when an existing target must not be replaced, so the refusal holds even against a race).
#include "import/NewFileSaver.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace textimport {

namespace {

QString ErrnoText(int xErr) { return QString::fromLocal8Bit(std::strerror(xErr)); }

mode_t NewFileMode(const QString& xPath) {
    struct stat st {};
    if (::stat(QFile::encodeName(xPath).constData(), &st) == 0)
        return st.st_mode & 07777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Writes every byte, going on after short writes; false with errno set when the system refuses.
bool WriteAll(int xFd, const QByteArray& xBytes) {
    const char* data = xBytes.constData();
    qsizetype left = xBytes.size();
    while (left > 0) {
        const ssize_t written = ::write(xFd, data, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            if (written == 0)
                errno = EIO;
            return false;
        }
        data += written;
        left -= written;
    }
    return true;
}

// A file without any write permission bit counts as read-only even for a user (such as root)
// whom the system would let write, as the engine counts it.
bool IsReadOnly(const QString& xPath) {
    const QByteArray path = QFile::encodeName(xPath);
    struct stat st {};
    if (::stat(path.constData(), &st) != 0)
        return false;
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(path.constData(), W_OK) != 0;
}

void SyncFolder(const QString& xFolder) {
    const int fd = ::open(QFile::encodeName(xFolder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

bool NewFileSaver::Save(const QString& xPath, const QByteArray& xBytes, bool xReplace, QString& xError) {
    const QFileInfo target(xPath);
    const QString folder = target.absolutePath();
    if (!QFileInfo(folder).isDir()) {
        xError = QStringLiteral("the folder %1 does not exist").arg(QDir::toNativeSeparators(folder));
        return false;
    }
    if (target.isDir()) {
        xError = QStringLiteral("%1 is a folder").arg(xPath);
        return false;
    }
    if (!xReplace && (target.exists() || target.isSymLink())) {
        xError = QStringLiteral("%1 already exists (--force replaces it)").arg(xPath);
        return false;
    }
    if (IsReadOnly(xPath)) {
        xError = QStringLiteral("%1 is read-only; it is not replaced").arg(xPath);
        return false;
    }

    // A short name of fixed length, so a target name of any allowed length has room beside it.
    QTemporaryFile temp(folder + QStringLiteral("/.qm-new-XXXXXXXX.tmp"));
    temp.setAutoRemove(true);
    if (!temp.open() || temp.fileName().isEmpty()) {
        xError = QStringLiteral("cannot create a file in %1: %2").arg(QDir::toNativeSeparators(folder), temp.errorString());
        return false;
    }
    // Written straight to the descriptor, so a full disk is named by the system's reason.
    if (!WriteAll(temp.handle(), xBytes)) {
        xError = QStringLiteral("cannot write %1: %2").arg(xPath, ErrnoText(errno));
        return false;
    }
    ::fchmod(temp.handle(), NewFileMode(xPath));
    if (::fsync(temp.handle()) != 0) {
        xError = QStringLiteral("cannot flush %1 to disk: %2").arg(temp.fileName(), ErrnoText(errno));
        return false;
    }
    temp.close();

    const QByteArray from = QFile::encodeName(temp.fileName());
    const QByteArray to = QFile::encodeName(target.absoluteFilePath());
    if (xReplace) {
        if (::rename(from.constData(), to.constData()) != 0) {
            xError = QStringLiteral("cannot replace %1: %2").arg(xPath, ErrnoText(errno));
            return false;
        }
    } else if (::link(from.constData(), to.constData()) == 0) {
        ::unlink(from.constData());
    } else {
        const int err = errno;
        if (err == EEXIST) {
            xError = QStringLiteral("%1 already exists (--force replaces it)").arg(xPath);
            return false;
        }
        // Folders without hard links: a plain rename, which QFile refuses over an existing file.
        if (!QFile::rename(temp.fileName(), target.absoluteFilePath())) {
            xError = QStringLiteral("cannot create %1: %2").arg(xPath, ErrnoText(err));
            return false;
        }
    }
    temp.setAutoRemove(false);
    SyncFolder(folder);
    return true;
}

} // namespace textimport
