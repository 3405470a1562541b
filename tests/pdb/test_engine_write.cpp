// Write-safety tests of the engine: failed writes leave the old file, a change by another
// writer is never overwritten, read-only files refuse the first change, locks, and two
// processes writing one file in a loop.
#include "EngineTestSupport.h"
#include "fixtures/TempDir.h"
#include "pdb/os/PdbOs.h"

#include <QCryptographicHash>
#include <QDir>
#include <QProcess>
#include <QtTest>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

using namespace pdb;
using namespace enginetest;

using Change = std::function<qint32(PdbLibrary&, qint32)>;
// Registers the std::function type with Qt's meta-type system, so that QTest can keep it in a data
// column and QFETCH can take it out again.
Q_DECLARE_METATYPE(Change)
Q_DECLARE_METATYPE(pdb::os::WriteStep)

namespace {

// Starts a new record, fills field 0 and commits it. A status other than zero ends the sequence
// and goes back to the caller, so a test sees which error the engine gave at the first refused
// step.
qint32 AddRecord(PdbLibrary& lib, qint32 h) {
    if (const qint32 s = lib.DbAddRecord(h))
        return s;
    if (const qint32 s = lib.DbSetField(h, 0, Variant::FromString(QStringLiteral("added"))))
        return s;
    // Without this commit the record stays pending, and a close would drop it and write nothing.
    return lib.DbUpdateRecord(h);
}

// Puts 4242 into field 4 of the first record. otherWriterWins looks for that number later to tell
// whose write is in the file.
qint32 EditFirst(PdbLibrary& lib, qint32 h) {
    lib.DbMoveFirst(h);
    if (const qint32 s = lib.DbEditRecord(h))
        return s;
    if (const qint32 s = lib.DbSetField(h, 4, Variant::FromInt(4242)))
        return s;
    return lib.DbUpdateRecord(h);
}

// Removes the first record. The count handed back in deleted is not looked at, since the callers
// compare just the status.
qint32 DeleteFirst(PdbLibrary& lib, qint32 h) {
    lib.DbMoveFirst(h);
    qint16 deleted = 0;
    return lib.DbDeleteRecord(h, dbDeleteRemove, deleted);
}

qint32 SortByQty(PdbLibrary& lib, qint32 h) {
    qint32 result = 0;
    return lib.DbSort(h, QStringLiteral("Qty"), result);
}

// Shared rows for the tests that expect the first change to be refused, whichever kind of change
// it is. The functions are wrapped in Change because QTest requires a value of exactly the
// column's type, which a plain function pointer is not.
void AddChangeRows() {
    QTest::addColumn<Change>("change");
    QTest::newRow("add") << Change(AddRecord);
    QTest::newRow("edit") << Change(EditFirst);
    QTest::newRow("delete") << Change(DeleteFirst);
    QTest::newRow("sort") << Change(SortByQty);
}

// Lists the files beside xFile, so a test can show that no lock or temporary file was left.
// QDir::Hidden matters: temporary names such as .qm-….tmp start with a dot and would otherwise be
// missed.
QStringList FolderEntries(const QString& xFile) {
    return QFileInfo(xFile).dir().entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

// QTest runs the private slots in order and pairs a test with the slot of the same name ending in
// _data. init and cleanup surround each data row, so rows do not see one another's files.
class TestEngineWrite : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void failedStepLeavesOldFile_data();
    void failedStepLeavesOldFile();
    void oneWritePerClose();
    void unchangedCloseWritesNothing();
    void otherWriterWins_data();
    void otherWriterWins();
    void readOnlyFileRefusesFirstChange_data();
    void readOnlyFileRefusesFirstChange();
    void readOnlyFolderRefusesFirstChange_data();
    void readOnlyFolderRefusesFirstChange();
    void longFileNames_data();
    void longFileNames();
    void deletedFileRefusesFirstChange_data();
    void deletedFileRefusesFirstChange();
    void locks();
    void lockThatIsNoFileIsTold_data();
    void lockThatIsNoFileIsTold();
    void lockNotOursAloneIsRefused_data();
    void lockNotOursAloneIsRefused();
    void fullDiskIsTold_data();
    void fullDiskIsTold();
    void leftTemporaryFilesAreRemoved();
    void writeThroughSymbolicLink();
    void twoProcessesLoseNothing();

private:
    // The database under test, t.pdb inside the folder of tmp. A test that renames or deletes it
    // must expect cleanup to use this name again.
    QString path;
    std::unique_ptr<TempDir> tmp;
};

// Gives the next test a new folder with the AllTypes fixture in it. That fixture has three
// records, which is why tests that add one expect to read four.
void TestEngineWrite::init() {
    tmp = std::make_unique<TempDir>();
    path = tmp->Path(QStringLiteral("t.pdb"));
    QVERIFY(AllTypes().Save(path));
}

// Undoes what a test may have left behind, also when it stopped at a failed check. The hook goes
// first because the lambdas may refer to local variables of a test function that has returned. The
// permissions come back so that the folder can be changed again; for a file that was moved or
// deleted the last call simply fails, and the result is ignored.
void TestEngineWrite::cleanup() {
    os::SetFaultHook({});
    QFile::setPermissions(QFileInfo(path).absolutePath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

void TestEngineWrite::failedStepLeavesOldFile_data() {
    QTest::addColumn<os::WriteStep>("step");
    QTest::newRow("creating the temporary file") << os::WriteStep::CreateTemp;
    QTest::newRow("writing") << os::WriteStep::Write;
    QTest::newRow("flushing") << os::WriteStep::Flush;
    QTest::newRow("renaming") << os::WriteStep::Rename;
}

// Commits two changes in memory, then makes the close fail at the chosen step. The old bytes must
// survive and the folder must hold the database alone, with neither a lock nor a temporary file.
void TestEngineWrite::failedStepLeavesOldFile() {
    QFETCH(os::WriteStep, step);
    const QByteArray before = TempDir::ReadAll(path);
    PdbLibrary lib;
    const qint32 h = Open(lib, path);
    QCOMPARE(EditFirst(lib, h), qint32(dbOK));
    QCOMPARE(AddRecord(lib, h), qint32(dbOK));
    bool reached = false;
    // Returning true makes a step fail. The flag stays set once the step is met, so later steps
    // fail as well: for Write, CreateTemp passes, then Write and whatever follows it fail. The
    // same flag proves below that the step was really reached.
    os::SetFaultHook([&](os::WriteStep s) { return reached = reached || s == step; });
    // The hook was set without an error number, and the close reports the general dbErrIO;
    // fullDiskIsTold passes ENOSPC and gets its own status.
    QCOMPARE(lib.DbClose(h), qint32(dbErrIO));
    QVERIFY(reached);
    QCOMPARE(TempDir::ReadAll(path), before);
    QCOMPARE(FolderEntries(path), QStringList{QStringLiteral("t.pdb")});
    // The handle is finished even though its write failed.
    qint32 count = 0;
    QCOMPARE(lib.DbRecordCount(h, count), qint32(dbErrBadHandle));
}

void TestEngineWrite::oneWritePerClose() {
    int writes = 0;
    os::SetFaultHook([&](os::WriteStep s) {
        // Creating the temporary file stands for one write of the database. The comparison adds 1
        // for that step and 0 for others, and returning false lets the step go on.
        writes += s == os::WriteStep::CreateTemp;
        return false;
    });
    PdbLibrary lib;
    const qint32 h = Open(lib, path);
    for (int i = 0; i < 50; ++i)
        QCOMPARE(AddRecord(lib, h), qint32(dbOK));
    QCOMPARE(EditFirst(lib, h), qint32(dbOK));
    QCOMPARE(SortByQty(lib, h), qint32(dbOK));
    // After 52 changes (50 adds, one edit, one sort) nothing has reached the disk: changes collect
    // in the handle until it is closed.
    QCOMPARE(writes, 0);
    QCOMPARE(lib.DbClose(h), qint32(dbOK));
    QCOMPARE(writes, 1);
    QCOMPARE(FolderEntries(path), QStringList{QStringLiteral("t.pdb")});
}

// Covers three ways to finish without a write: reading and leaving a record pending before a
// close, then committing a record but letting go of the handle with DbRelease.
void TestEngineWrite::unchangedCloseWritesNothing() {
    const os::FileStamp before = os::StampOf(path);
    PdbLibrary lib;
    qint32 h = Open(lib, path);
    ReadAll(lib, h);
    QCOMPARE(lib.DbAddRecord(h), qint32(dbOK)); // pending only, never committed
    QCOMPARE(lib.DbClose(h), qint32(dbOK));
    h = Open(lib, path);
    QCOMPARE(AddRecord(lib, h), qint32(dbOK));
    // DbRelease discards committed changes, where DbClose would write them. It still returns dbOK,
    // because dropping them is what was asked.
    QCOMPARE(lib.DbRelease(h), qint32(dbOK));
    QCOMPARE(os::StampOf(path), before);
}

void TestEngineWrite::otherWriterWins_data() {
    QTest::addColumn<bool>("changeFirst");
    QTest::newRow("other write after this handle's first change") << true;
    QTest::newRow("other write before this handle's first change") << false;
}

// Opens the same file twice through one library object, so the conflict has to be noticed per
// handle. The second handle closes first and its bytes must stand, whatever the first one tries
// afterwards.
void TestEngineWrite::otherWriterWins() {
    QFETCH(bool, changeFirst);
    PdbLibrary lib;
    const qint32 mine = Open(lib, path);
    if (changeFirst)
        QCOMPARE(AddRecord(lib, mine), qint32(dbOK));

    const qint32 other = Open(lib, path);
    QCOMPARE(EditFirst(lib, other), qint32(dbOK));
    QCOMPARE(lib.DbClose(other), qint32(dbOK));
    const QByteArray written = TempDir::ReadAll(path);

    // When this handle changed first, its change was accepted against the file as it was then, and
    // the conflict shows only at the close. When the other write came first, the very first change
    // is refused, before the user can put more work into it.
    if (changeFirst)
        QCOMPARE(lib.DbClose(mine), qint32(dbErrChanged));
    else
        QCOMPARE(AddRecord(lib, mine), qint32(dbErrChanged));
    // The status is left unchecked because the rows differ here: a failed close has already
    // finished the handle, while a refused change leaves it open.
    lib.DbRelease(mine);
    QCOMPARE(TempDir::ReadAll(path), written);
    const qint32 h = Open(lib, path);
    // 4242 is the mark that EditFirst set through the other handle, so finding it shows that the
    // other writer's content is in place.
    QCOMPARE(Get(lib, h, 4, PdbFixture::Int).toInt(), 4242);
    lib.DbClose(h);
}

void TestEngineWrite::readOnlyFileRefusesFirstChange_data() {
    AddChangeRows();
}

// The read-only mark is honoured from the permission bits, so this holds for root too.
void TestEngineWrite::readOnlyFileRefusesFirstChange() {
    QFETCH(Change, change);
    const QByteArray before = TempDir::ReadAll(path);
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    PdbLibrary lib;
    const qint32 h = Open(lib, path);
    // A read-only file must still open; only changing it is refused.
    QVERIFY(h > 0);
    QCOMPARE(change(lib, h), qint32(dbErrReadOnly));
    // The refused change left nothing to write, so the close succeeds.
    QCOMPARE(lib.DbClose(h), qint32(dbOK));
    QCOMPARE(TempDir::ReadAll(path), before);

    // Marked read-only after the first change: the close refuses to replace it.
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
    const qint32 late = Open(lib, path);
    QCOMPARE(change(lib, late), qint32(dbOK));
    // On POSIX systems replacing a file by rename needs write permission on the folder, not on the
    // file. The system would therefore let the rename through, and the refusal has to come from
    // the engine's own look at the permission bits at the close.
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner));
    QCOMPARE(lib.DbClose(late), qint32(dbErrReadOnly));
    QCOMPARE(TempDir::ReadAll(path), before);
}

void TestEngineWrite::readOnlyFolderRefusesFirstChange_data() {
    AddChangeRows();
}

// The lock and the temporary file are created beside the database, so a folder without write
// permission rules out a write even though the file itself is writable. The test wants that told
// at the first change, not at the close.
void TestEngineWrite::readOnlyFolderRefusesFirstChange() {
    QFETCH(Change, change);
    const QString folder = QFileInfo(path).absolutePath();
    // The execute bit stays, since without it the file inside could not be reached and the open
    // would fail first.
    QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    PdbLibrary lib;
    const qint32 h = Open(lib, path);
    QVERIFY(h > 0);
    QCOMPARE(change(lib, h), qint32(dbErrReadOnly));
    lib.DbClose(h);
}

void TestEngineWrite::longFileNames_data() {
    QTest::addColumn<int>("length");
    QTest::newRow("244 bytes") << 244;
    QTest::newRow("255 bytes") << 255;
}

// A database's name may take all 255 bytes a file name has: the new content is written under
// a short temporary name beside it.
void TestEngineWrite::longFileNames() {
    QFETCH(int, length);
    // The four characters of ".pdb" are part of the length: 244 gives 240 times "n" plus 4. Each
    // character is one byte in the file name. With ".lock" added, 244 becomes 249 and still fits,
    // while 255 becomes 260 and does not.
    const QString longPath = tmp->Path(QString(length - 4, QLatin1Char('n')) + QStringLiteral(".pdb"));
    QVERIFY(QFile::rename(path, longPath));
    PdbLibrary lib;
    const qint32 h = Open(lib, longPath);
    QVERIFY(h > 0);
    QCOMPARE(AddRecord(lib, h), qint32(dbOK));
    QCOMPARE(lib.DbClose(h), qint32(dbOK));
    const qint32 again = Open(lib, longPath);
    qint32 count = 0;
    lib.DbRecordCount(again, count);
    // Three records from the fixture and the one just added.
    QCOMPARE(count, 4);
    lib.DbClose(again);
    QCOMPARE(FolderEntries(longPath), QStringList{QFileInfo(longPath).fileName()});
    // Puts the file back under the name that cleanup works on.
    QVERIFY(QFile::rename(longPath, path));
}

void TestEngineWrite::deletedFileRefusesFirstChange_data() {
    AddChangeRows();
}

// A file deleted (or moved away) after the open is told as such, not as read-only: at the
// first change, and at the close when it goes after the first change. Nothing is written.
void TestEngineWrite::deletedFileRefusesFirstChange() {
    QFETCH(Change, change);
    PdbLibrary lib;
    const qint32 h = Open(lib, path);
    QVERIFY(h > 0);
    QVERIFY(QFile::remove(path));
    QCOMPARE(change(lib, h), qint32(dbErrGone));
    QCOMPARE(lib.DbClose(h), qint32(dbOK));
    // Neither the refused change nor the close may bring the deleted file back.
    QVERIFY(!QFileInfo::exists(path));

    QVERIFY(AllTypes().Save(path));
    const qint32 late = Open(lib, path);
    QCOMPARE(change(lib, late), qint32(dbOK));
    // The content still exists under another name, but the close goes by the name it opened, so
    // this counts as gone too.
    QVERIFY(QFile::rename(path, path + QStringLiteral(".moved")));
    QCOMPARE(lib.DbClose(late), qint32(dbErrGone));
    QVERIFY(!QFileInfo::exists(path));
    // The moved file must be alone: no new t.pdb, no lock and no temporary file.
    QCOMPARE(FolderEntries(path), QStringList{QFileInfo(path).fileName() + QStringLiteral(".moved")});
}

// A lock held by a live writer refuses the write and leaves the file; the lock of a
// writer that died does not block.
void TestEngineWrite::locks() {
    // The lock is held by a separate process, because the second half needs a holder that can be
    // killed. First the close is refused while the holder lives, then the same change goes through
    // once it is dead.
    const QByteArray before = TempDir::ReadAll(path);
    QProcess holder;
    holder.start(QStringLiteral(QM_WRITER_HELPER), {QStringLiteral("hold-lock"), path});
    // Waits for the helper to say that it holds the lock; otherwise the close below could run
    // before the lock is taken and succeed.
    QVERIFY(holder.waitForReadyRead(10000));
    QCOMPARE(holder.readAll().trimmed(), QByteArray("locked"));

    PdbLibrary lib;
    qint32 h = Open(lib, path);
    QCOMPARE(AddRecord(lib, h), qint32(dbOK));
    QCOMPARE(lib.DbClose(h), qint32(dbErrLocked));
    QCOMPARE(TempDir::ReadAll(path), before);

    // On Unix this sends SIGKILL, which gives the helper no chance to tidy up, so its lock file
    // stays behind.
    holder.kill();
    QVERIFY(holder.waitForFinished(10000));
    // Makes sure that the leftover file is there; without it the next close would prove nothing
    // about locks of dead writers.
    QVERIFY(QFile::exists(path + QStringLiteral(".lock")));
    h = Open(lib, path);
    QCOMPARE(AddRecord(lib, h), qint32(dbOK));
    QCOMPARE(lib.DbClose(h), qint32(dbOK));
    h = Open(lib, path);
    // Four records, not five: the record from the refused close was lost with its handle, and only
    // the second one was written.
    QCOMPARE(ReadAll(lib, h).size(), 4);
    lib.DbClose(h);
    QCOMPARE(FolderEntries(path), QStringList{QStringLiteral("t.pdb")});
}

void TestEngineWrite::lockThatIsNoFileIsTold_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("named pipe") << QStringLiteral("pipe");
    QTest::newRow("folder") << QStringLiteral("folder");
    QTest::newRow("link to a named pipe") << QStringLiteral("link to pipe");
    QTest::newRow("link to a regular file") << QStringLiteral("link to file");
    QTest::newRow("dangling link") << QStringLiteral("dangling link");
}

// Whatever stands at the lock's name and is no regular file is told at once, never waited on
// or taken for another writer; it is left where it is, and so is the database.
void TestEngineWrite::lockThatIsNoFileIsTold() {
    QFETCH(QString, kind);
    const QString lock = path + QStringLiteral(".lock");
    const QString other = tmp->Path(QStringLiteral("other"));
    // For "pipe" the named pipe stands at the lock's own name; for "link to pipe" it stands at
    // other and the link made below leads to it. Opening a pipe can block until another process
    // opens its far end, which is why this case could hang a careless close.
    if (kind == QLatin1String("pipe") || kind == QLatin1String("link to pipe"))
        QCOMPARE(::mkfifo(QFile::encodeName(kind == QLatin1String("pipe") ? lock : other).constData(), 0600), 0);
    if (kind == QLatin1String("folder"))
        QVERIFY(QDir().mkdir(lock));
    if (kind == QLatin1String("link to file"))
        QVERIFY(TempDir::WriteAll(other, "1\nquillmark\nhost\n"));
    // "dangling link" has its own test because it does not start with "link". Nothing was created
    // at other for it, so the link leads nowhere.
    if (kind.startsWith(QLatin1String("link")) || kind == QLatin1String("dangling link"))
        QVERIFY(QFile::link(other, lock));
    const QByteArray before = TempDir::ReadAll(path);
    PdbLibrary lib;
    const qint32 h = Open(lib, path);
    // The change itself succeeds, since the lock is taken only when the close writes.
    QCOMPARE(AddRecord(lib, h), qint32(dbOK));
    QCOMPARE(lib.DbClose(h), qint32(dbErrBadLock));
    QCOMPARE(TempDir::ReadAll(path), before);
    // QFileInfo::exists follows links and is false for a dangling one, so the link itself is asked
    // for first.
    QVERIFY(QFileInfo(lock).isSymLink() || QFileInfo::exists(lock));
    // Clears the folder case; for the other kinds the next line removes the pipe or the link, and
    // a link's target is not touched.
    QDir(lock).removeRecursively();
    QFile::remove(lock);
}

void TestEngineWrite::lockNotOursAloneIsRefused_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("hard link to another file") << QStringLiteral("hard link");
    QTest::newRow("file of another user") << QStringLiteral("other owner");
}

// A regular file at the lock's name that has another name, or another owner, is not taken: the
// writer's details would be written into a file that is not the lock. Both are left as they were.
void TestEngineWrite::lockNotOursAloneIsRefused() {
    QFETCH(QString, kind);
    const QString lock = path + QStringLiteral(".lock");
    const QString victim = tmp->Path(QStringLiteral("victim"));
    const QByteArray victimBytes("precious\n");
    if (kind == QLatin1String("hard link")) {
        QVERIFY(TempDir::WriteAll(victim, victimBytes));
        // Gives the victim's content a second name, so writing to the lock would write to the
        // victim as well.
        QCOMPARE(::link(QFile::encodeName(victim).constData(), QFile::encodeName(lock).constData()), 0);
    } else {
        // Only root may give a file away, so this row is skipped for ordinary users.
        if (::geteuid() != 0)
            QSKIP("giving a file to another user needs root");
        QVERIFY(TempDir::WriteAll(lock, victimBytes));
        QCOMPARE(::chown(QFile::encodeName(lock).constData(), 65534, 65534), 0);
    }
    const QByteArray before = TempDir::ReadAll(path);
    PdbLibrary lib;
    const qint32 h = Open(lib, path);
    QCOMPARE(AddRecord(lib, h), qint32(dbOK));
    QCOMPARE(lib.DbClose(h), qint32(dbErrForeignLock));
    QCOMPARE(TempDir::ReadAll(path), before);
    // In the hard link row both names share one content, so reading the lock also shows that the
    // victim is unchanged.
    QCOMPARE(TempDir::ReadAll(lock), victimBytes);
    QFile::remove(lock);
}

void TestEngineWrite::fullDiskIsTold_data() {
    QTest::addColumn<os::WriteStep>("step");
    QTest::newRow("taking the lock") << os::WriteStep::Lock;
    QTest::newRow("creating the temporary file") << os::WriteStep::CreateTemp;
    QTest::newRow("writing") << os::WriteStep::Write;
    QTest::newRow("flushing") << os::WriteStep::Flush;
}

// A full disk is told as such at whichever step it stops the write, and leaves nothing.
void TestEngineWrite::fullDiskIsTold() {
    QFETCH(os::WriteStep, step);
    const QByteArray before = TempDir::ReadAll(path);
    PdbLibrary lib;
    const qint32 h = Open(lib, path);
    QCOMPARE(AddRecord(lib, h), qint32(dbOK));
    // Unlike the hook in failedStepLeavesOldFile, this one fails the chosen step alone and names
    // the error it should appear as. Lock is among the steps here, so running out of space is
    // covered from the first file that the close creates.
    os::SetFaultHook([step](os::WriteStep s) { return s == step; }, ENOSPC);
    QCOMPARE(lib.DbClose(h), qint32(dbErrNoSpace));
    QCOMPARE(TempDir::ReadAll(path), before);
    QCOMPARE(FolderEntries(path), QStringList{QStringLiteral("t.pdb")});
}

// A write that holds the lock removes the temporary files that killed writes of the same
// database left, and nothing else: not another database's, not a file of another name.
void TestEngineWrite::leftTemporaryFilesAreRemoved() {
    // The tag in a temporary name is the first 16 of the 40 hex digits of the SHA-1 of the
    // database's file name, without its folder. It ties a leftover file to one database while
    // keeping the name short.
    const QString tag =
        QString::fromLatin1(QCryptographicHash::hash("t.pdb", QCryptographicHash::Sha1).toHex().left(16));
    const QString otherTag =
        QString::fromLatin1(QCryptographicHash::hash("u.pdb", QCryptographicHash::Sha1).toHex().left(16));
    // Both name forms that count as leftovers of t.pdb: the hidden one with the tag, and the
    // database's name followed by .tmp- and eight hex digits.
    const QStringList left{QStringLiteral(".qm-%1-0123abcd.tmp").arg(tag),
                           QStringLiteral(".qm-%1-ffffffff.tmp").arg(tag), QStringLiteral("t.pdb.tmp-89abcdef")};
    // Near misses that must survive: another database's tag, an extra ending, capital hex digits,
    // a suffix that is not hex, another database's name, and an unrelated file.
    const QStringList kept{QStringLiteral(".qm-%1-0123abcd.tmp").arg(otherTag),
                           QStringLiteral(".qm-%1-0123abcd.tmp.keep").arg(tag),
                           QStringLiteral(".qm-%1-0123ABCD.tmp").arg(tag),
                           QStringLiteral("t.pdb.tmp-notes"),
                           QStringLiteral("u.pdb.tmp-89abcdef"),
                           QStringLiteral("notes.txt")};
    for (const QString& name : left + kept)
        QVERIFY(TempDir::WriteAll(tmp->Path(name), QByteArray(1000, 'x')));
    PdbLibrary lib;
    const qint32 h = Open(lib, path);
    QCOMPARE(AddRecord(lib, h), qint32(dbOK));
    QCOMPARE(lib.DbClose(h), qint32(dbOK));
    // Comparing the whole folder catches both mistakes at once, a leftover not removed and a file
    // removed wrongly, as well as a lock or temporary file of this write.
    QStringList expected = kept;
    expected << QStringLiteral("t.pdb");
    expected.sort();
    QStringList entries = FolderEntries(path);
    entries.sort();
    QCOMPARE(entries, expected);
}

// Opens the database through a link and checks that the new content lands in the target. Renaming
// the temporary file onto the link's own name would replace the link with a regular file and leave
// the target old.
void TestEngineWrite::writeThroughSymbolicLink() {
    const QString link = tmp->Path(QStringLiteral("link.pdb"));
    if (!QFile::link(path, link))
        QSKIP("this file system has no symbolic links");
    PdbLibrary lib;
    const qint32 h = Open(lib, link);
    QCOMPARE(AddRecord(lib, h), qint32(dbOK));
    QCOMPARE(lib.DbClose(h), qint32(dbOK));
    QVERIFY(QFileInfo(link).isSymLink());
    const qint32 t = Open(lib, path);
    QCOMPARE(ReadAll(lib, t).size(), 4);
    lib.DbClose(t);
}

// Two helper processes each make 200 changes to one file at the same time and print a line for
// each result. The records found at the end must be exactly those reported as written.
void TestEngineWrite::twoProcessesLoseNothing() {
    constexpr int kChanges = 200;
    // Replaces the usual fixture with a table that has one text field and no rows, so that what is
    // read later comes from the two writers alone.
    PdbFixture f;
    f.AddField(QStringLiteral("Tag"), PdbFixture::String);
    QVERIFY(f.Save(path));
    QProcess a, b;
    a.start(QStringLiteral(QM_WRITER_HELPER),
            {QStringLiteral("write"), path, QStringLiteral("a"), QString::number(kChanges)});
    b.start(QStringLiteral(QM_WRITER_HELPER),
            {QStringLiteral("write"), path, QStringLiteral("b"), QString::number(kChanges)});
    QVERIFY(a.waitForFinished(240000));
    QVERIFY(b.waitForFinished(240000));
    QCOMPARE(a.exitCode(), 0);
    QCOMPARE(b.exitCode(), 0);

    QStringList reported;
    int refused = 0;
    for (QProcess* p : {&a, &b}) {
        for (const QByteArray& line : p->readAllStandardOutput().split('\n')) {
            // "written " is eight characters long, so mid(8) leaves the tag of the record.
            // Refusals are only counted for information, because their number depends on how the
            // two processes happen to meet.
            if (line.startsWith("written "))
                reported.append(QString::fromUtf8(line.mid(8)));
            else if (line.startsWith("refused "))
                ++refused;
        }
    }
    // 400 reports are required, so a helper that gave up on a refused change cannot pass.
    QCOMPARE(reported.size(), 2 * kChanges);
    qInfo("refused closes, retried: %d", refused);

    PdbLibrary lib;
    const qint32 h = Open(lib, path);
    QStringList inFile;
    for (const auto& row : ReadAll(lib, h))
        inFile.append(row[1].toString());
    lib.DbClose(h);
    // The order in the file depends on which process got in first, so both lists are sorted.
    // Comparing the full lists finds a lost record and also one written twice.
    reported.sort();
    inFile.sort();
    QCOMPARE(inFile, reported);
}

// The GUI-less main creates a QCoreApplication, so no display is needed. The moc file is included
// after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestEngineWrite)
#include "test_engine_write.moc"
