// Checks the target, then writes the bytes through a file put in place of it safely (renamed
// over it, or linked when an existing target must not be replaced).
#include "import/NewFileSaver.h"

#include "safefile/FileReplacement.h"
#include "safefile/TargetRules.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace textimport {

namespace {

QString ErrnoText(int xErr) {
    return QString::fromLocal8Bit(std::strerror(xErr));
}

// Writes every byte, going on after short writes; false with errno set when the system refuses.
bool WriteAll(int xFd, QByteArrayView xBytes) {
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

} // namespace

bool NewFileSaver::WriteBytes(QFile& xFile, QByteArrayView xBytes, const QString& xPath, QString& xError) {
    // Written straight to the descriptor, so a full disk is named by the system's reason.
    if (WriteAll(xFile.handle(), xBytes))
        return true;
    xError = QStringLiteral("cannot write %1: %2").arg(xPath, ErrnoText(errno));
    return false;
}

bool NewFileSaver::SaveWith(const QString& xPath, bool xReplace,
                            const std::function<bool(QFile& xFile, QString& xError)>& xWrite, QString& xError,
                            const QStringList& xProtect) {
    const QFileInfo target(xPath);
    const QString folder = target.absolutePath();
    if (!QFileInfo(folder).isDir()) {
        xError = QStringLiteral("the folder %1 does not exist").arg(QDir::toNativeSeparators(folder));
        return false;
    }
    if (const QString kind = safefile::NotRegularAt(xPath); !kind.isEmpty()) {
        xError = QStringLiteral("cannot write %1: %2").arg(xPath, kind);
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
    safefile::FileReplacement temp(xPath);
    for (const QString& source : xProtect)
        temp.Protect(source);
    if (!temp.Create()) {
        if (temp.Failed() == safefile::FileReplacement::Failure::Refused) {
            xError = QStringLiteral("cannot write %1: %2").arg(xPath, temp.Why());
            return false;
        }
        xError = QStringLiteral("cannot create a file in %1: %2").arg(QDir::toNativeSeparators(folder), temp.Why());
        return false;
    }
    if (!xWrite(temp.File(), xError))
        return false;
    if (!temp.File().flush()) {
        xError = QStringLiteral("cannot write %1: %2").arg(xPath, temp.File().errorString());
        return false;
    }
    using Existing = safefile::FileReplacement::Existing;
    if (temp.PutInPlace(xReplace ? Existing::Replace : Existing::Refuse))
        return true;
    switch (temp.Failed()) {
    case safefile::FileReplacement::Failure::Sync:
        xError = QStringLiteral("cannot flush %1 to disk: %2").arg(temp.TempPath(), temp.Why());
        break;
    case safefile::FileReplacement::Failure::Refused:
        xError = QStringLiteral("cannot write %1: %2").arg(xPath, temp.Why());
        break;
    case safefile::FileReplacement::Failure::Exists:
        xError = QStringLiteral("%1 already exists (--force replaces it)").arg(xPath);
        break;
    default:
        xError = (xReplace ? QStringLiteral("cannot replace %1: %2") : QStringLiteral("cannot create %1: %2"))
                     .arg(xPath, temp.Why());
        break;
    }
    return false;
}

} // namespace textimport
