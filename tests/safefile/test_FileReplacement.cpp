// Tests of the safe file replacement: a new name, a regular file replaced with its permissions,
// owner and group kept, a link replaced and not followed, an existing name refused, a special
// file or the source refused, failures and signals that leave neither a temporary file nor a
// changed target behind, and what a killed writer left removed by the next.
#include "safefile/FileReplacement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using safefile::FileReplacement;

namespace {

// What stands at the target's name before the replacement.
enum class Before { Nothing, File, LinkToFile, DanglingLink, Folder, Pipe, HardLinkToSource, NoFolder };
// How the new file is written and ended.
enum class Ending { Replace, Refuse, ReplaceWrittenByPath, Abandon };

// The three texts differ, so a comparison tells whether the target holds its old bytes, the link's
// destination or the new file.
const QByteArray kOld("old contents\n");
const QByteArray kOther("the link's destination\n");
const QByteArray kNew("new contents\r\n");

// Uses lstat, so a link reports itself and not its destination. Returns 0 when nothing stands at
// the path, and 0 passes none of the S_ISREG, S_ISLNK and S_ISFIFO tests.
mode_t ModeOf(const QString& xPath) {
    struct stat st {};
    if (::lstat(QFile::encodeName(xPath).constData(), &st) != 0)
        return 0;
    return st.st_mode;
}

// The marker keeps a file that cannot be opened apart from an empty one. The open follows links,
// so a link reads as its destination's contents.
QByteArray Read(const QString& xPath) {
    QFile file(xPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The mode is set by a separate step after the write, so the umask does not reduce it: 0640 asked
// for is 0640 on disk.
bool Write(const QString& xPath, const QByteArray& xBytes, QFileDevice::Permissions xMode) {
    QFile file(xPath);
    return file.open(QIODevice::WriteOnly) && file.write(xBytes) == xBytes.size() && file.setPermissions(xMode);
}

// The folder holds what it held before, and the target's name when the new file was placed.
bool LeftBehindIs(const QString& xFolder, QStringList xBefore, bool xPlaced) {
    // A replaced target is in the list already and must not be counted twice; only a name that is
    // new to the folder is added.
    if (xPlaced && !xBefore.contains(QStringLiteral("out.txt")))
        xBefore.append(QStringLiteral("out.txt"));
    // The lists are compared in order, and callers pass theirs in whatever order they have, so
    // this sorts after the append to match the listing by name.
    xBefore.sort();
    // Hidden is needed because the temporary names start with a dot, and System because pipes and
    // dangling links are not listed without it.
    const QStringList now =
        QDir(xFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    if (now != xBefore)
        qWarning() << "folder holds" << now << "expected" << xBefore;
    return now == xBefore;
}

} // namespace

// These let the test tables carry the enums as column types, and have to stand outside the unnamed
// namespace.
Q_DECLARE_METATYPE(Before)
Q_DECLARE_METATYPE(Ending)
Q_DECLARE_METATYPE(FileReplacement::Failure)

class TestFileReplacement : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void replacement_data();
    void replacement();
    void ownerAndGroupKept_data();
    void ownerAndGroupKept();
    void signalRemovesTemporary_data();
    void signalRemovesTemporary();
    void leftTemporariesRemoved_data();
    void leftTemporariesRemoved();

private:
    void Prepare(const QString& xFolder, const QString& xTarget, Before xBefore);
    // The process's umask from before the tests, put back by cleanupTestCase().
    mode_t oldMask_ = 0;
};

void TestFileReplacement::initTestCase() {
    // Fixes the mode expected of a new file whatever the caller's umask is: 0666 less 022 gives
    // the 0644 in the table.
    oldMask_ = ::umask(022);
}

void TestFileReplacement::cleanupTestCase() {
    ::umask(oldMask_);
}

// Sets up the case in xFolder. For NoFolder xTarget lies in a subfolder that is deliberately not
// made, so nothing is put at it.
void TestFileReplacement::Prepare(const QString& xFolder, const QString& xTarget, Before xBefore) {
    const QString other = xFolder + QStringLiteral("/other.txt");
    // Written in every case, and before the switch, because it serves as the link's destination,
    // as the source to hard link to, and as a bystander whose contents are checked at the end.
    QVERIFY(Write(other, kOther, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    switch (xBefore) {
    case Before::Nothing:
    case Before::NoFolder:
        break;
    case Before::File:
        // 0640 differs from the 0644 of a new file, so a kept mode cannot be mistaken for a
        // default one.
        QVERIFY(Write(xTarget, kOld, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
        break;
    case Before::LinkToFile:
        QVERIFY(QFile::link(other, xTarget));
        break;
    case Before::DanglingLink:
        QVERIFY(QFile::link(xFolder + QStringLiteral("/nowhere.txt"), xTarget));
        break;
    case Before::Folder:
        // The inner folder lets the test see afterwards that the folder at the target's name was
        // not emptied.
        QVERIFY(QDir(xFolder).mkpath(QStringLiteral("out.txt/inside")));
        break;
    case Before::Pipe:
        QCOMPARE(::mkfifo(QFile::encodeName(xTarget).constData(), 0600), 0);
        break;
    case Before::HardLinkToSource:
        // Both names lead to the same inode, so comparing paths would not show that the target is
        // the source.
        QCOMPARE(::link(QFile::encodeName(other).constData(), QFile::encodeName(xTarget).constData()), 0);
        break;
    }
}

void TestFileReplacement::replacement_data() {
    QTest::addColumn<Before>("before");
    QTest::addColumn<Ending>("ending");
    QTest::addColumn<FileReplacement::Failure>("failure");
    QTest::addColumn<QByteArray>("contents"); // at the target afterwards; empty: a folder or none
    QTest::addColumn<int>("mode");            // of the target afterwards, when it is a file

    using F = FileReplacement::Failure;
    QTest::newRow("new target") << Before::Nothing << Ending::Replace << F::None << kNew << 0644;
    QTest::newRow("new target, existing refused") << Before::Nothing << Ending::Refuse << F::None << kNew << 0644;
    QTest::newRow("written by another writer at its path")
        << Before::Nothing << Ending::ReplaceWrittenByPath << F::None << kNew << 0644;
    QTest::newRow("existing file keeps its mode") << Before::File << Ending::Replace << F::None << kNew << 0640;
    // 0644, not the 0600 of other.txt: the destination's mode must not pass to the file that takes
    // the link's place.
    QTest::newRow("link replaced, not followed") << Before::LinkToFile << Ending::Replace << F::None << kNew << 0644;
    QTest::newRow("dangling link replaced") << Before::DanglingLink << Ending::Replace << F::None << kNew << 0644;
    QTest::newRow("existing file refused") << Before::File << Ending::Refuse << F::Exists << kOld << 0640;
    // The contents are other.txt's, read through the link that stays. The mode is compared for
    // regular files only, so not in this row.
    QTest::newRow("existing link refused") << Before::LinkToFile << Ending::Refuse << F::Exists << kOther << 0600;
    // Empty contents skip the reading of the target; that the link is still there is checked
    // separately.
    QTest::newRow("dangling link refused") << Before::DanglingLink << Ending::Refuse << F::Exists << QByteArray() << 0;
    QTest::newRow("folder at the name") << Before::Folder << Ending::Replace << F::Refused << QByteArray() << 0;
    QTest::newRow("named pipe at the name") << Before::Pipe << Ending::Replace << F::Refused << QByteArray() << 0;
    QTest::newRow("the source, by another name")
        << Before::HardLinkToSource << Ending::Replace << F::Refused << kOther << 0600;
    QTest::newRow("missing folder") << Before::NoFolder << Ending::Replace << F::Create << QByteArray() << 0;
    // Abandoning is no failure: the old file stays, and so does its mode.
    QTest::newRow("abandoned before put in place") << Before::File << Ending::Abandon << F::None << kOld << 0640;
}

void TestFileReplacement::replacement() {
    QFETCH(Before, before);
    QFETCH(Ending, ending);
    QFETCH(FileReplacement::Failure, failure);
    QFETCH(QByteArray, contents);
    QFETCH(int, mode);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // For NoFolder the target's folder is missing, while the listings are still taken of its
    // parent, so a folder made by mistake would show up.
    const QString folder = before == Before::NoFolder ? dir.filePath(QStringLiteral("missing")) : dir.path();
    const QString target = folder + QStringLiteral("/out.txt");
    Prepare(dir.path(), target, before);
    // Taken after Prepare() and before the writer exists, so it is the exact state that a failed
    // or abandoned replacement has to leave.
    const QStringList namesBefore =
        QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);

    bool placed = false;
    {
        // The block ends the writer's life before the last checks. The Abandon row never calls
        // PutInPlace(), so there the destructor has to remove the temporary file.
        FileReplacement file(target);
        // The source has to be named before Create(), which is the call expected to refuse it.
        if (before == Before::HardLinkToSource)
            file.Protect(dir.filePath(QStringLiteral("other.txt")));
        const bool created = file.Create(QStringLiteral(".out.txt.XXXXXX.part"));
        // An existing name is not refused here: the Exists rows expect Create() to succeed and
        // PutInPlace() to fail.
        QCOMPARE(created, failure != FileReplacement::Failure::Create && failure != FileReplacement::Failure::Refused);
        if (created) {
            const QFileInfo temp(file.TempPath());
            // The temporary file must lie beside the target, since a rename works only within one
            // file system.
            QCOMPARE(temp.absolutePath(), QFileInfo(dir.path()).absoluteFilePath());
            // The six X of the template must have been filled in and the rest kept, as in
            // ".out.txt.a1B2c3.part".
            QVERIFY2(
                QRegularExpression(QStringLiteral("^\\.out\\.txt\\.[^.]{6}\\.part$")).match(temp.fileName()).hasMatch(),
                qPrintable(temp.fileName()));
            if (ending == Ending::ReplaceWrittenByPath) {
                // A second handle on the same path, as another writer would have. It closes at the
                // end of this branch, so its bytes are in the file before PutInPlace() runs.
                QFile other(file.TempPath());
                QVERIFY(other.open(QIODevice::WriteOnly));
                QCOMPARE(other.write(kNew), kNew.size());
            } else {
                QCOMPARE(file.File().write(kNew), kNew.size());
            }
            if (ending != Ending::Abandon) {
                const auto existing =
                    ending == Ending::Refuse ? FileReplacement::Existing::Refuse : FileReplacement::Existing::Replace;
                placed = file.PutInPlace(existing);
                // The temporary file is gone as soon as the call returns, not only later.
                QVERIFY(LeftBehindIs(dir.path(), namesBefore, placed));
            }
        }
        QCOMPARE(file.Failed(), failure);
        // A reason is given exactly when there is a failure.
        QCOMPARE(file.Why().isEmpty(), failure == FileReplacement::Failure::None);
    }
    QCOMPARE(placed, failure == FileReplacement::Failure::None && ending != Ending::Abandon);

    // Nothing is left beside the target but what stood there, and the new name when placed.
    QVERIFY(LeftBehindIs(dir.path(), namesBefore, placed));

    // Also keeps Read() away from the named pipe, where opening for reading would wait for a
    // writer that never comes.
    if (!contents.isEmpty()) {
        QCOMPARE(Read(target), contents);
        const mode_t st = ModeOf(target);
        if (placed)
            QVERIFY2(S_ISREG(st), "a link at the target's name gives way to the new file");
        // The mask takes in the set-ID and sticky bits besides the permissions. A link left in
        // place is passed over.
        if (S_ISREG(st))
            QCOMPARE(int(st & 07777), mode);
    }
    // A link stands at the name exactly when the new file was not placed, whether the link dangled
    // or not.
    if (before == Before::LinkToFile || before == Before::DanglingLink)
        QCOMPARE(S_ISLNK(ModeOf(target)), !placed);
    // A link's destination is never written through.
    QCOMPARE(Read(dir.filePath(QStringLiteral("other.txt"))), kOther);
    if (before == Before::Folder)
        QVERIFY(QFileInfo(dir.filePath(QStringLiteral("out.txt/inside"))).isDir());
    if (before == Before::Pipe)
        QVERIFY(S_ISFIFO(ModeOf(target)));
}

void TestFileReplacement::ownerAndGroupKept_data() {
    QTest::addColumn<int>("owner");
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("mode");
    QTest::newRow("another user's file, shared with a group") << 65534 << 100 << 0664;
    QTest::newRow("own file of another group, set-group-ID") << 0 << 100 << 02664;
}

// The new file is the old one's in all but its contents: owner, group and permissions.
void TestFileReplacement::ownerAndGroupKept() {
    QFETCH(int, owner);
    QFETCH(int, group);
    QFETCH(int, mode);
    if (::geteuid() != 0)
        QSKIP("giving files to another user and group needs root");
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("out.txt"));
    const QByteArray name = QFile::encodeName(target);
    QVERIFY(Write(target, kOld, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    QCOMPARE(::chown(name.constData(), uid_t(owner), gid_t(group)), 0);
    // The mode is set after the owner because chown can clear the set-ID bits, which the 02664 row
    // needs.
    QCOMPARE(::chmod(name.constData(), mode_t(mode)), 0);
    FileReplacement file(target);
    QVERIFY(file.Create());
    QCOMPARE(file.File().write(kNew), kNew.size());
    QVERIFY(file.PutInPlace(FileReplacement::Existing::Replace));
    struct stat st {};
    // The writer is still alive here, so the result has to be complete when PutInPlace() returns,
    // not when the object goes.
    QCOMPARE(::lstat(name.constData(), &st), 0);
    QCOMPARE(Read(target), kNew);
    QCOMPARE(int(st.st_uid), owner);
    QCOMPARE(int(st.st_gid), group);
    QCOMPARE(int(st.st_mode & 07777), mode);
}

void TestFileReplacement::signalRemovesTemporary_data() {
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGINT") << SIGINT;
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGHUP") << SIGHUP;
}

// A writer ended by a signal from a terminal or a shutdown takes its temporary file with it,
// and still ends by that signal.
void TestFileReplacement::signalRemovesTemporary() {
    QFETCH(int, signal);
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("out.txt"));
    QVERIFY(Write(target, kOld, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        // As in a program of its own: the test runner's handlers are not the writer's.
        for (const int sig : {SIGINT, SIGTERM, SIGHUP})
            ::signal(sig, SIG_DFL);
        // Made after the handlers are reset: a reset that came later would undo any handler set
        // while the file is created.
        FileReplacement file(target);
        // The flush puts bytes on disk before the signal. Codes 3 (setup failed) and 4 (signal
        // survived) are both normal exits, so the parent's WIFSIGNALED check fails on either. No
        // destructor runs on these ways out, so none can do the removal in the signal's place.
        if (!file.Create() || file.File().write(kNew) != kNew.size() || !file.File().flush())
            ::_exit(3);
        ::raise(signal);
        ::_exit(4);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFSIGNALED(status));
    // The same signal must show in the status, so that a parent process such as a shell sees how
    // the writer ended.
    QCOMPARE(WTERMSIG(status), signal);
    QVERIFY(LeftBehindIs(dir.path(), {QStringLiteral("out.txt")}, false));
    QCOMPARE(Read(target), kOld);
}

void TestFileReplacement::leftTemporariesRemoved_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("removed");
    QTest::newRow("of an ended process") << "ended" << true;
    QTest::newRow("of a live process that has just made it") << "live" << false;
    QTest::newRow("held by a live process") << "held" << false;
    QTest::newRow("a link named as one") << "link" << false;
    QTest::newRow("another program's name") << "foreign" << false;
}

// The next writer in a folder removes what a killed writer left there, and nothing that a live
// writer is using or that is not such a file.
void TestFileReplacement::leftTemporariesRemoved() {
    QFETCH(QString, kind);
    QFETCH(bool, removed);
    QTemporaryDir dir;
    // A process that has ended, and one that lives (holding the file when told) until killed.
    const pid_t ended = ::fork();
    if (ended == 0)
        ::_exit(0);
    // Waiting reaps the child. Until then its process ID would still count as existing, and the
    // file would seem to belong to a live process.
    QCOMPARE(::waitpid(ended, nullptr, 0), ended);
    // The number in the name is the process ID. "held" carries the ended one, so only the lock
    // shows that the file is in use; "foreign" carries it too, so only the ".keep" ending sets it
    // apart. "live" carries the test's parent, which is running, and has no lock.
    const QString name =
        kind == QLatin1String("foreign")
            ? QStringLiteral(".qm-new-%1-abcdefgh.tmp.keep").arg(ended)
            : QStringLiteral(".qm-new-%1-abcdefgh.tmp")
                  .arg(kind == QLatin1String("ended") || kind == QLatin1String("held") ? ended : ::getppid());
    const QString left = dir.filePath(name);
    if (kind == QLatin1String("link"))
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("other.txt")), left));
    else
        QVERIFY(Write(left, kOld, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    QVERIFY(Write(dir.filePath(QStringLiteral("other.txt")), kOther, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    int ready[2];
    // The holder reports through this pipe, so that the writer below does not start before the
    // holder has tried for its lock.
    QCOMPARE(::pipe(ready), 0);
    pid_t holder = -1;
    if (kind == QLatin1String("held")) {
        holder = ::fork();
        if (holder == 0) {
            // The lock belongs to this open file and lasts while the holder sits in pause(), until
            // it is killed.
            const int fd = ::open(QFile::encodeName(left).constData(), O_RDONLY);
            const bool held = ::flock(fd, LOCK_EX) == 0;
            if (::write(ready[1], held ? "y" : "n", 1) != 1)
                ::_exit(1);
            ::pause();
            ::_exit(0);
        }
        char c;
        QCOMPARE(::read(ready[0], &c, 1), ssize_t(1));
    }
    ::close(ready[0]);
    ::close(ready[1]);
    {
        // The whole replacement is run and the writer destroyed before the folder is checked, so
        // it does not matter which step removes old files.
        FileReplacement file(dir.filePath(QStringLiteral("out.txt")));
        QVERIFY(file.Create());
        QCOMPARE(file.File().write(kNew), kNew.size());
        QVERIFY(file.PutInPlace(FileReplacement::Existing::Replace));
    }
    // The guard matters: holder is -1 when none was started, and kill() with -1 signals every
    // process it may reach.
    if (holder > 0) {
        ::kill(holder, SIGKILL);
        ::waitpid(holder, nullptr, 0);
    }
    // exists() looks through a link and isSymLink() at the link itself, so a link left there
    // counts even if its destination is gone.
    QCOMPARE(QFileInfo(left).exists() || QFileInfo(left).isSymLink(), !removed);
    // Removing a link's destination instead of leaving both alone would show here.
    QCOMPARE(Read(dir.filePath(QStringLiteral("other.txt"))), kOther);
}

// The tests need no window system, so they run with a core application and no display.
QTEST_GUILESS_MAIN(TestFileReplacement)
#include "test_FileReplacement.moc"
