// quillmark-pdb's writers beside other writers and under signals: an import or create takes the
// database's lock as the engine does, so neither undoes the other; a lock file that is not the
// writer's alone is refused; a killed writer leaves no temporary file after the next run, and
// every target is whole, old or new.
#include "TableValues.h"
#include "ToolRun.h"

#include "fixtures/TempDir.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>
#include <QThread>

#include <csignal>
#include <unistd.h>

namespace {

const QString kLocked = QStringLiteral("Another program is writing the database file.");

QStringList Temporaries(const QString& xFolder) {
    return QDir(xFolder).entryList({QStringLiteral(".qm-new-*")}, QDir::AllEntries | QDir::Hidden | QDir::System);
}

// The first value of the first record, or "" when the file does not decode.
QString FirstValue(const QString& xPath) {
    const auto table = DecodeFile(xPath);
    if (!table || table->records.empty())
        return QString();
    return RecordValues(*table, 0).value(0);
}

QByteArray Csv(const QString& xFirst, int xRows) {
    QByteArray text = "N,K\r\n\r\n\"" + xFirst.toUtf8() + "\",0\r\n";
    for (int i = 1; i < xRows; ++i)
        text += "\"row " + QByteArray::number(i) + " of the table\"," + QByteArray::number(i) + "\r\n";
    return text;
}

bool Import(const TempDir& xDir, const QString& xFirst, const QString& xDatabase, int xRows = 1) {
    const QString csv = xDir.Path(QStringLiteral("in-%1.csv").arg(xFirst));
    return TempDir::WriteAll(csv, Csv(xFirst, xRows)) &&
           ToolRun::Start({QStringLiteral("import"), csv, xDatabase, QStringLiteral("--schema"),
                           QStringLiteral("N:String,K:Long"), QStringLiteral("--force")})
                   .status == 0;
}

} // namespace

class TestCliWriters : public QObject {
    Q_OBJECT

private slots:
    void ReplacementWaitsForTheEnginesLock_data();
    void ReplacementWaitsForTheEnginesLock();
    void LockNotTheWritersAloneIsRefused_data();
    void LockNotTheWritersAloneIsRefused();
    void ImportBesideAnEngineWriterIsNeverUndone();
    void KilledWritersLeaveNothingBehind_data();
    void KilledWritersLeaveNothingBehind();
};

void TestCliWriters::ReplacementWaitsForTheEnginesLock_data() {
    QTest::addColumn<QString>("command");
    QTest::newRow("import --force") << "import";
    QTest::newRow("create --force") << "create";
}

// While another process holds the database's lock, a replacement waits as the engine waits and
// then gives up with the engine's message, leaving the file as it was.
void TestCliWriters::ReplacementWaitsForTheEnginesLock() {
    QFETCH(QString, command);
    TempDir dir;
    const QString db = dir.Path(QStringLiteral("db.pdb"));
    QVERIFY(Import(dir, QStringLiteral("first"), db));
    const QByteArray before = TempDir::ReadAll(db);
    QProcess holder;
    holder.start(QStringLiteral(QM_WRITER_HELPER), {QStringLiteral("hold-lock"), db});
    QVERIFY(holder.waitForReadyRead(10000));
    QCOMPARE(holder.readAllStandardOutput(), QByteArray("locked\n"));

    const QString csv = dir.Path(QStringLiteral("other.csv"));
    QVERIFY(TempDir::WriteAll(csv, Csv(QStringLiteral("second"), 1)));
    const QStringList args = command == QLatin1String("import")
                                 ? QStringList{command, csv, db, QStringLiteral("--force")}
                                 : QStringList{command, db, QStringLiteral("A:Long"), QStringLiteral("--force")};
    const ToolRun run = ToolRun::Limited(args, QString(), 30000, 0);
    holder.kill();
    holder.waitForFinished();
    QCOMPARE(run.status, 1);
    QCOMPARE(run.err.trimmed(), QStringLiteral("quillmark-pdb %1: %2: %3").arg(command, db, kLocked));
    QCOMPARE(TempDir::ReadAll(db), before);
    QCOMPARE(Temporaries(dir.Path(QStringLiteral("."))), QStringList());
}

void TestCliWriters::LockNotTheWritersAloneIsRefused_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("kind");
    for (const char* command : {"import", "create"}) {
        QTest::addRow("%s, hard link at the lock", command) << QString::fromLatin1(command) << "hard link";
        QTest::addRow("%s, another user's lock file", command) << QString::fromLatin1(command) << "other owner";
    }
}

// A file at "<db>.lock" with another name or owner is neither written through nor taken: the
// writer says so, and the file it leads to, the lock and the database keep their bytes.
void TestCliWriters::LockNotTheWritersAloneIsRefused() {
    QFETCH(QString, command);
    QFETCH(QString, kind);
    TempDir dir;
    const QString db = dir.Path(QStringLiteral("db.pdb"));
    QVERIFY(Import(dir, QStringLiteral("first"), db));
    const QByteArray before = TempDir::ReadAll(db);
    const QString lock = db + QStringLiteral(".lock");
    const QString victim = dir.Path(QStringLiteral("victim"));
    const QByteArray precious("precious\n");
    QVERIFY(TempDir::WriteAll(kind == QLatin1String("hard link") ? victim : lock, precious));
    if (kind == QLatin1String("hard link")) {
        QCOMPARE(::link(QFile::encodeName(victim).constData(), QFile::encodeName(lock).constData()), 0);
    } else {
        if (::geteuid() != 0)
            QSKIP("giving a file to another user needs root");
        QCOMPARE(::chown(QFile::encodeName(lock).constData(), 65534, 65534), 0);
    }
    const QString csv = dir.Path(QStringLiteral("other.csv"));
    QVERIFY(TempDir::WriteAll(csv, Csv(QStringLiteral("second"), 1)));
    const QStringList args = command == QLatin1String("import")
                                 ? QStringList{command, csv, db, QStringLiteral("--force")}
                                 : QStringList{command, db, QStringLiteral("A:Long"), QStringLiteral("--force")};
    const ToolRun run = ToolRun::Limited(args, QString(), 30000, 0);
    QCOMPARE(run.status, 1);
    QVERIFY2(run.err.contains(QStringLiteral("is linked to another file or belongs to another user")),
             qPrintable(run.err));
    QCOMPARE(TempDir::ReadAll(lock), precious);
    QCOMPARE(TempDir::ReadAll(db), before);
}

// An engine writer adds records while imports replace the table again and again. Once an
// import has said it is done, the file never goes back to an older import's table: the engine's
// write of a table it read before the import is refused, not put over it.
void TestCliWriters::ImportBesideAnEngineWriterIsNeverUndone() {
    TempDir dir;
    const QString db = dir.Path(QStringLiteral("db.pdb"));
    QVERIFY(Import(dir, QStringLiteral("import-0"), db));
    QProcess writer;
    writer.start(QStringLiteral(QM_WRITER_HELPER),
                 {QStringLiteral("write"), db, QStringLiteral("w"), QStringLiteral("1000000")});
    QVERIFY(writer.waitForStarted());
    int done = 0;
    QStringList undone;
    QElapsedTimer clock;
    clock.start();
    for (int k = 1; k <= 400 && clock.elapsed() < 25000 && undone.size() < 3; ++k) {
        const QString first = FirstValue(db);
        if (first != QStringLiteral("import-%1").arg(done))
            undone << QStringLiteral("after import-%1 the file holds %2").arg(done).arg(first);
        if (Import(dir, QStringLiteral("import-%1").arg(k), db))
            done = k;
        QFile::remove(dir.Path(QStringLiteral("in-import-%1.csv").arg(k)));
    }
    // The engine's last write, if any, lands within its lock's wait.
    QThread::msleep(100);
    writer.kill();
    writer.waitForFinished();
    if (FirstValue(db) != QStringLiteral("import-%1").arg(done))
        undone << QStringLiteral("at the end, after import-%1, the file holds %2").arg(done).arg(FirstValue(db));
    QVERIFY(done > 0);
    QVERIFY2(undone.isEmpty(), qPrintable(undone.join(QStringLiteral("; "))));
}

void TestCliWriters::KilledWritersLeaveNothingBehind_data() {
    QTest::addColumn<QString>("command");
    QTest::newRow("import") << "import";
    QTest::newRow("export") << "export";
    QTest::newRow("print") << "print";
}

// Fifty runs of a writer, each ended at a random moment by SIGKILL, SIGTERM, SIGINT or SIGHUP,
// then one run to the end: no temporary file is left in the folder, and after every kill the
// target is whole, the old file or the new one.
void TestCliWriters::KilledWritersLeaveNothingBehind() {
    QFETCH(QString, command);
    TempDir dir;
    const QString db = dir.Path(QStringLiteral("db.pdb"));
    const int rows = command == QLatin1String("print") ? 3000 : 40000;
    QVERIFY(Import(dir, QStringLiteral("source"), db, rows));
    const QString csv = dir.Path(QStringLiteral("in-source.csv"));
    const QString target = dir.Path(command == QLatin1String("import")   ? QStringLiteral("out.pdb")
                                    : command == QLatin1String("export") ? QStringLiteral("out.csv")
                                                                         : QStringLiteral("out.pdf"));
    const QStringList args{command, command == QLatin1String("import") ? csv : db, target, QStringLiteral("--force")};
    // The target's whole forms: what the first full run wrote, and for an import or a print
    // (which date what they write) any file that decodes or ends as a PDF does.
    auto whole = [&](const QByteArray& xBytes) {
        if (command == QLatin1String("export"))
            return xBytes == TempDir::ReadAll(dir.Path(QStringLiteral("expected.csv")));
        if (command == QLatin1String("print"))
            return xBytes.startsWith("%PDF-") && xBytes.trimmed().endsWith("%%EOF");
        const auto table = pdb::PdbDecoder::Decode(xBytes);
        return table && int(table->records.size()) == rows;
    };
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(ToolRun::Start(args).status, 0);
    const qint64 runMs = qMax<qint64>(clock.elapsed(), 20);
    QVERIFY(QFile::copy(target, dir.Path(QStringLiteral("expected.csv"))));
    QVERIFY(whole(TempDir::ReadAll(target)));

    const int endings[] = {SIGKILL, SIGTERM, SIGINT, SIGHUP};
    QStringList broken;
    for (int i = 0; i < 50; ++i) {
        QProcess process;
        process.start(QStringLiteral(QM_PDB_TOOL), args);
        QVERIFY(process.waitForStarted());
        const qint64 pid = process.processId();
        QThread::msleep(QRandomGenerator::global()->bounded(quint32(runMs + runMs / 4)));
        ::kill(pid_t(pid), endings[i % 4]);
        process.waitForFinished(30000);
        if (!whole(TempDir::ReadAll(target)))
            broken << QStringLiteral("run %1").arg(i);
        if (i % 4 != 0 && process.exitStatus() == QProcess::CrashExit) {
            // Ended by a signal it catches: it removed its own temporary file.
            const QStringList left = Temporaries(dir.Path(QStringLiteral(".")));
            for (const QString& name : left)
                if (name.contains(QStringLiteral("-%1-").arg(pid)))
                    broken << QStringLiteral("run %1 (signal %2) left %3").arg(i).arg(endings[i % 4]).arg(name);
        }
    }
    QCOMPARE(ToolRun::Start(args).status, 0);
    QVERIFY(whole(TempDir::ReadAll(target)));
    QCOMPARE(Temporaries(dir.Path(QStringLiteral("."))), QStringList());
    QVERIFY2(broken.isEmpty(), qPrintable(broken.join(QStringLiteral(", "))));
}

QTEST_GUILESS_MAIN(TestCliWriters)
#include "test_cli_writers.moc"
