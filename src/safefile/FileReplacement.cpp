// Creates the temporary file beside the target, syncs it, and renames it (or links it, when an
// existing name must stay) onto the target; every way out without success removes it. The
// temporary file is held with flock() and named after its process, so another writer can tell
// a file that a killed writer left from one being written.
#include "safefile/FileReplacement.h"

#include "safefile/TargetRules.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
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
// Gives the new file what it keeps of a regular file it replaces: its permissions, its group
// (when the writer belongs to it) and its owner (when the writer may give files away). A group
// that cannot be kept lends none of its permissions to the writer's own. A link's destination
// lends nothing; a new name gets what the user's mask leaves of read and write for all.
void GiveAttributes(int xFd, const QByteArray& xTarget) {
    struct stat old {};
    if (::lstat(xTarget.constData(), &old) != 0 || !S_ISREG(old.st_mode)) {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(xFd, 0666 & ~mask);
        return;
    }
    mode_t mode = old.st_mode & 07777;
    struct stat made {};
    if (::fstat(xFd, &made) == 0 && (made.st_uid != old.st_uid || made.st_gid != old.st_gid)) {
        const uid_t owner = ::geteuid() == 0 ? old.st_uid : uid_t(-1);
        if (::fchown(xFd, owner, old.st_gid) != 0)
            mode &= ~mode_t(S_IRWXG | S_ISGID);
    }
    // After the change of owner, which clears the set-ID bits.
    ::fchmod(xFd, mode);
}

// Makes the new name in the folder last through a crash as well.
void SyncFolder(const QString& xFolder) {
    const int fd = ::open(QFile::encodeName(xFolder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Gives the new file the attributes it keeps, and flushes its data to the disk.
bool SyncFile(QFile& xFile, const QString& xTarget) {
    GiveAttributes(xFile.handle(), QFile::encodeName(xTarget));
    return ::fsync(xFile.handle()) == 0;
}

// The temporary files of this process, for the signal handler: fixed slots of plain bytes, as
// only they can be read safely in a handler.
constexpr int kSlots = 16;
constexpr std::size_t kSlotBytes = 4096;
enum : int { kFree, kFilling, kSet };
struct Slot {
    std::atomic<int> state; // kFree (0) until taken
    char path[kSlotBytes];
};
// Set up at compile time: made at start-up, they would touch a page each of every program run.
constinit Slot gSlots[kSlots];
static_assert(kFree == 0);

// Removes this process's temporary files, then ends it as the signal would have.
extern "C" void RemoveTemporariesAndDie(int xSignal) {
    for (Slot& slot : gSlots)
        if (slot.state.load() == kSet)
            ::unlink(slot.path);
    ::signal(xSignal, SIG_DFL);
    ::raise(xSignal);
}

// Catches the signals that end a program at a terminal, where nothing else of the program
// does (a handler of its own, or an ignored signal, is left as it is).
void CatchEndingSignals() {
    for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction old {};
        if (::sigaction(sig, nullptr, &old) != 0 || (old.sa_flags & SA_SIGINFO) || old.sa_handler != SIG_DFL)
            continue;
        struct sigaction catching {};
        catching.sa_handler = RemoveTemporariesAndDie;
        sigemptyset(&catching.sa_mask);
        ::sigaction(sig, &catching, nullptr);
    }
}

// The slot now holding xPath, or -1 when every slot is taken (the file then only goes the
// ordinary ways).
int Remember(const QByteArray& xPath) {
    if (xPath.size() >= qsizetype(kSlotBytes))
        return -1;
    CatchEndingSignals();
    for (int i = 0; i < kSlots; ++i) {
        int free = kFree;
        if (gSlots[i].state.compare_exchange_strong(free, kFilling)) {
            std::memcpy(gSlots[i].path, xPath.constData(), size_t(xPath.size()) + 1);
            gSlots[i].state.store(kSet);
            return i;
        }
    }
    return -1;
}

// Holds back the ending signals while it lives, so a temporary file is never created without
// its slot (a signal in between would leave it behind).
class EndingSignalsHeld {
public:
    EndingSignalsHeld() {
        sigset_t ending;
        sigemptyset(&ending);
        for (const int sig : {SIGINT, SIGTERM, SIGHUP})
            sigaddset(&ending, sig);
        ::pthread_sigmask(SIG_BLOCK, &ending, &before_);
    }
    ~EndingSignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
    EndingSignalsHeld(const EndingSignalsHeld&) = delete;
    EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

private:
    sigset_t before_;
};

void Forget(int xSlot) {
    if (xSlot >= 0)
        gSlots[xSlot].state.store(kFree);
}

// A temporary file of ours that no live writer holds: the process named in it has ended (or
// the file is old enough that the number names another process now), and no one holds its
// flock(). Its name is checked to still lead to the file examined before it is removed.
void RemoveIfLeft(const QDir& xFolder, const QString& xName, qint64 xPid) {
    if (xPid == QCoreApplication::applicationPid())
        return;
    const QByteArray path = QFile::encodeName(xFolder.filePath(xName));
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat opened {
    }, named{};
    const bool regular = ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode);
    if (regular && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        const bool ended = xPid > 0 && ::kill(pid_t(xPid), 0) != 0 && errno == ESRCH;
        const bool old = opened.st_mtime < QDateTime::currentSecsSinceEpoch() - 600;
        if ((ended || old) && ::lstat(path.constData(), &named) == 0 && named.st_ino == opened.st_ino &&
            named.st_dev == opened.st_dev)
            ::unlink(path.constData());
    }
    ::close(fd);
}

// Removes what killed writers left in xFolder: ".qm-new-<process>-<unique>.tmp", and the
// earlier ".qm-new-<unique>.tmp" once old.
void RemoveLeftTemporaries(const QString& xFolder) {
    static const QRegularExpression named(QStringLiteral("^\\.qm-new-(?:([0-9]{1,10})-)?[A-Za-z0-9]{8}\\.tmp$"));
    const QDir folder(xFolder);
    const QStringList names = folder.entryList({QStringLiteral(".qm-new-*.tmp")},
                                               QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QString& name : names) {
        const QRegularExpressionMatch match = named.match(name);
        if (match.hasMatch())
            RemoveIfLeft(folder, name, match.captured(1).isEmpty() ? 0 : match.captured(1).toLongLong());
    }
}
#endif

} // namespace

FileReplacement::FileReplacement(const QString& xTarget) : target_(QFileInfo(xTarget).absoluteFilePath()) {}

FileReplacement::~FileReplacement() {
    Discard();
}

void FileReplacement::Protect(const QString& xSource) {
    sources_.append(xSource);
}

QString FileReplacement::Refusal() const {
    for (const QString& source : sources_)
        if (SameFile(source, target_))
            return QStringLiteral("it is the file being read");
    return TargetRefusal(target_);
}

bool FileReplacement::Create() {
#ifndef Q_OS_WIN
    RemoveLeftTemporaries(QFileInfo(target_).absolutePath());
#endif
    return Create(QStringLiteral(".qm-new-%1-XXXXXXXX.tmp").arg(QCoreApplication::applicationPid()));
}

bool FileReplacement::Create(const QString& xPattern) {
    Discard();
    failure_ = Failure::None;
    why_.clear();
    if (const QString why = Refusal(); !why.isEmpty())
        return Fail(Failure::Refused, why);
    file_ = std::make_unique<QTemporaryFile>(QFileInfo(target_).absolutePath() + QLatin1Char('/') + xPattern);
#ifndef Q_OS_WIN
    CatchEndingSignals();
    const EndingSignalsHeld held;
#endif
    if (!file_->open() || file_->fileName().isEmpty()) {
        const QString why = file_->errorString();
        file_.reset();
        return Fail(Failure::Create, why);
    }
    tempPath_ = file_->fileName();
#ifndef Q_OS_WIN
    // Held until the file is closed: a live writer's file is never taken for a left one.
    ::flock(file_->handle(), LOCK_EX | LOCK_NB);
    slot_ = Remember(QFile::encodeName(tempPath_));
#endif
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
    if (const QString why = Refusal(); !why.isEmpty())
        return Fail(Failure::Refused, why);
    file_->close();
    if (!Place(xExisting))
        return false;
    file_->setAutoRemove(false);
    file_.reset();
#ifndef Q_OS_WIN
    Forget(slot_);
    slot_ = -1;
#endif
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
#ifndef Q_OS_WIN
    Forget(slot_);
    slot_ = -1;
#endif
}

bool FileReplacement::Fail(Failure xFailure, const QString& xWhy) {
    failure_ = xFailure;
    why_ = xWhy;
    Discard();
    return false;
}

} // namespace safefile
