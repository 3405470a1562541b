// POSIX: held with flock() while its name names the file locked, removed before it is let
// go; a lock file no live process holds is taken over. Windows: QLockFile.
#include "pdb/os/FileLock.h"

#include "pdb/PdbStatus.h"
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

std::unique_ptr<FileLock> FileLock::TakeForWrite(const QString& xPath, QString& xError) {
    Status status = Status::Failed;
    std::unique_ptr<FileLock> lock = Take(xPath, kWriteTimeoutMs, status);
    if (lock) {
        RemoveLeftTemporaryFiles(xPath);
        return lock;
    }
    switch (status) {
    case Status::Busy:
        xError = DbStatusText(dbErrLocked);
        break;
    case Status::NotAFile:
        xError = DbStatusText(dbErrBadLock);
        break;
    case Status::NotOwn:
        xError = DbStatusText(dbErrForeignLock);
        break;
    case Status::NoSpace:
        xError = DbStatusText(dbErrNoSpace);
        break;
    case Status::Held:
    case Status::Failed:
        xError = DbStatusText(dbErrIO);
        break;
    }
    return nullptr;
}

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

enum class Attempt { Held, Busy, Replaced, NotAFile, NotOwn, NoSpace, Failed };

// What the lock file holds, as QLockFile writes it: process ID, program name, host name.
QByteArray Contents() {
    return QByteArray::number(QCoreApplication::applicationPid()) + '\n' +
           QCoreApplication::applicationName().toUtf8() + '\n' + QSysInfo::machineHostName().toUtf8() + '\n';
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_ino == b.st_ino && a.st_dev == b.st_dev;
}

// Opens (or creates) the lock file without following a link and without blocking, and takes
// flock() on it. The lock is held only while the name still names the file locked: a holder
// removes the file before it lets go, so a file locked after that is no longer the lock. A
// lock file that a dead process left is taken over (the kernel dropped its flock), but only
// when it is ours alone: one name, our owner. The file is made new where it can be.
Attempt TryTake(const QByteArray& xPath, int& xFd) {
    constexpr int kFlags = O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    xFd = ::open(xPath.constData(), kFlags | O_CREAT | O_EXCL, 0644);
    const bool made = xFd >= 0;
    if (!made && errno == EEXIST)
        xFd = ::open(xPath.constData(), kFlags);
    if (xFd < 0) {
        const int error = errno;
        if (error == ELOOP || error == EISDIR || error == ENXIO)
            return Attempt::NotAFile;
        return IsNoSpace(error) ? Attempt::NoSpace : Attempt::Failed;
    }
    auto give = [&xFd](Attempt xWhy) {
        ::close(xFd);
        xFd = -1;
        return xWhy;
    };
    struct stat opened {
    }, named{};
    if (::fstat(xFd, &opened) != 0)
        return give(Attempt::Failed);
    if (!S_ISREG(opened.st_mode))
        return give(Attempt::NotAFile);
    if (!made && (opened.st_nlink != 1 || opened.st_uid != ::geteuid()))
        return give(Attempt::NotOwn);
    if (::flock(xFd, LOCK_EX | LOCK_NB) != 0)
        return give(errno == EWOULDBLOCK ? Attempt::Busy : Attempt::Failed);
    if (::lstat(xPath.constData(), &named) != 0 || !SameFile(named, opened))
        return give(Attempt::Replaced);
    const QByteArray contents = Contents();
    const bool written = !Faulted(WriteStep::Lock) && ::ftruncate(xFd, 0) == 0 &&
                         ::pwrite(xFd, contents.constData(), size_t(contents.size()), 0) == contents.size();
    if (written)
        return Attempt::Held;
    const int error = errno;
    // Still held, so the name is ours to remove.
    ::unlink(xPath.constData());
    give(Attempt::Failed);
    return IsNoSpace(error) ? Attempt::NoSpace : Attempt::Failed;
}

} // namespace

std::unique_ptr<FileLock> FileLock::Take(const QString& xPath, int xTimeoutMs, Status& xStatus) {
    const QByteArray path = QFile::encodeName(LockNameBeside(xPath));
    const QDeadlineTimer deadline(xTimeoutMs);
    for (int round = 0;; ++round) {
        int fd = -1;
        switch (TryTake(path, fd)) {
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
        case Attempt::NotOwn:
            xStatus = Status::NotOwn;
            return nullptr;
        case Attempt::Failed:
            xStatus = Status::Failed;
            return nullptr;
        case Attempt::Replaced:
            if (round < 100)
                continue; // its holder removed it as it let go: take the new one
            break;
        case Attempt::Busy:
            break;
        }
        if (deadline.hasExpired()) {
            xStatus = Status::Busy;
            return nullptr;
        }
        QThread::msleep(10);
    }
}

FileLock::~FileLock() {
    // The name is removed while the lock is still held, so no other writer can have put a
    // file of its own there; one that opened this file meanwhile sees it gone and retries.
    ::unlink(path_.constData());
    ::close(fd_);
}

#endif

} // namespace pdb::os
