// POSIX: created with O_EXCL and held with flock(), as QLockFile does; a lock file no live
// process holds is stale. Windows: QLockFile.
#include "pdb/os/FileLock.h"

#include "pdb/os/PdbOs.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QLockFile>
#include <QSysInfo>
#include <QThread>

#ifndef Q_OS_WIN
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace pdb::os {

#ifdef Q_OS_WIN

std::unique_ptr<FileLock> FileLock::Take(const QString& xPath, int xTimeoutMs, Status& xStatus) {
    std::unique_ptr<FileLock> lock(new FileLock);
    lock->lock_ = std::make_unique<QLockFile>(LockNameBeside(xPath));
    lock->lock_->setStaleLockTime(5000);
    if (lock->lock_->tryLock(xTimeoutMs)) {
        xStatus = Status::Held;
        return lock;
    }
    xStatus = lock->lock_->error() == QLockFile::LockFailedError ? Status::Busy : Status::Failed;
    return nullptr;
}

FileLock::~FileLock() = default;

#else

namespace {

enum class Attempt { Held, Exists, NotAFile, NoSpace, Failed };
enum class Seen { Busy, Gone, NotAFile, Failed };

// What the lock file holds, as QLockFile writes it: process ID, program name, host name.
QByteArray Contents() {
    return QByteArray::number(QCoreApplication::applicationPid()) + '\n' +
           QCoreApplication::applicationName().toUtf8() + '\n' + QSysInfo::machineHostName().toUtf8() + '\n';
}

Attempt Create(const QByteArray& xPath, int& xFd) {
    xFd = ::open(xPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (xFd < 0) {
        if (errno == EEXIST)
            return Attempt::Exists;
        return IsNoSpace(errno) ? Attempt::NoSpace : Attempt::Failed;
    }
    const QByteArray contents = Contents();
    const bool written = ::flock(xFd, LOCK_EX | LOCK_NB) == 0 && !Faulted(WriteStep::Lock) &&
                         ::write(xFd, contents.constData(), size_t(contents.size())) == contents.size();
    if (written)
        return Attempt::Held;
    const int error = errno;
    ::unlink(xPath.constData());
    ::close(xFd);
    xFd = -1;
    return IsNoSpace(error) ? Attempt::NoSpace : Attempt::Failed;
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_ino == b.st_ino && a.st_dev == b.st_dev;
}

// A lock file that is there: a regular file that a live writer holds (with flock) is busy;
// one that no process holds is stale, and removed if it is still the file looked at.
Seen Inspect(const QByteArray& xPath) {
    struct stat named {};
    if (::lstat(xPath.constData(), &named) != 0)
        return errno == ENOENT ? Seen::Gone : Seen::Failed;
    if (!S_ISREG(named.st_mode))
        return Seen::NotAFile;
    const int fd = ::open(xPath.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? Seen::Gone : errno == ELOOP ? Seen::NotAFile : Seen::Failed;
    struct stat opened {};
    Seen seen = Seen::Busy;
    if (::fstat(fd, &opened) != 0) {
        seen = Seen::Failed;
    } else if (!S_ISREG(opened.st_mode)) {
        seen = Seen::NotAFile;
    } else if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        if (::lstat(xPath.constData(), &named) == 0 && SameFile(named, opened))
            ::unlink(xPath.constData());
        seen = Seen::Gone;
    }
    ::close(fd);
    return seen;
}

} // namespace

std::unique_ptr<FileLock> FileLock::Take(const QString& xPath, int xTimeoutMs, Status& xStatus) {
    const QByteArray path = QFile::encodeName(LockNameBeside(xPath));
    const QDeadlineTimer deadline(xTimeoutMs);
    for (int round = 0;; ++round) {
        int fd = -1;
        switch (Create(path, fd)) {
        case Attempt::Held: {
            std::unique_ptr<FileLock> lock(new FileLock);
            lock->path_ = path;
            lock->fd_ = fd;
            xStatus = Status::Held;
            return lock;
        }
        case Attempt::NoSpace:
            xStatus = Status::NoSpace;
            return nullptr;
        case Attempt::NotAFile:
            xStatus = Status::NotAFile;
            return nullptr;
        case Attempt::Failed:
            xStatus = Status::Failed;
            return nullptr;
        case Attempt::Exists:
            break;
        }
        const Seen seen = Inspect(path);
        if (seen == Seen::NotAFile || seen == Seen::Failed) {
            xStatus = seen == Seen::NotAFile ? Status::NotAFile : Status::Failed;
            return nullptr;
        }
        if (seen == Seen::Gone && round < 100)
            continue; // removed or gone: create it again
        if (deadline.hasExpired()) {
            xStatus = Status::Busy;
            return nullptr;
        }
        QThread::msleep(10);
    }
}

FileLock::~FileLock() {
    // Only the file this lock created: another writer may have taken a lock since, if this
    // one was thought stale.
    struct stat named {
    }, held{};
    if (::fstat(fd_, &held) == 0 && ::lstat(path_.constData(), &named) == 0 && SameFile(named, held))
        ::unlink(path_.constData());
    ::close(fd_);
}

#endif

} // namespace pdb::os
