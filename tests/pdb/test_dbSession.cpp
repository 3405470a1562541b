// The database session guard: what reaches the file on each way out of a scope.
#include "fixtures/PdbFixture.h"
#include "fixtures/TempDir.h"
#include "pdb/DbSession.h"
#include "pdb/modDB.h"
#include "pdb/os/PdbOs.h"
#include "platform/AppContext.h"
#include "platform/MessageBox.h"
#include "platform/RuntimeError.h"
#include "support/FixedClock.h"
#include "support/ScopedAppContext.h"
#include "support/ScriptedMessageBox.h"

#include <QTest>
#include <QtEndian>

namespace {

// How the scope that changed the table is left.
enum class Exit { Commit, Error, EarlyReturn, Release, CommitFails };

// Opens xBase in a session, deletes every record, then leaves the scope as xExit says.
void ChangeAndLeave(const QString& xBase, Exit xExit) {
    modDB::DbSession session(xBase);
    if (!session.IsOpen())
        throw platform::RuntimeError(1, QStringLiteral("test"), QStringLiteral("did not open"));
    modDB::DeleteAllRecords();
    if (xExit == Exit::Error)
        throw platform::RuntimeError(5, QStringLiteral("test"), QStringLiteral("work failed"));
    if (xExit == Exit::EarlyReturn)
        return;
    if (xExit == Exit::Release) {
        session.Release();
        return;
    }
    if (xExit == Exit::CommitFails)
        pdb::os::SetFaultHook([](pdb::os::WriteStep xStep) { return xStep == pdb::os::WriteStep::Rename; });
    session.Commit();
}

} // namespace

class TestDbSession : public QObject {
    Q_OBJECT

    TempDir temp;
    platform::ScriptedMessageBox boxes;

    QString Make(const QString& xName) {
        PdbFixture f;
        f.AddField(QStringLiteral("Name"), PdbFixture::String).AddField(QStringLiteral("Qty"), PdbFixture::Int);
        f.AddRecord({QStringLiteral("a"), 1});
        f.AddRecord({QStringLiteral("b"), 2});
        if (!f.Save(temp.Path(xName + QStringLiteral(".pdb"))))
            qFatal("cannot write fixture");
        return temp.Path(xName);
    }

private slots:
    void init() { platform::App().messageBox = &boxes; }
    void cleanup() {
        pdb::os::SetFaultHook({});
        modDB::ReleaseDatabase();
        platform::App().messageBox = nullptr;
    }

    void leavingTheScope_data() {
        QTest::addColumn<int>("exit");
        QTest::addColumn<bool>("written");
        QTest::addColumn<bool>("raises");
        QTest::newRow("commit") << int(Exit::Commit) << true << false;
        QTest::newRow("error leaves the scope") << int(Exit::Error) << false << true;
        QTest::newRow("early return") << int(Exit::EarlyReturn) << false << false;
        QTest::newRow("explicit release") << int(Exit::Release) << false << false;
        QTest::newRow("commit whose write fails") << int(Exit::CommitFails) << false << true;
    }
    void leavingTheScope() {
        QFETCH(int, exit);
        QFETCH(bool, written);
        QFETCH(bool, raises);
        const QString base = Make(QStringLiteral("table"));
        const QString file = base + QStringLiteral(".pdb");
        const QByteArray before = TempDir::ReadAll(file);
        bool raised = false;
        try {
            ChangeAndLeave(base, Exit(exit));
        } catch (const platform::RuntimeError&) {
            raised = true;
        }
        pdb::os::SetFaultHook({});
        QCOMPARE(raised, raises);
        QCOMPARE(modDB::CurrentHandle(), 0);
        const QByteArray after = TempDir::ReadAll(file);
        QCOMPARE(after != before, written);
        // The file holds what the bytes say: every record gone only after a commit.
        QCOMPARE(modDB::OpenDatabase(base), modDB::True);
        QCOMPARE(modDB::RecordCount(), written ? 0 : 2);
        modDB::CloseDatabase();
    }

    void sessionLeavesAnotherHandleAlone() {
        const QString first = Make(QStringLiteral("first"));
        const QString second = Make(QStringLiteral("second"));
        {
            modDB::DbSession outer(first);
            QVERIFY(outer.IsOpen());
            // Someone opens another file while the session lives: the session no longer owns
            // the current handle and must not drop it when it ends.
            QCOMPARE(modDB::OpenDatabase(second), modDB::True);
            QVERIFY(!outer.IsOpen());
        }
        QVERIFY(modDB::CurrentHandle() != 0);
        QCOMPARE(modDB::CurrentFileName(), second + QStringLiteral(".pdb"));
        modDB::CloseDatabase();
    }

    // A committed write carries the application clock's time as the file's modification date
    // (seconds since 1904 at byte 40 of the header), and leaves the creation date alone.
    void modificationDateFromTheApplicationClock() {
        const QDateTime when(QDate(2031, 5, 6), QTime(7, 8, 9), Qt::UTC);
        platform::FixedClock clock(when);
        support::ScopedAppContext context;
        context->clock = &clock;
        const QString base = Make(QStringLiteral("dated"));
        const QByteArray before = TempDir::ReadAll(base + QStringLiteral(".pdb"));
        bool committed = false;
        try {
            ChangeAndLeave(base, Exit::Commit);
            committed = true;
        } catch (const platform::RuntimeError&) {
        }
        QVERIFY(committed);
        const QByteArray after = TempDir::ReadAll(base + QStringLiteral(".pdb"));
        QVERIFY(after.size() >= 44);
        const quint32 expected = quint32(QDateTime(QDate(1904, 1, 1), QTime(0, 0), Qt::UTC).secsTo(when));
        QCOMPARE(qFromBigEndian<quint32>(after.constData() + 40), expected);
        QCOMPARE(after.mid(36, 4), before.mid(36, 4));
    }

    void missingFileDoesNotOpen() {
        modDB::DbSession session(temp.Path(QStringLiteral("missing")));
        QVERIFY(!session.IsOpen());
        session.Commit(); // nothing to write, nothing raised
        QCOMPARE(modDB::CurrentHandle(), 0);
    }
};

QTEST_GUILESS_MAIN(TestDbSession)
#include "test_dbSession.moc"
