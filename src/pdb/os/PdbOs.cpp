// POSIX and Windows implementations of the engine's OS layer.
#include "pdb/os/PdbOs.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace pdb::os {

namespace {

struct Fault {
    FaultHook hook;
    int error = EIO;
};

Fault& TheFault() {
    static Fault fault;
    return fault;
}

// The longest file name the file systems we write to take.
constexpr qsizetype kMaxFileNameBytes = 255;

// Sixteen hex digits that stand for the database's file name in the names of its helper files,
// the same in every process.
QString NameTag(const QString& xPath) {
    const QByteArray name = QFile::encodeName(QFileInfo(xPath).fileName());
    return QString::fromLatin1(QCryptographicHash::hash(name, QCryptographicHash::Sha1).toHex().left(16));
}

// A new file's name beside the database: short and of fixed length, so a database name of any
// allowed length has room for it.
QString TempNameBeside(const QString& xPath) {
    return QFileInfo(xPath).dir().filePath(QStringLiteral(".qm-%1-%2.tmp")
                                               .arg(NameTag(xPath))
                                               .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
}

// The names of the temporary files that writes of this file make: today's, and before them
// "<file>.tmp-" and eight hex digits.
bool IsTempNameOf(const QString& xName, const QString& xTag, const QString& xFileName) {
    static const QRegularExpression current(QStringLiteral("^\\.qm-([0-9a-f]{16})-[0-9a-f]{8}\\.tmp$"));
    static const QRegularExpression earlier(QStringLiteral("^(.+)\\.tmp-[0-9a-f]{8}$"));
    const QRegularExpressionMatch now = current.match(xName);
    if (now.hasMatch())
        return now.captured(1) == xTag;
    const QRegularExpressionMatch before = earlier.match(xName);
    return before.hasMatch() && before.captured(1) == xFileName;
}

} // namespace

void SetFaultHook(FaultHook xHook, int xError) {
    TheFault().hook = std::move(xHook);
    TheFault().error = xError;
}

bool Faulted(WriteStep xStep) {
    const Fault& fault = TheFault();
    if (!fault.hook || !fault.hook(xStep))
        return false;
    errno = fault.error;
    return true;
}

bool IsNoSpace(int xError) {
#ifdef EDQUOT
    if (xError == EDQUOT)
        return true;
#endif
    return xError == ENOSPC;
}

QString LockNameBeside(const QString& xPath) {
    const QString lock = xPath + QStringLiteral(".lock");
    if (QFile::encodeName(QFileInfo(lock).fileName()).size() <= kMaxFileNameBytes)
        return lock;
    return QFileInfo(xPath).dir().filePath(QStringLiteral(".qm-%1.lock").arg(NameTag(xPath)));
}

void RemoveLeftTemporaryFiles(const QString& xPath) {
    const QFileInfo file(xPath);
    const QString tag = NameTag(xPath);
    QDir folder = file.dir();
    const QStringList names = folder.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QString& name : names) {
        if (IsTempNameOf(name, tag, file.fileName()))
            folder.remove(name);
    }
}

#ifdef Q_OS_WIN

void GiveAttributesOf(const QByteArray&, int, unsigned, bool) {}

FileStamp StampOf(const QString& xPath) {
    FileStamp s;
    WIN32_FILE_ATTRIBUTE_DATA a;
    if (!GetFileAttributesExW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(xPath).utf16()),
                              GetFileExInfoStandard, &a))
        return s;
    s.exists = true;
    s.size = (qint64(a.nFileSizeHigh) << 32) | a.nFileSizeLow;
    s.mtimeNs = ((qint64(a.ftLastWriteTime.dwHighDateTime) << 32) | a.ftLastWriteTime.dwLowDateTime) * 100;
    return s;
}

FileStamp StampOf(const QFile& xFile) {
    return StampOf(xFile.fileName());
}

bool IsWritable(const QString& xPath) {
    const QFileInfo file(xPath);
    const QFileInfo folder(file.absolutePath());
    return file.isWritable() && folder.isWritable();
}

WriteResult ReplaceFile(const QString& xPath, const QByteArray& xBytes) {
    const QString temp = TempNameBeside(xPath);
    const auto wTemp = QDir::toNativeSeparators(temp);
    const auto wPath = QDir::toNativeSeparators(xPath);
    auto result = [](bool xNoSpace) { return xNoSpace ? WriteResult::NoSpace : WriteResult::Failed; };
    auto diskFull = [] {
        const DWORD e = GetLastError();
        return e == ERROR_DISK_FULL || e == ERROR_HANDLE_DISK_FULL;
    };
    if (Faulted(WriteStep::CreateTemp))
        return result(IsNoSpace(errno));
    HANDLE h = CreateFileW(reinterpret_cast<const wchar_t*>(wTemp.utf16()), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return result(diskFull());
    auto fail = [&](bool xNoSpace) {
        CloseHandle(h);
        DeleteFileW(reinterpret_cast<const wchar_t*>(wTemp.utf16()));
        return result(xNoSpace);
    };
    qsizetype done = 0;
    while (done < xBytes.size()) {
        if (Faulted(WriteStep::Write))
            return fail(IsNoSpace(errno));
        DWORD n = 0;
        const DWORD chunk = DWORD(qMin<qsizetype>(xBytes.size() - done, 1 << 24));
        if (!WriteFile(h, xBytes.constData() + done, chunk, &n, nullptr) || n == 0)
            return fail(diskFull());
        done += n;
    }
    if (Faulted(WriteStep::Flush))
        return fail(IsNoSpace(errno));
    if (!FlushFileBuffers(h))
        return fail(diskFull());
    CloseHandle(h);
    if (Faulted(WriteStep::Rename) ||
        !MoveFileExW(reinterpret_cast<const wchar_t*>(wTemp.utf16()), reinterpret_cast<const wchar_t*>(wPath.utf16()),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DeleteFileW(reinterpret_cast<const wchar_t*>(wTemp.utf16()));
        return WriteResult::Failed;
    }
    return WriteResult::Done;
}

#else

namespace {

FileStamp FromStat(int xResult, const struct stat& st) {
    FileStamp s;
    if (xResult != 0)
        return s;
    s.exists = true;
    s.size = st.st_size;
    s.mtimeNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    s.inode = st.st_ino;
    s.device = st.st_dev;
    return s;
}

} // namespace

FileStamp StampOf(const QString& xPath) {
    struct stat st;
    const int r = ::stat(QFile::encodeName(xPath).constData(), &st);
    return FromStat(r, st);
}

FileStamp StampOf(const QFile& xFile) {
    struct stat st;
    const int r = ::fstat(xFile.handle(), &st);
    return FromStat(r, st);
}

namespace {

bool PathWritable(const QByteArray& xPath) {
    struct stat st;
    if (::stat(xPath.constData(), &st) != 0)
        return false;
    // access() alone says yes to root on a file marked read-only; the user's mark wins.
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0 && ::access(xPath.constData(), W_OK) == 0;
}

bool WriteAll(int xFd, const QByteArray& xBytes) {
    qsizetype done = 0;
    while (done < xBytes.size()) {
        if (Faulted(WriteStep::Write))
            return false;
        const ssize_t n =
            ::write(xFd, xBytes.constData() + done, size_t(qMin<qsizetype>(xBytes.size() - done, 1 << 24)));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

void FlushFolder(const QString& xPath) {
    // Makes the rename itself durable; a folder that cannot be opened or flushed leaves the
    // new file in place, which is still whole, so this is not a failure of the write.
    const int fd = ::open(QFile::encodeName(QFileInfo(xPath).absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

// Flushes a file's data and what reading it back needs (its size); the rest of its metadata
// (times) need not reach the disk before the rename.
int FlushData(int xFd) {
#if defined(__linux__)
    return ::fdatasync(xFd);
#else
    return ::fsync(xFd);
#endif
}

void GiveAttributesOf(const QByteArray& xOldFile, int xNewFd, unsigned xModeIfNew, bool xFollow) {
    struct stat old {};
    const int found = xFollow ? ::stat(xOldFile.constData(), &old) : ::lstat(xOldFile.constData(), &old);
    if (found != 0 || !S_ISREG(old.st_mode)) {
        ::fchmod(xNewFd, mode_t(xModeIfNew));
        return;
    }
    mode_t mode = old.st_mode & 07777;
    struct stat made {};
    if (::fstat(xNewFd, &made) == 0 && (made.st_uid != old.st_uid || made.st_gid != old.st_gid)) {
        // Only root may give a file away; anyone may give it a group they belong to.
        const uid_t owner = ::geteuid() == 0 ? old.st_uid : uid_t(-1);
        if (::fchown(xNewFd, owner, old.st_gid) != 0)
            mode &= ~mode_t(S_IRWXG | S_ISGID);
    }
    // After the change of owner, which clears the set-ID bits.
    ::fchmod(xNewFd, mode);
}

bool IsWritable(const QString& xPath) {
    return PathWritable(QFile::encodeName(xPath)) && PathWritable(QFile::encodeName(QFileInfo(xPath).absolutePath()));
}

WriteResult ReplaceFile(const QString& xPath, const QByteArray& xBytes) {
    const QByteArray path = QFile::encodeName(xPath);
    const QByteArray temp = QFile::encodeName(TempNameBeside(xPath));
    // The result of a failed step, from its errno, once the temporary file is gone.
    auto failed = [&temp](bool xRemove) {
        const int error = errno;
        if (xRemove)
            ::unlink(temp.constData());
        return IsNoSpace(error) ? WriteResult::NoSpace : WriteResult::Failed;
    };
    if (Faulted(WriteStep::CreateTemp))
        return failed(false);
    const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return failed(false);
    auto fail = [&] {
        const WriteResult result = failed(true);
        ::close(fd);
        return result;
    };
    // The new file keeps the old one's permissions, group and owner.
    GiveAttributesOf(path, fd, 0644, true);
    if (!WriteAll(fd, xBytes))
        return fail();
    if (Faulted(WriteStep::Flush) || FlushData(fd) != 0)
        return fail();
    if (::close(fd) != 0)
        return failed(true);
    if (Faulted(WriteStep::Rename) || ::rename(temp.constData(), path.constData()) != 0)
        return failed(true);
    FlushFolder(xPath);
    return WriteResult::Done;
}

#endif

} // namespace pdb::os
