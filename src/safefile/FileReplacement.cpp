// Creates the temporary file beside the target, syncs it, and renames it (or links it, when an
// existing name must stay) onto the target; every way out without success removes it.
#include "safefile/FileReplacement.h"

#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace safefile {
namespace {

QString ErrnoText(int xErr) {
    return QString::fromLocal8Bit(std::strerror(xErr));
}

// The new file's permissions: those of a regular file it replaces, else what the user's mask
// leaves of read and write for all. A link's destination lends nothing.
mode_t NewFileMode(const QByteArray& xTarget) {
    struct stat st {};
    if (::lstat(xTarget.constData(), &st) == 0 && S_ISREG(st.st_mode))
        return st.st_mode & 07777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Makes the new name in the folder last through a crash as well.
void SyncFolder(const QString& xFolder) {
    const int fd = ::open(QFile::encodeName(xFolder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

FileReplacement::FileReplacement(const QString& xTarget) : target_(QFileInfo(xTarget).absoluteFilePath()) {}

FileReplacement::~FileReplacement() {
    Discard();
}

bool FileReplacement::Create(const QString& xPattern) {
    Discard();
    failure_ = Failure::None;
    why_.clear();
    file_ = std::make_unique<QTemporaryFile>(QFileInfo(target_).absolutePath() + QLatin1Char('/') + xPattern);
    if (!file_->open() || file_->fileName().isEmpty()) {
        const QString why = file_->errorString();
        file_.reset();
        return Fail(Failure::Create, why);
    }
    tempPath_ = file_->fileName();
    return true;
}

QFile& FileReplacement::File() {
    return *file_;
}

bool FileReplacement::PutInPlace(Existing xExisting) {
    if (!file_)
        return Fail(Failure::Create, QStringLiteral("no file was created"));
    if (!file_->flush())
        return Fail(Failure::Sync, file_->errorString());
    ::fchmod(file_->handle(), NewFileMode(QFile::encodeName(target_)));
    if (::fsync(file_->handle()) != 0)
        return Fail(Failure::Sync, ErrnoText(errno));
    file_->close();
    if (!Place(xExisting))
        return false;
    file_->setAutoRemove(false);
    file_.reset();
    SyncFolder(QFileInfo(target_).absolutePath());
    return true;
}

// Gives the closed temporary file the target's name.
bool FileReplacement::Place(Existing xExisting) {
    const QByteArray from = QFile::encodeName(tempPath_);
    const QByteArray to = QFile::encodeName(target_);
    if (xExisting == Existing::Replace) {
        if (::rename(from.constData(), to.constData()) != 0)
            return Fail(Failure::Place, ErrnoText(errno));
        return true;
    }
    // A new link fails on any name already there, so the refusal holds even against a race.
    if (::link(from.constData(), to.constData()) == 0) {
        ::unlink(from.constData());
        return true;
    }
    const int err = errno;
    if (err == EEXIST)
        return Fail(Failure::Exists, ErrnoText(err));
    // Folders without hard links: a plain rename, which QFile refuses over an existing file.
    if (!QFile::rename(tempPath_, target_))
        return Fail(Failure::Place, ErrnoText(err));
    return true;
}

void FileReplacement::Discard() {
    if (file_) {
        file_->close();
        file_->remove();
        file_.reset();
    }
}

bool FileReplacement::Fail(Failure xFailure, const QString& xWhy) {
    failure_ = xFailure;
    why_ = xWhy;
    Discard();
    return false;
}

} // namespace safefile
