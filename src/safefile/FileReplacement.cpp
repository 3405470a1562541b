// Creates the temporary file beside the target, syncs it, and renames it (or links it, when an
// existing name must stay) onto the target; every way out without success removes it.
#include "safefile/FileReplacement.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstring>
#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace safefile {
namespace {

[[maybe_unused]] QString ErrnoText(int xErr) {
    return QString::fromLocal8Bit(std::strerror(xErr));
}

#ifdef Q_OS_WIN
// Windows: the system's text for the last error of a file call.
QString LastErrorText() {
    wchar_t* text = nullptr;
    const DWORD err = ::GetLastError();
    ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, err, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    const QString why = text ? QString::fromWCharArray(text).trimmed() : QString::number(err);
    ::LocalFree(text);
    return why;
}

// Flushes the file's data to the disk.
bool SyncFile(QFile& xFile) {
    return ::FlushFileBuffers(reinterpret_cast<HANDLE>(::_get_osfhandle(xFile.handle()))) != 0;
}

// The move itself is written through; a folder needs no flush of its own.
void SyncFolder(const QString&) {}
#else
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

// Gives the new file the permissions it keeps, and flushes its data to the disk.
bool SyncFile(QFile& xFile, const QString& xTarget) {
    ::fchmod(xFile.handle(), NewFileMode(QFile::encodeName(xTarget)));
    return ::fsync(xFile.handle()) == 0;
}
#endif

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
#ifdef Q_OS_WIN
    if (!SyncFile(*file_))
        return Fail(Failure::Sync, LastErrorText());
#else
    if (!SyncFile(*file_, target_))
        return Fail(Failure::Sync, ErrnoText(errno));
#endif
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
#ifdef Q_OS_WIN
    // Without MOVEFILE_REPLACE_EXISTING the move fails on any name already there.
    DWORD flags = MOVEFILE_WRITE_THROUGH;
    if (xExisting == Existing::Replace)
        flags |= MOVEFILE_REPLACE_EXISTING;
    const std::wstring from = QDir::toNativeSeparators(tempPath_).toStdWString();
    const std::wstring to = QDir::toNativeSeparators(target_).toStdWString();
    if (::MoveFileExW(from.c_str(), to.c_str(), flags))
        return true;
    const DWORD err = ::GetLastError();
    return Fail(err == ERROR_ALREADY_EXISTS || err == ERROR_FILE_EXISTS ? Failure::Exists : Failure::Place,
                LastErrorText());
#else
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
#endif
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
