// The database session guard: what reaches the file on each way out of a scope.
#include "fixtures/PdbFixture.h"
#include "fixtures/TempDir.h"
#include "pdb/DbSession.h"
#include "pdb/modDB.h"
#include "pdb/os/PdbOs.h"
#include "platform/AppContext.h"
#include "platform/MessageBox.h"
#include "platform/RuntimeError.h"

#include <QTest>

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

    void missingFileDoesNotOpen() {
        modDB::DbSession session(temp.Path(QStringLiteral("missing")));
        QVERIFY(!session.IsOpen());
        session.Commit(); // nothing to write, nothing raised
        QCOMPARE(modDB::CurrentHandle(), 0);
    }
};

QTEST_GUILESS_MAIN(TestDbSession)
#include "test_dbSession.moc"
