// The edit history over the access layer: each kind of change taken back and made again with
// the file's bytes and records checked, a long random run, refusals and the memory bound.
#include "history/EditHistory.h"

#include "fixtures/PdbFixture.h"
#include "fixtures/TempDir.h"
#include "pdb/DbSession.h"
#include "pdb/PdbStatus.h"
#include "pdb/format/PdbDecoder.h"
#include "pdb/modDB.h"
#include "platform/AppContext.h"
#include "platform/RuntimeError.h"
#include "support/ScriptedMessageBox.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTest>

#include <functional>

namespace {

using history::EditHistory;

// Bytes of the header's modification date and number, which every write advances.
QByteArray WithoutStamps(QByteArray xBytes) {
    if (xBytes.size() >= 52) {
        xBytes.replace(40, 4, QByteArray(4, '\0'));
        xBytes.replace(48, 4, QByteArray(4, '\0'));
    }
    return xBytes;
}

// The records as the format library decodes them: ID, attributes (category included) and data,
// in order, with the header's seed first.
QStringList Records(const QByteArray& xBytes) {
    pdb::PdbProblem problem;
    const std::unique_ptr<pdb::PdbTable> t = pdb::PdbDecoder::Decode(xBytes, &problem);
    if (!t)
        return {QStringLiteral("broken: ") + problem.rule};
    QStringList out{QStringLiteral("seed %1").arg(t->header.uniqueIdSeed)};
    for (const auto& r : t->records)
        out.append(QStringLiteral("%1 %2 %3")
                       .arg(r.id)
                       .arg(r.attributes, 2, 16, QLatin1Char('0'))
                       .arg(QString::fromLatin1(QByteArray(t->DataOf(r), r.length).toHex())));
    return out;
}

// Name (String), Qty (Int), Paid (Boolean); IDs out of order, and attributes with categories,
// busy and secret bits, so a put-back that renumbers or resets anything shows.
PdbFixture Table() {
    PdbFixture f;
    f.AddField(QStringLiteral("Name"), PdbFixture::String)
        .AddField(QStringLiteral("Qty"), PdbFixture::Int)
        .AddField(QStringLiteral("Paid"), PdbFixture::Boolean);
    const quint8 attributes[] = {0x03, 0x40, 0x2F, 0x10, 0x00, 0x55};
    const quint32 ids[] = {70, 12, 300, 5, 41, 9};
    for (int i = 0; i < 6; ++i)
        f.AddRecord({QStringLiteral("n%1").arg(5 - i), 100 - 7 * i, i % 2}, attributes[i], ids[i]);
    f.uniqueIDSeed = 301;
    return f;
}

// Runs xWork on xBase in a session that commits, with xHistory watching.
void Change(EditHistory& xHistory, const QString& xBase, const std::function<void()>& xWork) {
    const EditHistory::Scope watched(xHistory);
    modDB::DbSession session(xBase);
    QVERIFY(session.IsOpen());
    xWork();
    session.Commit();
}

// Opens and releases xBase with xHistory watching: a window's reread.
void Read(EditHistory& xHistory, const QString& xBase) {
    const EditHistory::Scope watched(xHistory);
    modDB::DbSession session(xBase);
    QVERIFY(session.IsOpen());
}

} // namespace

class TestEditHistory : public QObject {
    Q_OBJECT

    platform::ScriptedMessageBox boxes_;
    std::unique_ptr<TempDir> dir_;
    QString path_;
    QString base_;

    bool Undo(EditHistory& xHistory, QString* xFailure = nullptr) {
        EditHistory::Place place;
        QString failure;
        const bool done = xHistory.Undo(base_, place, failure);
        if (xFailure)
            *xFailure = failure;
        return done;
    }
    bool Redo(EditHistory& xHistory) {
        EditHistory::Place place;
        QString failure;
        return xHistory.Redo(base_, place, failure);
    }
    QByteArray Bytes() const { return TempDir::ReadAll(path_); }

private slots:
    void initTestCase() { platform::App().messageBox = &boxes_; }
    void init() {
        dir_ = std::make_unique<TempDir>();
        path_ = dir_->Path(QStringLiteral("table.pdb"));
        base_ = path_.chopped(4);
        QVERIFY(Table().Save(path_));
    }
    void cleanup() { modDB::ReleaseDatabase(); }

    // Each kind of change: undone, the file holds the bytes it held before (header stamps
    // aside); redone, those it held after.
    void undoAndRedoEachKind_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("name");
        QTest::newRow("add") << int(modDB::ChangeKind::Add) << "New Record";
        QTest::newRow("modify") << int(modDB::ChangeKind::Modify) << "Change of Qty";
        QTest::newRow("delete one") << int(modDB::ChangeKind::Delete) << "Delete Record";
        QTest::newRow("delete all") << int(modDB::ChangeKind::DeleteAll) << "Delete All";
        QTest::newRow("sort") << int(modDB::ChangeKind::Sort) << "Sort";
        QTest::newRow("delete several") << int(modDB::ChangeKind::DeleteSeveral) << "Delete Records";
        QTest::newRow("add several") << int(modDB::ChangeKind::AddSeveral) << "Paste";
        QTest::newRow("design") << int(modDB::ChangeKind::Design) << "Design Change";
    }
    void undoAndRedoEachKind() {
        QFETCH(int, kind);
        QFETCH(QString, name);
        const QByteArray before = Bytes();
        EditHistory history;
        Read(history, base_);
        QVERIFY(!history.CanUndo());
        Change(history, base_, [kind] {
            switch (modDB::ChangeKind(kind)) {
            case modDB::ChangeKind::Add:
                modDB::AddDefaultRecord();
                break;
            case modDB::ChangeKind::Modify:
                QCOMPARE(modDB::WriteFieldValue(300, 1, QStringLiteral("-4")), 300);
                break;
            case modDB::ChangeKind::Delete:
                QCOMPARE(modDB::DeleteRecord(300), modDB::True);
                break;
            case modDB::ChangeKind::DeleteAll:
                modDB::DeleteAllRecords();
                break;
            case modDB::ChangeKind::Sort:
                QCOMPARE(modDB::SortDatabase(QStringLiteral("Name")), modDB::True);
                break;
            case modDB::ChangeKind::Design: {
                design::DesignResult result;
                QVERIFY(modDB::ChangeDesign({design::FieldChange::Add(QStringLiteral("Extra"), pdb::ftLong, 0),
                                             design::FieldChange::Retype(QStringLiteral("Qty"), pdb::ftString)},
                                            result));
                break;
            }
            case modDB::ChangeKind::DeleteSeveral:
                QCOMPARE(modDB::DeleteRecords({300, 70, 9}), modDB::True);
                break;
            case modDB::ChangeKind::AddSeveral: {
                qint32 badRecord = 0;
                qint32 badField = 0;
                QCOMPARE(modDB::AddRecords({{QStringLiteral("p1"), QStringLiteral("7"), QStringLiteral("True")},
                                            {QStringLiteral("p2"), QStringLiteral("-8"), QStringLiteral("False")}},
                                           badRecord, badField),
                         modDB::True);
                break;
            }
            }
        });
        const QByteArray after = Bytes();
        QVERIFY(Records(after) != Records(before));
        QCOMPARE(history.UndoName(), name);

        QVERIFY(Undo(history));
        QCOMPARE(Records(Bytes()), Records(before));
        QCOMPARE(WithoutStamps(Bytes()), WithoutStamps(before));
        // A design change is put back whole, its header stamps included.
        if (kind == int(modDB::ChangeKind::Design))
            QCOMPARE(Bytes(), before);
        QVERIFY(!history.CanUndo());
        QCOMPARE(history.RedoName(), name);

        QVERIFY(Redo(history));
        QCOMPARE(Records(Bytes()), Records(after));
        QCOMPARE(WithoutStamps(Bytes()), WithoutStamps(after));
        if (kind == int(modDB::ChangeKind::Design))
            QCOMPARE(Bytes(), after);
        QCOMPARE(history.UndoName(), name);
        QVERIFY(!history.CanRedo());
    }

    // A new change after an undo drops what could have been redone.
    void newChangeDropsRedo() {
        EditHistory history;
        Read(history, base_);
        Change(history, base_, [] { QCOMPARE(modDB::DeleteRecord(5), modDB::True); });
        QVERIFY(Undo(history));
        QCOMPARE(history.RedoName(), QStringLiteral("Delete Record"));
        Change(history, base_, [] { QCOMPARE(modDB::WriteFieldValue(9, 0, QStringLiteral("x")), 9); });
        QVERIFY(!history.CanRedo());
        QCOMPARE(history.UndoName(), QStringLiteral("Change of Name"));
        QVERIFY(Undo(history));
        QVERIFY(!history.CanUndo());
        QCOMPARE(Records(Bytes()), Records(Table().Build()));
    }

    // 200 random changes on the customers sample, undone to the start and redone to the end.
    void randomRunBackAndForth() {
        QFile::remove(path_);
        QVERIFY(QFile::copy(QStringLiteral(QM_SAMPLES_DIR "/customers.pdb"), path_));
        QFile::setPermissions(path_, QFile::ReadOwner | QFile::WriteOwner);
        const QByteArray start = Bytes();
        EditHistory history;
        Read(history, base_);
        QRandomGenerator random(2025);
        int changes = 0; // those that changed the file: a sort may find the order it makes
        for (int i = 0; i < 200; ++i) {
            const QByteArray was = Bytes();
            Change(history, base_, [&] {
                const qint32 count = modDB::RecordCount();
                const std::vector<quint32> ids = modDB::RecordIDs();
                const qint32 id = count > 0 ? qint32(ids[random.bounded(count)]) : 0;
                const int roll = random.bounded(100);
                if (roll < 25 || count == 0) {
                    modDB::AddDefaultRecord();
                } else if (roll < 65) {
                    const qint32 field = qint32(random.bounded(modDB::FieldCount()));
                    const QString type = modDB::FieldTypeName(field);
                    const QString value = type == u"String" ? QStringLiteral("v%1").arg(random.bounded(1000))
                                          : type == u"Date" ? modDB::FieldText(id, field)
                                                            : QString::number(random.bounded(2));
                    QVERIFY(modDB::WriteFieldValue(id, field, value) != -1);
                } else if (roll < 90) {
                    QCOMPARE(modDB::DeleteRecord(id), modDB::True);
                } else if (roll < 92) {
                    modDB::DeleteAllRecords();
                } else {
                    const QString field = modDB::FieldName(qint32(random.bounded(modDB::FieldCount())));
                    QCOMPARE(modDB::SortDatabase(field), modDB::True);
                }
            });
            changes += Bytes() != was ? 1 : 0;
        }
        const QByteArray end = Bytes();
        int undone = 0;
        while (Undo(history))
            ++undone;
        QCOMPARE(undone, changes);
        QCOMPARE(Records(Bytes()), Records(start));
        QCOMPARE(WithoutStamps(Bytes()), WithoutStamps(start));
        int redone = 0;
        while (Redo(history))
            ++redone;
        QCOMPARE(redone, undone);
        QCOMPARE(Records(Bytes()), Records(end));
        QCOMPARE(WithoutStamps(Bytes()), WithoutStamps(end));
    }

    // Undo refused when the file is no longer the one this history last read or wrote: changed
    // by another program, or by another window with a history of its own. The file is left as
    // it is, and the step stays to be undone after a reread... which, bringing in the outside
    // change, clears the history instead.
    void refusedAfterAnOutsideChange_data() {
        QTest::addColumn<bool>("otherWindow");
        QTest::newRow("another program rewrote the file") << false;
        QTest::newRow("another window changed it") << true;
    }
    void refusedAfterAnOutsideChange() {
        QFETCH(bool, otherWindow);
        EditHistory history;
        Read(history, base_);
        Change(history, base_, [] { QCOMPARE(modDB::DeleteRecord(12), modDB::True); });
        EditHistory other;
        if (otherWindow) {
            Change(other, base_, [] { QCOMPARE(modDB::DeleteRecord(70), modDB::True); });
        } else {
            QByteArray bytes = Bytes();
            bytes[bytes.size() - 1] = char(bytes[bytes.size() - 1] ^ 1); // a value's last byte
            QFile f(path_);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(bytes);
        }
        const QByteArray outside = Bytes();
        QString failure;
        QVERIFY(!Undo(history, &failure));
        QCOMPARE(failure, pdb::DbStatusText(pdb::dbErrChanged));
        QCOMPARE(Bytes(), outside);
        QVERIFY(history.CanUndo());
        if (otherWindow) {
            QVERIFY(Undo(other)); // the other window's own change is its to take back
            QCOMPARE(Records(Bytes()).size(), 6);
        }
        Read(history, base_);
        QVERIFY(!history.CanUndo());
    }

    // A reread of the file as the history left it keeps the steps; a failed write keeps no step.
    void rereadKeepsFailedWriteDrops() {
        EditHistory history;
        Read(history, base_);
        Change(history, base_, [] { modDB::AddDefaultRecord(); });
        Read(history, base_);
        QVERIFY(history.CanUndo());
        QFile::setPermissions(path_, QFile::ReadOwner);
        QFile::setPermissions(QFileInfo(path_).absolutePath(), QFile::ReadOwner | QFile::ExeOwner);
        {
            const EditHistory::Scope watched(history);
            modDB::DbSession session(base_);
            QVERIFY(session.IsOpen());
            QVERIFY_THROWS_EXCEPTION(platform::RuntimeError, modDB::DeleteAllRecords());
        }
        QFile::setPermissions(QFileInfo(path_).absolutePath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile::setPermissions(path_, QFile::ReadOwner | QFile::WriteOwner);
        QCOMPARE(history.UndoName(), QStringLiteral("New Record"));
        QVERIFY(Undo(history));
        QCOMPARE(Records(Bytes()).size(), 7);
    }

    // Past the bound the oldest steps go, and the newest can still be undone in order.
    void boundDropsTheOldest() {
        const auto deleteOne = [](qint32 xId) { return [xId] { QCOMPARE(modDB::DeleteRecord(xId), modDB::True); }; };
        EditHistory one;
        Read(one, base_);
        Change(one, base_, deleteOne(70));
        const qint64 step = one.Bytes();
        QVERIFY(step > 0);

        QVERIFY(Table().Save(path_));
        EditHistory history(step * 3 + step / 2);
        Read(history, base_);
        QByteArray afterSecond;
        for (const qint32 id : {70, 12, 300, 5, 41}) {
            Change(history, base_, deleteOne(id));
            if (id == 12)
                afterSecond = Bytes();
        }
        QVERIFY(history.Trimmed());
        QVERIFY(history.Bytes() <= step * 3 + step / 2);
        QVERIFY(history.PeakBytes() >= history.Bytes());
        int undone = 0;
        while (Undo(history))
            ++undone;
        QCOMPARE(undone, 3);
        QCOMPARE(Records(Bytes()), Records(afterSecond)); // the two oldest were dropped
    }
};

QTEST_GUILESS_MAIN(TestEditHistory)
#include "test_editHistory.moc"
