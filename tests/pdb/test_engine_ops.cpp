// Engine tests of the operations: opening, handles, moving, reading and writing fields,
// adding, editing, deleting, new IDs, the limits and sorting.
#include "EngineTestSupport.h"
#include "fixtures/TempDir.h"

#include <QtTest>

#include <limits>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace pdb;
using namespace enginetest;

// Drives PdbLibrary through its Db calls on small tables that PdbFixture builds, and checks
// statuses, values read back and the raw bytes on disk. The usual path is SaveFixture, Open, some
// calls on the handle, then DbClose, which writes changes, or DbRelease, which drops them, and
// often a second Open to see what really reached the file. Slots ending in _data give the rows
// that the slot of the same name fetches by column name. The tests share one temporary folder and
// mostly one file name, so each writes its own fixture before opening it and relies on nothing
// from an earlier test.
class TestEngineOps : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void openRejectsUndefinedConstants_data();
    void openRejectsUndefinedConstants();
    void openGivesNoHandleForNonTables();
    void openRefusesABrokenStartWithoutReadingTheRest();
    void handlesAreIndependent();
    void movingAndGoingToRecords();
    void fieldSelectors_data();
    void fieldSelectors();
    void receiverKindMustFit_data();
    void receiverKindMustFit();
    void readsFollowTheHandleAndItsChanges();
    void reopenReadsBytesChangedUnderTheSameStamp_data();
    void reopenReadsBytesChangedUnderTheSameStamp();
    void addGivesDefaultsAndAppends();
    void editUpdateAndPending();
    void setFieldRejects_data();
    void setFieldRejects();
    void newRecordIds_data();
    void newRecordIds();
    void deleteModes();
    void deleteAllLeavesEmptyTable();
    void deleteByIdInAnyOrder();
    void lookupsFollowAddsAndSorts();
    void recordCountLimit_data();
    void recordCountLimit();
    void recordLengthLimit();
    void sortOrders_data();
    void sortOrders();
    void sortRefusesBadSpecs_data();
    void sortRefusesBadSpecs();
    void sortMovesIdsAndAttributes();
    void statusTexts();
    void putFileWritesItsBytes_data();
    void putFileWritesItsBytes();

private:
    // Calls without a name all write the same t.pdb and replace what the previous test or row left
    // there. A test that wants a second table beside the first has to pass another name.
    QString SaveFixture(const PdbFixture& xFixture, const QString& xName = QStringLiteral("t.pdb"));
    TempDir tmp;
};

void TestEngineOps::initTestCase() {
    // Pins the process-wide default QLocale, so code that uses it gives the same result whatever
    // the regional settings of the machine.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

// Ends the whole run with qFatal when the file cannot be written. QVERIFY is no choice here, as it
// returns without a value on failure and this function has to return a path.
QString TestEngineOps::SaveFixture(const PdbFixture& xFixture, const QString& xName) {
    const QString path = tmp.Path(xName);
    if (!xFixture.Save(path))
        qFatal("cannot write a fixture");
    return path;
}

void TestEngineOps::openRejectsUndefinedConstants_data() {
    QTest::addColumn<QList<qint32>>("args"); // access, card, type, creator, version, mode
    // Each row differs in a single argument from 1, 0, 0, 0, 0, 3, the combination other tests
    // here pass to DbOpen with success, so a failing row points straight at the argument that was
    // let through.
    QTest::newRow("access 0") << QList<qint32>{0, 0, 0, 0, 0, 3};
    QTest::newRow("access 2") << QList<qint32>{2, 0, 0, 0, 0, 3};
    QTest::newRow("card 1") << QList<qint32>{1, 1, 0, 0, 0, 3};
    QTest::newRow("type filter") << QList<qint32>{1, 0, 0x5461626c, 0, 0, 3};
    QTest::newRow("creator filter") << QList<qint32>{1, 0, 0, 1, 0, 3};
    QTest::newRow("version filter") << QList<qint32>{1, 0, 0, 0, 1, 3};
    QTest::newRow("mode 1") << QList<qint32>{1, 0, 0, 0, 0, 1};
}

void TestEngineOps::openRejectsUndefinedConstants() {
    QFETCH(QList<qint32>, args);
    // The file itself is a valid table, so the refusal can only come from the arguments.
    const QString path = SaveFixture(AllTypes());
    PdbLibrary lib;
    // Starts at a value that is not 0, so the check below proves that DbOpen resets the handle
    // even when it refuses the call.
    qint32 h = 77;
    QCOMPARE(lib.DbOpen(args[0], path, args[1], args[2], args[3], args[4], args[5], h), qint32(dbErrBadArgument));
    QCOMPARE(h, 0);
}

// A path that holds no table is not an error to DbOpen: it returns dbOK and reports the failure
// only by handle 0. Callers must therefore test the handle as well as the status.
void TestEngineOps::openGivesNoHandleForNonTables() {
    PdbLibrary lib;
    QVERIFY(TempDir::WriteAll(tmp.Path(QStringLiteral("text.pdb")), "hello"));
    // A named pipe (which a blocking open would wait on), a link to it, a folder and a device.
    const QString pipe = tmp.Path(QStringLiteral("pipe.pdb")), link = tmp.Path(QStringLiteral("link.pdb"));
    // mkfifo fails if the path already exists, so this relies on the temporary folder having no
    // pipe.pdb yet.
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    QVERIFY(QFile::link(pipe, link));
    QVERIFY(QDir(tmp.Path(QString())).mkdir(QStringLiteral("folder.pdb")));
    for (const QString& name :
         {tmp.Path(QStringLiteral("missing.pdb")), tmp.Path(QString()), tmp.Path(QStringLiteral("text.pdb")), QString(),
          pipe, link, tmp.Path(QStringLiteral("folder.pdb")), QStringLiteral("/dev/null")}) {
        qint32 h = 77;
        QCOMPARE(lib.DbOpen(1, name, 0, 0, 0, 0, 3, h), qint32(dbOK));
        QCOMPARE(h, 0);
    }
    // Handle 0 may be closed without an error, so a caller can close whatever DbOpen gave it
    // without testing first.
    QCOMPARE(lib.DbClose(0), qint32(dbOK));
}

// A file of 1.5 GB whose header is broken (all zeros) is refused from its first bytes: the
// process's peak memory does not grow by the file's size.
void TestEngineOps::openRefusesABrokenStartWithoutReadingTheRest() {
    const QString path = tmp.Path(QStringLiteral("sparse.pdb"));
    {
        // The inner block ends the life of the QFile, which closes it before the library opens the
        // same path.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Growing an empty file by resize writes no data; the new range reads as zeros, and file
        // systems with sparse files give it hardly any disk space.
        QVERIFY(f.resize(1500000000LL));
    }
    rusage before{};
    // ru_maxrss is a high-water mark that does not fall when memory is freed. The reading must be
    // taken before the open, and the difference shows even a buffer that was already released
    // again.
    getrusage(RUSAGE_SELF, &before);
    PdbLibrary lib;
    qint32 h = 77;
    QCOMPARE(lib.DbOpen(1, path, 0, 0, 0, 0, 3, h), qint32(dbOK));
    QCOMPARE(h, 0);
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    // Linux gives ru_maxrss in kilobytes, so the limit is 100 MB. Reading the whole file would add
    // about 1.5 GB, far above it, while normal allocations stay well below.
    QVERIFY2(after.ru_maxrss - before.ru_maxrss < 100 * 1024,
             qPrintable(QStringLiteral("peak grew by %1 KB").arg(after.ru_maxrss - before.ru_maxrss)));
    QFile::remove(path);
}

void TestEngineOps::handlesAreIndependent() {
    const QString path = SaveFixture(AllTypes());
    PdbLibrary lib;
    const qint32 a = Open(lib, path), b = Open(lib, path);
    QVERIFY(a > 0);
    QVERIFY(b > 0);
    QVERIFY(a != b);
    // Only the first handle moves on, so the IDs 2 and 1 below show that each handle keeps its own
    // current record.
    lib.DbMoveNext(a);
    qint32 idA = 0, idB = 0;
    lib.DbRecordId(a, idA);
    lib.DbRecordId(b, idB);
    QCOMPARE(idA, 2);
    QCOMPARE(idB, 1);
    // A pending change of one handle is invisible to the other and dropped by a release.
    QCOMPARE(lib.DbAddRecord(a), qint32(dbOK));
    // After the update the first handle has four records in memory, yet the second still counts
    // three and nothing has been written.
    QCOMPARE(lib.DbUpdateRecord(a), qint32(dbOK));
    qint32 count = 0;
    lib.DbRecordCount(b, count);
    QCOMPARE(count, 3);
    const QByteArray before = TempDir::ReadAll(path);
    // A release ends the handle without writing, so the file must still equal the bytes read just
    // before, although the added record had already been accepted by DbUpdateRecord.
    QCOMPARE(lib.DbRelease(a), qint32(dbOK));
    QCOMPARE(TempDir::ReadAll(path), before);
    // Both ways of ending a handle make its number invalid: the first was released, the second is
    // closed below, and later calls on either give dbErrBadHandle.
    QCOMPARE(lib.DbRecordCount(a, count), qint32(dbErrBadHandle));
    QCOMPARE(lib.DbClose(a), qint32(dbErrBadHandle));
    QCOMPARE(lib.DbClose(b), qint32(dbOK));
    QCOMPARE(lib.DbMoveFirst(b), qint32(dbErrBadHandle));
}

void TestEngineOps::movingAndGoingToRecords() {
    PdbFixture f = AllTypes();
    // The IDs are out of order and include 0xFFFFFF, the largest that 24 bits hold. A lookup that
    // took the ID for a position, or assumed rising IDs, would go to the wrong record.
    f.records[0].id = 1;
    f.records[1].id = 0xFFFFFF;
    f.records[2].id = 5;
    PdbLibrary lib;
    const qint32 h = Open(lib, SaveFixture(f));
    qint16 atEnd = 1;
    qint32 id = 0, position = -1;
    // The first record is current after opening.
    QCOMPARE(lib.DbRecordId(h, id), qint32(dbOK));
    QCOMPARE(id, 1);
    QCOMPARE(Ids(lib, h), (QList<qint32>{1, 0xFFFFFF, 5}));
    // Ids walks the whole table and leaves the handle behind the last record, which is the state
    // the next checks need. The flag is -1 for true and 0 for false.
    lib.DbAtEnd(h, atEnd);
    QCOMPARE(atEnd, qint16(-1));
    QCOMPARE(lib.DbRecordId(h, id), qint32(dbErrNoCurrent));
    // Moving on from the end is accepted and changes nothing: the handle stays at the end.
    QCOMPARE(lib.DbMoveNext(h), qint32(dbOK));
    lib.DbAtEnd(h, atEnd);
    QCOMPARE(atEnd, qint16(-1));

    QCOMPARE(lib.DbGoToRecord(h, 0xFFFFFF), qint32(dbOK));
    // A position of 0 means that a record is current and any other value that none is.
    // DbGoToRecord returns dbOK in both cases, so this is how a caller learns whether the ID was
    // found.
    lib.DbPositionStatus(h, position);
    QCOMPARE(position, 0);
    lib.DbRecordId(h, id);
    QCOMPARE(id, 0xFFFFFF);
    QCOMPARE(Get(lib, h, 0, PdbFixture::String).toString(), QStringLiteral("Bruno Lee"));
    // 6 is simply unused, while 0x1000001 becomes 1 when cut to 24 bits. A lookup that masked the
    // ID instead of checking its range would wrongly find the first record.
    for (qint32 missing : {0, -1, 6, 0x1000000 + 1}) {
        QCOMPARE(lib.DbGoToRecord(h, missing), qint32(dbOK));
        lib.DbPositionStatus(h, position);
        QVERIFY(position != 0);
        lib.DbAtEnd(h, atEnd);
        QCOMPARE(atEnd, qint16(-1));
    }
    lib.DbClose(h);

    PdbFixture empty;
    empty.AddField(QStringLiteral("A"), PdbFixture::Int);
    const qint32 e = Open(lib, SaveFixture(empty, QStringLiteral("empty.pdb")));
    // In a table without records, going to the first one succeeds and leaves the handle at the
    // end.
    QCOMPARE(lib.DbMoveFirst(e), qint32(dbOK));
    lib.DbAtEnd(e, atEnd);
    QCOMPARE(atEnd, qint16(-1));
    lib.DbClose(e);
}

// A selector is a field index, optionally combined by OR with one flag that asks for the field's
// name or type name instead of its value. With eight fields the valid indexes are 0 to 7, so 8 is
// the first one refused.
void TestEngineOps::fieldSelectors_data() {
    QTest::addColumn<qint32>("selector");
    QTest::addColumn<qint32>("status");
    QTest::addColumn<QString>("text");
    QTest::newRow("type name of String") << (0 | dbSelTypeName) << qint32(dbOK) << QStringLiteral("String");
    QTest::newRow("type name of Date") << (1 | dbSelTypeName) << qint32(dbOK) << QStringLiteral("Date");
    QTest::newRow("type name of Byte") << (2 | dbSelTypeName) << qint32(dbOK) << QStringLiteral("Byte");
    QTest::newRow("type name of Boolean") << (3 | dbSelTypeName) << qint32(dbOK) << QStringLiteral("Boolean");
    QTest::newRow("type name of Int") << (4 | dbSelTypeName) << qint32(dbOK) << QStringLiteral("Int");
    QTest::newRow("type name of Long") << (5 | dbSelTypeName) << qint32(dbOK) << QStringLiteral("Long");
    QTest::newRow("type name of Single") << (6 | dbSelTypeName) << qint32(dbOK) << QStringLiteral("Single");
    QTest::newRow("type name of Double") << (7 | dbSelTypeName) << qint32(dbOK) << QStringLiteral("Double");
    QTest::newRow("name of first") << (0 | dbSelName) << qint32(dbOK) << QStringLiteral("Name");
    QTest::newRow("name of last") << (7 | dbSelName) << qint32(dbOK) << QStringLiteral("Ratio");
    QTest::newRow("index past the last") << (8 | dbSelName) << qint32(dbErrBadField) << QString();
    // In two's complement -1 has all bits set, the flag bits among them, so it must be refused
    // rather than taken as an index with flags.
    QTest::newRow("negative index") << qint32(-1) << qint32(dbErrBadField) << QString();
    QTest::newRow("both flags") << (0 | dbSelName | dbSelTypeName) << qint32(dbErrBadField) << QString();
}

void TestEngineOps::fieldSelectors() {
    QFETCH(qint32, selector);
    QFETCH(qint32, status);
    QFETCH(QString, text);
    PdbLibrary lib;
    const qint32 h = Open(lib, SaveFixture(AllTypes()));
    Variant v = Variant::Receiver(vtString);
    // DbGetField reports its status twice, as the return value and through this parameter. The odd
    // start value proves that the parameter is written on success and on failure alike.
    qint32 out = -5;
    QCOMPARE(lib.DbGetField(h, selector, v, out), status);
    QCOMPARE(out, status);
    // For the refused selectors the expected text is empty, so this also checks that a failed call
    // leaves no text in the receiver.
    QCOMPARE(v.s, text);
    lib.DbClose(h);
}

// The receiver's kind must match the field's type exactly. An Int is refused by a vtLong receiver
// although each Int would fit in one, so nothing is widened, narrowed or turned into text on the
// way.
void TestEngineOps::receiverKindMustFit_data() {
    QTest::addColumn<qint32>("field");
    QTest::addColumn<qint32>("kind");
    QTest::addColumn<qint32>("status");
    QTest::newRow("String into vtString") << 0 << qint32(vtString) << qint32(dbOK);
    QTest::newRow("Date into vtDouble") << 1 << qint32(vtDouble) << qint32(dbErrBadKind);
    QTest::newRow("Byte into vtInt") << 2 << qint32(vtInt) << qint32(dbErrBadKind);
    QTest::newRow("Boolean into vtByte") << 3 << qint32(vtByte) << qint32(dbErrBadKind);
    QTest::newRow("Int into vtLong") << 4 << qint32(vtLong) << qint32(dbErrBadKind);
    QTest::newRow("Long into vtInt") << 5 << qint32(vtInt) << qint32(dbErrBadKind);
    QTest::newRow("Single into vtDouble") << 6 << qint32(vtDouble) << qint32(dbErrBadKind);
    QTest::newRow("Double into vtSingle") << 7 << qint32(vtSingle) << qint32(dbErrBadKind);
    QTest::newRow("Int into vtString") << 4 << qint32(vtString) << qint32(dbErrBadKind);
    // A type name is text whatever the field holds, so even for an Int field a vtInt receiver is
    // wrong here.
    QTest::newRow("type name into vtInt") << (4 | dbSelTypeName) << qint32(vtInt) << qint32(dbErrBadKind);
}

void TestEngineOps::receiverKindMustFit() {
    QFETCH(qint32, field);
    QFETCH(qint32, kind);
    QFETCH(qint32, status);
    PdbLibrary lib;
    const qint32 h = Open(lib, SaveFixture(AllTypes()));
    Variant v = Variant::Receiver(kind);
    qint32 out = 0;
    QCOMPARE(lib.DbGetField(h, field, v, out), status);
    lib.DbClose(h);
}

// Reads of the current record come from offsets kept per handle and the handle used last:
// each change, move, handle switch and release must show in the very next read.
void TestEngineOps::readsFollowTheHandleAndItsChanges() {
    const QString path = SaveFixture(AllTypes());
    PdbLibrary lib;
    const qint32 a = Open(lib, path), b = Open(lib, path);
    QCOMPARE(Get(lib, a, 4, PdbFixture::Int).toInt(), -12);
    // The second handle moves to another record between two reads of the first. If the offsets
    // kept for the handle used last were not tied to that handle, the next reads would return -12
    // or 32767 for the wrong one.
    lib.DbMoveNext(b);
    QCOMPARE(Get(lib, b, 4, PdbFixture::Int).toInt(), 32767);
    QCOMPARE(Get(lib, a, 4, PdbFixture::Int).toInt(), -12);

    // A longer text moves every later field of the record.
    QCOMPARE(lib.DbEditRecord(a), qint32(dbOK));
    QCOMPARE(lib.DbSetField(a, 0, Variant::FromString(QStringLiteral("Ana Souza de Oliveira Lima"))), qint32(dbOK));
    QCOMPARE(lib.DbUpdateRecord(a), qint32(dbOK));
    QCOMPARE(Get(lib, a, 0, PdbFixture::String).toString(), QStringLiteral("Ana Souza de Oliveira Lima"));
    // The text grew from 9 to 26 bytes, so the fields behind it now begin 17 bytes later. Offsets
    // kept from before the update would make these two reads land in the wrong place.
    QCOMPARE(Get(lib, a, 4, PdbFixture::Int).toInt(), -12);
    QCOMPARE(Get(lib, a, 5, PdbFixture::Long).toInt(), 100000);

    qint16 deleted = 0;
    QCOMPARE(lib.DbDeleteRecord(a, dbDeleteRemove, deleted), qint32(dbOK));
    // The delete made the following record current, so the value changes from -12 to 32767 without
    // any move by the caller.
    QCOMPARE(Get(lib, a, 4, PdbFixture::Int).toInt(), 32767);
    QCOMPARE(lib.DbAddRecord(a), qint32(dbOK));
    QCOMPARE(lib.DbUpdateRecord(a), qint32(dbOK));
    // The update made the added record current. It was given no values, so its Int field reads as
    // the default 0.
    QCOMPARE(Get(lib, a, 4, PdbFixture::Int).toInt(), 0);

    // The stored bytes of a String, on request, in place of its text.
    lib.DbMoveNext(b);
    Variant view = Variant::Receiver(vtString);
    // With this flag the text arrives as UTF-8 bytes in utf8 and s stays empty, so code that sets
    // it must not look at s afterwards. The 13 characters here take 15 bytes, as two of them need
    // two bytes each.
    view.utf8View = true;
    qint32 status = 0;
    QCOMPARE(lib.DbGetField(b, 0, view, status), qint32(dbOK));
    QCOMPARE(view.utf8.toByteArray(), QStringLiteral("Zo\u00EB \u00C4ndersson").toUtf8());
    QVERIFY(view.s.isEmpty());

    QCOMPARE(lib.DbRelease(a), qint32(dbOK));
    Variant v = Variant::Receiver(vtInt);
    QCOMPARE(lib.DbGetField(a, 4, v, status), qint32(dbErrBadHandle));
    // The second handle still reads its third record, so neither the changes of the first handle
    // nor its release have touched it.
    QCOMPARE(Get(lib, b, 4, PdbFixture::Int).toInt(), -32768);
    // The table has three records and the third was current, so this move passes the end and the
    // next read has to report dbErrNoCurrent, not the value read last.
    lib.DbMoveNext(b);
    QCOMPARE(lib.DbGetField(b, 4, v, status), qint32(dbErrNoCurrent));
    QCOMPARE(status, qint32(dbErrNoCurrent));
    lib.DbRelease(b);
}

// A file opened again is decoded afresh unless its bytes are those already checked (or just
// written): bytes rewritten in place with the old size and modification time restored must
// still show, however the handle before ended.
void TestEngineOps::reopenReadsBytesChangedUnderTheSameStamp_data() {
    QTest::addColumn<QString>("ending");
    QTest::addColumn<QByteArray>("replacement");
    QTest::addColumn<QString>("name");
    // Three ways of ending the first handle are crossed with three replacements, nine rows in all.
    // Each replacement has 9 bytes like the text it covers, so the file size cannot give the
    // change away.
    for (const QString& ending : {QStringLiteral("closed"), QStringLiteral("released"), QStringLiteral("written")}) {
        const QByteArray e = ending.toUtf8();
        QTest::newRow(e + ", unchanged") << ending << QByteArray("Ana Souza") << QStringLiteral("Ana Souza");
        QTest::newRow(e + ", another valid text") << ending << QByteArray("Ana Sousa") << QStringLiteral("Ana Sousa");
        // An empty name marks the rows in which the second open must give no handle, because a
        // control character in a stored text makes the table invalid. The escape ends before the
        // S, which is not a hexadecimal digit.
        QTest::newRow(e + ", a control character") << ending << QByteArray("Ana\x01Souza") << QString();
    }
}

void TestEngineOps::reopenReadsBytesChangedUnderTheSameStamp() {
    QFETCH(QString, ending);
    QFETCH(QByteArray, replacement);
    QFETCH(QString, name);
    const QString path = SaveFixture(AllTypes());
    PdbLibrary lib;
    qint32 h = Open(lib, path);
    QCOMPARE(Get(lib, h, 0, PdbFixture::String).toString(), QStringLiteral("Ana Souza"));
    if (ending == QStringLiteral("written")) {
        // The second record's Qty changes; the first record stays as the rows expect it.
        QCOMPARE(lib.DbMoveNext(h), qint32(dbOK));
        QCOMPARE(lib.DbEditRecord(h), qint32(dbOK));
        QCOMPARE(lib.DbSetField(h, 4, Variant::FromInt(-7)), qint32(dbOK));
        QCOMPARE(lib.DbUpdateRecord(h), qint32(dbOK));
    }
    // Only the rows named "written" have changed something, so for the others neither ending has
    // anything to store.
    QCOMPARE(ending == QStringLiteral("released") ? lib.DbRelease(h) : lib.DbClose(h), qint32(dbOK));

    const QByteArray encoded = QFile::encodeName(path);
    struct stat before {};
    // The stamps are taken after the handle has ended, so for the "written" rows they belong to
    // the file the library has just saved.
    QCOMPARE(::stat(encoded.constData(), &before), 0);
    QByteArray bytes = TempDir::ReadAll(path);
    const qsizetype at = bytes.indexOf("Ana Souza");
    QVERIFY(at > 0);
    // Old and new text are equally long, so this overwrites exactly the 9 bytes found and no later
    // offset in the file moves.
    bytes.replace(at, replacement.size(), replacement);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite)); // in place: the same inode
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
    file.close();
    // Puts access and modification time back to the nanosecond. The change time st_ctim cannot be
    // set this way and moves on; the checks below cover only inode, size and modification time.
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    QCOMPARE(::utimensat(AT_FDCWD, encoded.constData(), times, 0), 0);
    struct stat after {};
    QCOMPARE(::stat(encoded.constData(), &after), 0);
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_size, before.st_size);
    QCOMPARE(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);

    h = Open(lib, path);
    // Open gives 0 for a table that cannot be decoded, so a handle is expected exactly when the
    // row names a text.
    QCOMPARE(h != 0, !name.isEmpty());
    if (h != 0) {
        QCOMPARE(Get(lib, h, 0, PdbFixture::String).toString(), name);
        QCOMPARE(Get(lib, h, 4, PdbFixture::Int).toInt(), -12);
        QCOMPARE(lib.DbMoveNext(h), qint32(dbOK));
        // The second record tells whether the library's own write was kept: -7 after the edit,
        // otherwise the fixture's 32767.
        QCOMPARE(Get(lib, h, 4, PdbFixture::Int).toInt(), ending == QStringLiteral("written") ? -7 : 32767);
        lib.DbRelease(h);
    }
}

void TestEngineOps::addGivesDefaultsAndAppends() {
    const QString path = SaveFixture(AllTypes());
    PdbLibrary lib;
    qint32 h = Open(lib, path);
    QCOMPARE(lib.DbAddRecord(h), qint32(dbOK));
    // The pending record is not the current one yet.
    qint32 id = 0;
    lib.DbRecordId(h, id);
    QCOMPARE(id, 1);
    QCOMPARE(lib.DbUpdateRecord(h), qint32(dbOK));
    lib.DbRecordId(h, id);
    QCOMPARE(id, 4);
    // A row from ReadAll starts with the record's ID, followed by the eight fields in order. Field
    // n is therefore at index n + 1.
    const QVariantList defaults{4, QString(), 0.0, 0, 0, 0, 0, 0.0f, 0.0};
    QCOMPARE(ReadAll(lib, h).last(), defaults);
    QCOMPARE(lib.DbClose(h), qint32(dbOK));

    h = Open(lib, path);
    QCOMPARE(ReadAll(lib, h).size(), 4);
    QCOMPARE(ReadAll(lib, h).last(), defaults);
    lib.DbClose(h);
    const QByteArray b = TempDir::ReadAll(path);
    // The second half of a record's list entry holds the attributes in the high byte and the ID in
    // the lower 24 bits: here attributes 0x40 and ID 4 for the fourth entry.
    QCOMPARE(PdbFixture::ReadU32(b, PdbFixture::EntryOffset(3) + 4), quint32(0x40000004));
    // The header's ID seed sits at offset 68. It must have moved past the ID just given, from 4 to
    // 5, so that the next added record gets a fresh one.
    QCOMPARE(PdbFixture::ReadU32(b, 68), quint32(5));
}

void TestEngineOps::editUpdateAndPending() {
    const QString path = SaveFixture(AllTypes());
    PdbLibrary lib;
    qint32 h = Open(lib, path);
    // Fields can be set only between DbAddRecord or DbEditRecord and the update. Without a pending
    // record both calls are refused, though a current record exists.
    QCOMPARE(lib.DbSetField(h, 0, Variant::FromString(QStringLiteral("x"))), qint32(dbErrNoPending));
    QCOMPARE(lib.DbUpdateRecord(h), qint32(dbErrNoPending));

    lib.DbGoToRecord(h, 2);
    QCOMPARE(lib.DbEditRecord(h), qint32(dbOK));
    QCOMPARE(lib.DbSetField(h, 0, Variant::FromString(QStringLiteral("Bruna Lee"))), qint32(dbOK));
    QCOMPARE(lib.DbSetField(h, 4, Variant::FromInt(-7)), qint32(dbOK));
    // Index 8 is one past the last field. The refusal does not cost the pending record, whose two
    // earlier values are stored by the update below.
    QCOMPARE(lib.DbSetField(h, 8, Variant::FromInt(1)), qint32(dbErrBadField));
    // Reads see the current record until the update.
    QCOMPARE(Get(lib, h, 0, PdbFixture::String).toString(), QStringLiteral("Bruno Lee"));
    QCOMPARE(lib.DbUpdateRecord(h), qint32(dbOK));
    QCOMPARE(Get(lib, h, 0, PdbFixture::String).toString(), QStringLiteral("Bruna Lee"));
    QCOMPARE(Get(lib, h, 4, PdbFixture::Int).toInt(), -7);
    // The first update used up the pending record, so a second one has nothing to store.
    QCOMPARE(lib.DbUpdateRecord(h), qint32(dbErrNoPending));

    // A move drops the pending record.
    QCOMPARE(lib.DbEditRecord(h), qint32(dbOK));
    QCOMPARE(lib.DbSetField(h, 0, Variant::FromString(QStringLiteral("lost"))), qint32(dbOK));
    lib.DbMoveFirst(h);
    QCOMPARE(lib.DbUpdateRecord(h), qint32(dbErrNoPending));
    QCOMPARE(lib.DbClose(h), qint32(dbOK));

    h = Open(lib, path);
    const auto rows = ReadAll(lib, h);
    QCOMPARE(rows[1][1].toString(), QStringLiteral("Bruna Lee"));
    // Index 5 is field 4, since the ID takes index 0 of the row.
    QCOMPARE(rows[1][5].toInt(), -7);
    QCOMPARE(rows[0][1].toString(), QStringLiteral("Ana Souza"));
    // An unknown ID leaves the handle without a current record, and there is then nothing to edit.
    lib.DbGoToRecord(h, 99);
    QCOMPARE(lib.DbEditRecord(h), qint32(dbErrNoCurrent));
    lib.DbClose(h);
}

void TestEngineOps::setFieldRejects_data() {
    QTest::addColumn<qint32>("field");
    QTest::addColumn<Variant>("value");
    QTest::addColumn<qint32>("status");
    // Fills kind and number directly, so a row can hold a number its kind has no room for, such as
    // 256 marked as a Byte. The value then passes the check of the kind and has to be caught by
    // the check of the range.
    auto with = [](qint32 kind, qint64 i) {
        Variant v;
        v.vt = kind;
        v.i = i;
        return v;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("text with a tab") << 0 << Variant::FromString(QStringLiteral("a\tb")) << qint32(dbErrBadValue);
    QTest::newRow("text with DEL") << 0 << Variant::FromString(QStringLiteral("a\x7f")) << qint32(dbErrBadValue);
    // Half of a surrogate pair is not a character and has no valid UTF-8 form, so it could not be
    // stored as text.
    QTest::newRow("text with a lone surrogate")
        << 0 << Variant::FromString(QString(QChar(0xD800))) << qint32(dbErrBadValue);
    QTest::newRow("text as a Long") << 0 << Variant::FromLong(1) << qint32(dbErrBadKind);
    QTest::newRow("Date NaN") << 1 << Variant::FromDate(nan) << qint32(dbErrBadValue);
    QTest::newRow("Date before year 100") << 1 << Variant::FromDate(-657434.01) << qint32(dbErrBadValue);
    // Dates count days, and 2958465 is 31 December 9999, so this is the first moment that lies too
    // late.
    QTest::newRow("Date after year 9999") << 1 << Variant::FromDate(2958466.0) << qint32(dbErrBadValue);
    QTest::newRow("Date as a Double") << 1 << Variant::FromDouble(1.0) << qint32(dbErrBadKind);
    QTest::newRow("Byte 256") << 2 << with(vtByte, 256) << qint32(dbErrBadValue);
    QTest::newRow("Byte -1") << 2 << with(vtByte, -1) << qint32(dbErrBadValue);
    QTest::newRow("Boolean 2") << 3 << with(vtBoolean, 2) << qint32(dbErrBadValue);
    // The two Int rows lie one step outside the range of -32768 to 32767, and the Long row below
    // likewise is one above the largest 32-bit number.
    QTest::newRow("Int 32768") << 4 << with(vtInt, 32768) << qint32(dbErrBadValue);
    QTest::newRow("Int -32769") << 4 << with(vtInt, -32769) << qint32(dbErrBadValue);
    QTest::newRow("Long 2^31") << 5 << with(vtLong, 2147483648LL) << qint32(dbErrBadValue);
    QTest::newRow("Long as an Int") << 5 << Variant::FromInt(1) << qint32(dbErrBadKind);
    QTest::newRow("Single infinite") << 6 << Variant::FromSingle(std::numeric_limits<float>::infinity())
                                     << qint32(dbErrBadValue);
    QTest::newRow("Single NaN") << 6 << Variant::FromSingle(std::numeric_limits<float>::quiet_NaN())
                                << qint32(dbErrBadValue);
    QTest::newRow("Double NaN") << 7 << Variant::FromDouble(nan) << qint32(dbErrBadValue);
    // A Variant that was never given a value fails on its kind, before its content is looked at.
    QTest::newRow("Empty value") << 7 << Variant() << qint32(dbErrBadKind);
}

// A refused value leaves the pending record as it was.
void TestEngineOps::setFieldRejects() {
    QFETCH(qint32, field);
    QFETCH(Variant, value);
    QFETCH(qint32, status);
    const QString path = SaveFixture(AllTypes());
    PdbLibrary lib;
    qint32 h = Open(lib, path);
    const QVariantList before = ReadAll(lib, h).first();
    // ReadAll has walked through the table, so the first record must be made current again before
    // it can be edited.
    lib.DbMoveFirst(h);
    QCOMPARE(lib.DbEditRecord(h), qint32(dbOK));
    QCOMPARE(lib.DbSetField(h, field, value), status);
    // The update must still succeed after the refusal. It stores the record with its old values,
    // and the comparison below would show any part of the refused value that had slipped in.
    QCOMPARE(lib.DbUpdateRecord(h), qint32(dbOK));
    QCOMPARE(ReadAll(lib, h).first(), before);
    lib.DbClose(h);
}

void TestEngineOps::newRecordIds_data() {
    QTest::addColumn<QList<quint32>>("ids"); // IDs in the file; a second list entry of 0x80... marks deleted
    QTest::addColumn<qint64>("seed");
    QTest::addColumn<QList<qint32>>("added");
    QTest::newRow("seed above the IDs") << QList<quint32>{1, 2, 3} << qint64(10) << QList<qint32>{10, 11};
    // A seed that lags behind is not trusted: the largest ID in the file is 9, so the next ones
    // are 10 and 11, although 2 and 4 to 8 are free.
    QTest::newRow("seed below the largest ID") << QList<quint32>{1, 9, 3} << qint64(2) << QList<qint32>{10, 11};
    QTest::newRow("seed zero in an empty table") << QList<quint32>{} << qint64(0) << QList<qint32>{1, 2};
    QTest::newRow("seed passing 0xFFFFFF takes the lowest unused")
        << QList<quint32>{1, 2, 4} << qint64(0xFFFFFF) << QList<qint32>{0xFFFFFF, 3, 5};
    // The seed is already beyond 24 bits, so the lowest unused IDs are taken. 1 is in use and 2
    // belongs to the record marked deleted, which is still in the file, so the first free one is
    // 3.
    QTest::newRow("a deleted record's ID stays taken")
        << QList<quint32>{1, 0x80000002, 0xFFFFFF} << qint64(0x1000000) << QList<qint32>{3, 4};
}

void TestEngineOps::newRecordIds() {
    QFETCH(QList<quint32>, ids);
    QFETCH(qint64, seed);
    QFETCH(QList<qint32>, added);
    PdbFixture f;
    f.AddField(QStringLiteral("N"), PdbFixture::Int);
    // Splits each number into attributes and ID: 0x80000002 gives attributes 0x80, which mark the
    // record as deleted, and ID 2.
    for (quint32 id : ids)
        f.AddRecord({1}, quint8(id >> 24), id & 0xFFFFFF);
    f.uniqueIDSeed = seed;
    const QString path = SaveFixture(f);
    PdbLibrary lib;
    qint32 h = Open(lib, path);
    QList<qint32> got;
    for (qsizetype i = 0; i < added.size(); ++i) {
        QCOMPARE(lib.DbAddRecord(h), qint32(dbOK));
        QCOMPARE(lib.DbUpdateRecord(h), qint32(dbOK));
        qint32 id = 0;
        lib.DbRecordId(h, id);
        got.append(id);
    }
    QCOMPARE(got, added);
    QCOMPARE(lib.DbClose(h), qint32(dbOK));
    // Opening the result again shows that the file with the new IDs still passes the library's own
    // checks.
    h = Open(lib, path);
    QVERIFY(h > 0);
    lib.DbClose(h);
}

void TestEngineOps::deleteModes() {
    const QString path = SaveFixture(AllTypes());
    PdbLibrary lib;
    qint32 h = Open(lib, path);
    // Starts at neither 0 nor -1, so the check shows that a refused call clears the flag instead
    // of leaving it alone.
    qint16 deleted = 5;
    QCOMPARE(lib.DbDeleteRecord(h, 3, deleted), qint32(dbErrBadArgument));
    QCOMPARE(deleted, qint16(0));
    QCOMPARE(lib.DbDeleteRecord(h, 0, deleted), qint32(dbErrBadArgument));

    lib.DbGoToRecord(h, 1);
    // Either delete mode makes the following record current, so the IDs read below step from 2 to
    // 3 with no move in between.
    QCOMPARE(lib.DbDeleteRecord(h, dbDeleteRemove, deleted), qint32(dbOK));
    QCOMPARE(deleted, qint16(-1));
    qint32 id = 0;
    lib.DbRecordId(h, id);
    QCOMPARE(id, 2);
    QCOMPARE(lib.DbDeleteRecord(h, dbDeleteMark, deleted), qint32(dbOK));
    lib.DbRecordId(h, id);
    QCOMPARE(id, 3);
    QCOMPARE(lib.DbDeleteRecord(h, dbDeleteRemove, deleted), qint32(dbOK));
    qint16 atEnd = 0;
    lib.DbAtEnd(h, atEnd);
    QCOMPARE(atEnd, qint16(-1));
    QCOMPARE(lib.DbDeleteRecord(h, dbDeleteRemove, deleted), qint32(dbErrNoCurrent));
    QCOMPARE(deleted, qint16(0));
    qint32 position = 0;
    // A record marked as deleted cannot be reached by its ID any more, even on the handle that
    // marked it and before anything is written.
    lib.DbGoToRecord(h, 2);
    lib.DbPositionStatus(h, position);
    QVERIFY(position != 0);
    QCOMPARE(lib.DbClose(h), qint32(dbOK));

    // The marked record stays in the file with the delete bit, outside the table.
    const QByteArray b = TempDir::ReadAll(path);
    // The record count at offset 76 includes the marked record, though DbRecordCount leaves it out
    // and gives 0 below. Code that works on the raw file must not mix up the two counts.
    QCOMPARE(PdbFixture::ReadU16(b, 76), quint16(1));
    QCOMPARE(PdbFixture::ReadU32(b, PdbFixture::EntryOffset(0) + 4), quint32(0x80000002));
    h = Open(lib, path);
    qint32 count = -1;
    lib.DbRecordCount(h, count);
    QCOMPARE(count, 0);
    lib.DbClose(h);
}

void TestEngineOps::deleteAllLeavesEmptyTable() {
    PdbFixture f;
    f.AddField(QStringLiteral("N"), PdbFixture::Long);
    for (int i = 0; i < 10000; ++i)
        f.AddRecord({i});
    const QString path = SaveFixture(f);
    PdbLibrary lib;
    qint32 h = Open(lib, path);
    // The access layer's loop: each delete makes the following record current.
    lib.DbMoveFirst(h);
    int deletes = 0;
    for (;;) {
        qint16 atEnd = 0;
        lib.DbAtEnd(h, atEnd);
        if (atEnd)
            break;
        // The records hold their own position from 0 upwards. After 5,000 deletes from the front,
        // 0 to 4999 are gone and the current record must hold 5000.
        if (deletes == 5000) {
            QCOMPARE(Get(lib, h, 0, PdbFixture::Long).toInt(), 5000);
        }
        qint16 deleted = 0;
        QCOMPARE(lib.DbDeleteRecord(h, dbDeleteRemove, deleted), qint32(dbOK));
        ++deletes;
    }
    QCOMPARE(deletes, 10000);
    QCOMPARE(lib.DbClose(h), qint32(dbOK));
    h = Open(lib, path);
    qint32 count = -1;
    lib.DbRecordCount(h, count);
    QCOMPARE(count, 0);
    // The parts add up to 91 bytes, starting with the 78-byte header. Nothing that grows with the
    // number of records may be left behind.
    QCOMPARE(TempDir::ReadAll(path).size(), 78 + 2 + 8 + 3);
    lib.DbClose(h);
}

// Each delete makes the following record current, however the deletes jump around.
void TestEngineOps::deleteByIdInAnyOrder() {
    PdbFixture f;
    f.AddField(QStringLiteral("N"), PdbFixture::Long);
    constexpr int kRecords = 9000;
    for (int i = 0; i < kRecords; ++i)
        f.AddRecord({i});
    const QString path = SaveFixture(f);
    PdbLibrary lib;
    qint32 h = Open(lib, path);
    QList<qint32> expected;
    for (int i = 1; i <= kRecords; ++i)
        expected.append(i);
    // Reverse order first, then a scattered order, with an add in between.
    quint32 step = 0;
    for (int n = 0; n < 8000; ++n) {
        // The first 3,000 rounds remove IDs 9000 down to 6001. Then a step of 7919 is taken modulo
        // the number of records left: the first gives 7919 % 6000 = 1919, which is ID 1920, so the
        // deletes hit the list far apart and keep the library from relying on neighbouring
        // positions.
        const qint32 id = n < 3000 ? kRecords - n : expected[qsizetype((step += 7919) % quint32(expected.size()))];
        lib.DbGoToRecord(h, id);
        qint16 deleted = 0;
        QCOMPARE(lib.DbDeleteRecord(h, dbDeleteRemove, deleted), qint32(dbOK));
        const qsizetype at = expected.indexOf(id);
        expected.removeAt(at);
        qint32 current = 0;
        lib.DbRecordId(h, current);
        // When the deleted record was the last one, no record is current and the ID read must be
        // 0. That is the case in each of the first 3,000 rounds, which delete from the end.
        QCOMPARE(current, at < expected.size() ? expected[at] : 0);
        if (n == 4000) {
            QCOMPARE(lib.DbAddRecord(h), qint32(dbOK));
            QCOMPARE(lib.DbUpdateRecord(h), qint32(dbOK));
            // The new record goes to the end with ID 9001, even though 6001 to 9000 have been free
            // since the first rounds.
            expected.append(kRecords + 1);
        }
    }
    QCOMPARE(Ids(lib, h), expected);
    QCOMPARE(lib.DbClose(h), qint32(dbOK));
    h = Open(lib, path);
    QCOMPARE(Ids(lib, h), expected);
    lib.DbClose(h);
}

void TestEngineOps::recordCountLimit_data() {
    QTest::addColumn<int>("live");
    QTest::addColumn<int>("marked");
    QTest::newRow("65,535 records") << 65535 << 0;
    // A record marked as deleted still takes an entry in the file's list, so 65,534 live records
    // and one marked reach the limit just as 65,535 live ones do.
    QTest::newRow("65,534 records and one marked deleted") << 65534 << 1;
}

// The file cannot list more than 65,535 records: the add fails, and the file stays as it was.
void TestEngineOps::recordCountLimit() {
    QFETCH(int, live);
    QFETCH(int, marked);
    PdbFixture f;
    f.AddField(QStringLiteral("B"), PdbFixture::Byte);
    for (int i = 0; i < live + marked; ++i)
        f.AddRecord({i & 0xFF}, i < marked ? 0x80 : 0);
    const QString path = SaveFixture(f);
    const QByteArray before = TempDir::ReadAll(path);
    PdbLibrary lib;
    qint32 h = Open(lib, path);
    QVERIFY(h > 0);
    // The limit is checked when the record is begun, not when it is stored. No pending record is
    // left, which the next call confirms.
    QCOMPARE(lib.DbAddRecord(h), qint32(dbErrTooManyRecords));
    QCOMPARE(lib.DbUpdateRecord(h), qint32(dbErrNoPending));
    QCOMPARE(lib.DbClose(h), qint32(dbOK));
    QCOMPARE(TempDir::ReadAll(path), before);

    // After one delete there is room for one add again.
    h = Open(lib, path);
    qint16 deleted = 0;
    // Removing frees an entry in the list. The add then fills it, so the count after reopening is
    // the row's number of live records again.
    QCOMPARE(lib.DbDeleteRecord(h, dbDeleteRemove, deleted), qint32(dbOK));
    QCOMPARE(lib.DbAddRecord(h), qint32(dbOK));
    QCOMPARE(lib.DbUpdateRecord(h), qint32(dbOK));
    QCOMPARE(lib.DbClose(h), qint32(dbOK));
    h = Open(lib, path);
    qint32 count = 0;
    lib.DbRecordCount(h, count);
    QCOMPARE(count, live);
    lib.DbClose(h);
}

void TestEngineOps::recordLengthLimit() {
    PdbFixture f;
    f.AddField(QStringLiteral("A"), PdbFixture::String).AddField(QStringLiteral("B"), PdbFixture::String);
    const QString path = SaveFixture(f);
    PdbLibrary lib;
    qint32 h = Open(lib, path);
    QCOMPARE(lib.DbAddRecord(h), qint32(dbOK));
    QCOMPARE(lib.DbSetField(h, 0, Variant::FromString(QString(40000, QLatin1Char('a')))), qint32(dbOK));
    // 2 + 40000 + 2 + 25532 = 65,536 bytes: one too many.
    QCOMPARE(lib.DbSetField(h, 1, Variant::FromString(QString(25532, QLatin1Char('b')))), qint32(dbErrRecordTooLong));
    // This text alone is longer than the largest record of 65,535 bytes, so it is refused whatever
    // the other field holds.
    QCOMPARE(lib.DbSetField(h, 1, Variant::FromString(QString(65536, QLatin1Char('b')))), qint32(dbErrRecordTooLong));
    // 2 + 40000 + 2 + 25531 = 65,535 bytes, exactly the limit. The two refusals before have left
    // the pending record usable, with the first text still in it.
    QCOMPARE(lib.DbSetField(h, 1, Variant::FromString(QString(25531, QLatin1Char('b')))), qint32(dbOK));
    QCOMPARE(lib.DbUpdateRecord(h), qint32(dbOK));
    // Multibyte text counts in bytes: 12,766 x 2 bytes would pass the limit.
    lib.DbMoveFirst(h);
    QCOMPARE(lib.DbEditRecord(h), qint32(dbOK));
    QCOMPARE(lib.DbSetField(h, 1, Variant::FromString(QString(12766, QChar(0xE9)))), qint32(dbErrRecordTooLong));
    // The close drops the record still being edited, so the file keeps the 25,531 characters
    // stored by the update before.
    QCOMPARE(lib.DbClose(h), qint32(dbOK));

    h = Open(lib, path);
    QVERIFY(h > 0);
    QCOMPARE(Get(lib, h, 1, PdbFixture::String).toString().size(), 25531);
    lib.DbClose(h);
}

void TestEngineOps::sortOrders_data() {
    QTest::addColumn<QString>("fieldList");
    QTest::addColumn<QList<qint32>>("ids");
    // Records (ID: name, date, flag, qty, price, big):
    // 1: banana 2001 true 3 2.5 10 | 2: Apple 1999 false -5 2.5 -3 | 3: apple 2001 true 3 -1 7
    // 4: Éclair 1850 false 0 100 7 | 5: cherry 1999 true -5 2.25 -3 | 6: apple 2001 false 12 0 1
    QTest::newRow("text ignoring case, case breaking ties, stable")
        << QStringLiteral("Name") << QList<qint32>{3, 6, 2, 1, 5, 4};
    // Records 2 and 5 fall on one day, as do 1, 3 and 6. Only the fraction, which is the time of
    // day, puts 36200.25 before 36200.5.
    QTest::newRow("dates in time order") << QStringLiteral("When") << QList<qint32>{4, 2, 5, 1, 3, 6};
    QTest::newRow("false before true") << QStringLiteral("Flag") << QList<qint32>{2, 4, 6, 1, 3, 5};
    // Records 2 and 5 both hold -5 and records 1 and 3 both hold 3; each pair keeps its order from
    // the table.
    QTest::newRow("negative numbers first") << QStringLiteral("Qty") << QList<qint32>{2, 5, 4, 1, 3, 6};
    QTest::newRow("Single by value") << QStringLiteral("Price") << QList<qint32>{3, 6, 5, 1, 2, 4};
    // The second field decides only within equal values of the first: the false records 2, 4, 6
    // hold -5, 0, 12, then the true records 5, 1, 3 hold -5, 3, 3, where 1 and 3 tie and keep
    // their order.
    QTest::newRow("two fields") << QStringLiteral("Flag, Qty") << QList<qint32>{2, 4, 6, 5, 1, 3};
    // Big puts 2 and 5 first with -3, and as Qty is -5 in both, the name decides. Records 3 and 4
    // share Big 7, so Qty 0 places 4 before 3. The blanks around the names must not count.
    QTest::newRow("three fields, pieces trimmed")
        << QStringLiteral(" Big ,Qty,  Name") << QList<qint32>{2, 5, 6, 4, 3, 1};
}

namespace {

// Gives the six records the IDs 1 to 6 in the order they are added. Values are repeated on
// purpose, for instance Price 2.5 in records 1 and 2, because only ties can show whether a sort is
// stable. Changing a value here means working out the expected orders again.
PdbFixture SortTable() {
    PdbFixture f;
    f.AddField(QStringLiteral("Name"), PdbFixture::String)
        .AddField(QStringLiteral("When"), PdbFixture::Date)
        .AddField(QStringLiteral("Flag"), PdbFixture::Boolean)
        .AddField(QStringLiteral("Qty"), PdbFixture::Int)
        .AddField(QStringLiteral("Price"), PdbFixture::Single)
        .AddField(QStringLiteral("Big"), PdbFixture::Long);
    f.AddRecord({QStringLiteral("banana"), 37000.0, 1, 3, 2.5f, 10});
    f.AddRecord({QStringLiteral("Apple"), 36200.25, 0, -5, 2.5f, -3});
    f.AddRecord({QStringLiteral("apple"), 37000.5, 1, 3, -1.0f, 7});
    f.AddRecord({QStringLiteral("\u00c9clair"), -18000.0, 0, 0, 100.0f, 7});
    f.AddRecord({QStringLiteral("cherry"), 36200.5, 1, -5, 2.25f, -3});
    f.AddRecord({QStringLiteral("apple"), 37000.75, 0, 12, 0.0f, 1});
    return f;
}

} // namespace

void TestEngineOps::sortOrders() {
    QFETCH(QString, fieldList);
    QFETCH(QList<qint32>, ids);
    const QString path = SaveFixture(SortTable());
    PdbLibrary lib;
    qint32 h = Open(lib, path);
    qint32 result = 0;
    QCOMPARE(lib.DbSort(h, fieldList, result), qint32(dbOK));
    // The status only says that the call was valid; whether the table was sorted comes back in
    // this number, which is 0 for a refused field list.
    QVERIFY(result != 0);
    QCOMPARE(Ids(lib, h), ids);
    QCOMPARE(lib.DbClose(h), qint32(dbOK));
    // A second open reads the order from the file, so the sort must have been written and not just
    // kept in the handle.
    h = Open(lib, path);
    QCOMPARE(Ids(lib, h), ids);
    lib.DbClose(h);
}

void TestEngineOps::sortRefusesBadSpecs_data() {
    QTest::addColumn<QString>("fieldList");
    QTest::newRow("empty") << QString();
    QTest::newRow("unknown field") << QStringLiteral("Nope");
    // Field names are compared with their case, so "name" does not match the field "Name".
    QTest::newRow("name in other case") << QStringLiteral("name");
    QTest::newRow("repeated field") << QStringLiteral("Qty, Name, Qty");
    QTest::newRow("empty piece") << QStringLiteral("Name, ");
}

void TestEngineOps::sortRefusesBadSpecs() {
    QFETCH(QString, fieldList);
    const QString path = SaveFixture(SortTable());
    const QByteArray before = TempDir::ReadAll(path);
    PdbLibrary lib;
    const qint32 h = Open(lib, path);
    // Starts at a value other than 0, so the check below proves that a refused sort writes its
    // result.
    qint32 result = 9;
    QCOMPARE(lib.DbSort(h, fieldList, result), qint32(dbOK));
    QCOMPARE(result, 0);
    QCOMPARE(Ids(lib, h), (QList<qint32>{1, 2, 3, 4, 5, 6}));
    QCOMPARE(lib.DbClose(h), qint32(dbOK));
    // A refused sort does not count as a change, so the close leaves the file exactly as it was.
    QCOMPARE(TempDir::ReadAll(path), before);
}

void TestEngineOps::sortMovesIdsAndAttributes() {
    PdbFixture f = SortTable();
    f.records[1].attributes = 0x13; // secret, category 3
    f.records[3].attributes = 0x80; // marked deleted: not sorted, kept at the end
    const QString path = SaveFixture(f);
    PdbLibrary lib;
    qint32 h = Open(lib, path);
    qint32 result = 0;
    QCOMPARE(lib.DbSort(h, QStringLiteral("Qty"), result), qint32(dbOK));
    QCOMPARE(lib.DbClose(h), qint32(dbOK));
    const QByteArray b = TempDir::ReadAll(path);
    QList<quint32> entries;
    for (int i = 0; i < 6; ++i)
        entries.append(PdbFixture::ReadU32(b, PdbFixture::EntryOffset(i) + 4));
    // Qty orders the live records as 2, 5, 1, 3, 6. Each entry carries its attributes along, so
    // record 2 shows 0x13 in the high byte, and the record marked as deleted follows last with
    // 0x80.
    QCOMPARE(entries, (QList<quint32>{0x13000002, 5, 1, 3, 6, 0x80000004}));
    h = Open(lib, path);
    lib.DbGoToRecord(h, 2);
    QCOMPARE(Get(lib, h, 0, PdbFixture::String).toString(), QStringLiteral("Apple"));
    // Sorting an already sorted table is no change: the close writes nothing.
    QCOMPARE(lib.DbSort(h, QStringLiteral("Qty"), result), qint32(dbOK));
    QVERIFY(result != 0);
    QCOMPARE(lib.DbClose(h), qint32(dbOK));
    QCOMPARE(TempDir::ReadAll(path), b);
}

// Going to a record by ID finds a record added before any lookup, and every record again
// after a sort in the same handle.
void TestEngineOps::lookupsFollowAddsAndSorts() {
    const QString path = SaveFixture(AllTypes());
    PdbLibrary lib;
    const qint32 h = Open(lib, path);
    QCOMPARE(lib.DbAddRecord(h), qint32(dbOK));
    QCOMPARE(lib.DbSetField(h, 0, Variant::FromString(QStringLiteral("Added"))), qint32(dbOK));
    QCOMPARE(lib.DbUpdateRecord(h), qint32(dbOK));
    // Going to an unknown ID still returns dbOK, so only a position of 0 proves that the record
    // was found before its name is read.
    auto nameOf = [&lib, h](qint32 xId) {
        qint32 position = -1;
        if (lib.DbGoToRecord(h, xId) != dbOK || lib.DbPositionStatus(h, position) != dbOK || position != 0)
            return QStringLiteral("<not found>");
        return Get(lib, h, 0, PdbFixture::String).toString();
    };
    QCOMPARE(nameOf(4), QStringLiteral("Added"));
    qint32 sorted = 0;
    QCOMPARE(lib.DbSort(h, QStringLiteral("Qty"), sorted), qint32(dbOK));
    QVERIFY(sorted != 0);
    // Qty holds -32768, -12, 0 and 32767 for the IDs 3, 1, 4 and 2. The added record falls in the
    // middle, as its Qty was never set and is 0.
    QCOMPARE(Ids(lib, h), (QList<qint32>{3, 1, 4, 2}));
    const QStringList names{QStringLiteral("Ana Souza"), QStringLiteral("Bruno Lee"), QStringLiteral(u"Zoë Ändersson"),
                            QStringLiteral("Added")};
    for (qint32 id = 1; id <= 4; ++id)
        QCOMPARE(nameOf(id), names[id - 1]);
    QCOMPARE(nameOf(5), QStringLiteral("<not found>"));
    lib.DbRelease(h);

    // A record removed before any lookup is not found by the first one (which walks the
    // records) nor by later ones (through the index).
    const qint32 h2 = Open(lib, path);
    qint16 deleted = 0;
    QCOMPARE(lib.DbDeleteRecord(h2, dbDeleteRemove, deleted), qint32(dbOK)); // the first record, ID 1
    auto found = [&lib, h2](qint32 xId) {
        qint16 atEnd = 0;
        return lib.DbGoToRecord(h2, xId) == dbOK && lib.DbAtEnd(h2, atEnd) == dbOK && atEnd == 0;
    };
    for (int pass = 0; pass < 2; ++pass) {
        QVERIFY2(!found(1), pass == 0 ? "first lookup" : "through the index");
        QVERIFY(found(3));
    }
    lib.DbRelease(h2);
}

void TestEngineOps::statusTexts() {
    QSet<QString> texts;
    for (qint32 s = dbOK; s <= dbErrGone; ++s)
        texts.insert(DbStatusText(s));
    // The set keeps equal texts only once, so this size is reached only if each status has a text
    // of its own. The loop ends at dbErrGone; a status added behind it is not covered until that
    // end is moved.
    QCOMPARE(texts.size(), int(dbErrGone) + 1);
    // For a number that is no known status, the text has to contain the number itself.
    QVERIFY(DbStatusText(999).contains(QStringLiteral("999")));
}

// A file put back whole is written byte for byte, its header stamps included, unless a change
// follows it on the same handle; bytes that do not decode change nothing.
void TestEngineOps::putFileWritesItsBytes_data() {
    QTest::addColumn<QString>("then");
    QTest::newRow("nothing after it") << "nothing";
    QTest::newRow("a record added after it") << "add";
    QTest::newRow("a sort after it") << "sort";
}

void TestEngineOps::putFileWritesItsBytes() {
    QFETCH(QString, then);
    PdbFixture put;
    // Both stamps are given explicit values, so the byte comparison shows that the library keeps
    // them and does not set its own. The date is above 2^31 - 1 and has to be handled as unsigned.
    put.modificationNumber = 77;
    put.modificationDate = 3700000000u;
    put.AddField(QStringLiteral("K"), PdbFixture::Long);
    put.AddRecord({3}, 0x05, 20);
    // This record is marked as deleted, so the handle counts two records although the file has
    // three.
    put.AddRecord({1}, 0x80, 21);
    put.AddRecord({2}, 0x00, 22);
    const QByteArray bytes = put.Build();
    PdbFixture now;
    now.AddField(QStringLiteral("Other"), PdbFixture::String);
    now.AddRecord({QStringLiteral("x")});
    const QString path = SaveFixture(now, QStringLiteral("put.pdb"));
    const QByteArray before = TempDir::ReadAll(path);

    PdbLibrary lib;
    qint32 h = Open(lib, path);
    QCOMPARE(lib.DbPutFile(h, QByteArray("not a table")), qint32(dbErrBadArgument));
    // A table that lacks just its last byte is refused as well. Both refused calls must leave the
    // handle usable for the valid one that follows.
    QCOMPARE(lib.DbPutFile(h, bytes.left(bytes.size() - 1)), qint32(dbErrBadArgument));
    QCOMPARE(lib.DbPutFile(h, bytes), qint32(dbOK));
    qint32 count = 0;
    lib.DbRecordCount(h, count);
    QCOMPARE(count, 2);
    // A change after the put makes the close build the file anew, so the result can no longer
    // equal the bytes handed in.
    if (then == u"add") {
        QCOMPARE(lib.DbAddRecord(h), qint32(dbOK));
        QCOMPARE(lib.DbUpdateRecord(h), qint32(dbOK));
    } else if (then == u"sort") {
        qint32 sorted = 0;
        QCOMPARE(lib.DbSort(h, QStringLiteral("K"), sorted), qint32(dbOK));
        QVERIFY(sorted != 0);
    }
    QCOMPARE(lib.DbClose(h), qint32(dbOK));
    const QByteArray written = TempDir::ReadAll(path);
    QVERIFY(written != before);
    if (then == u"nothing") {
        QCOMPARE(written, bytes);
        return;
    }
    QVERIFY(written != bytes);
    h = Open(lib, path);
    lib.DbRecordCount(h, count);
    QCOMPARE(count, then == u"add" ? 3 : 2);
    lib.DbMoveFirst(h);
    // The live records hold 3 and 2 in that order. Sorted, 2 comes first; after an add the old
    // order stands and the first is still 3. The smaller value 1 belongs to the record marked as
    // deleted and must not appear.
    QCOMPARE(Get(lib, h, 0, PdbFixture::Long).toInt(), then == u"sort" ? 2 : 3);
    lib.DbClose(h);
}

// Runs the private slots under a QCoreApplication, without a display. As the class with Q_OBJECT
// is declared in a .cpp file, its generated .moc has to be included here, after the class.
QTEST_GUILESS_MAIN(TestEngineOps)
#include "test_engine_ops.moc"
