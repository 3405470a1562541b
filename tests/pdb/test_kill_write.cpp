// A writer killed with SIGKILL at random moments of a full write of the large sample: after every
// kill the file is the old one or the new one, whole; the next writer succeeds and leaves no
// temporary file behind.
#include "fixtures/TempDir.h"
#include "pdb/format/PdbFileLoader.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>

#include <csignal>
#include <sys/types.h>

namespace {

constexpr int kKills = 24;
constexpr qint64 kBudgetMs = 60000;

// What the file holds, in one digest: its fields and every record (ID, attributes, data), or
// "invalid ..." when it does not decode.
QByteArray Content(const QString& xPath) {
    const pdb::PdbFileLoader::Result read = pdb::PdbFileLoader::Load(xPath);
    if (!read.table)
        return "invalid: " + (read.error.isEmpty() ? read.problem.rule : read.error).toUtf8();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const pdb::PdbField& field : read.table->fields)
        hash.addData(field.name.toUtf8() + char(field.type));
    for (const pdb::PdbRecord& record : read.table->records) {
        const quint32 head[3] = {record.id, record.attributes, record.length};
        hash.addData(QByteArrayView(reinterpret_cast<const char*>(head), sizeof head));
        hash.addData(QByteArrayView(read.table->DataOf(record), record.length));
    }
    return hash.result().toHex();
}

// The names in the folder other than the database and its lock file.
QStringList Leftovers(const QString& xPath) {
    const QFileInfo file(xPath);
    QStringList names =
        QDir(file.absolutePath()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.removeAll(file.fileName());
    names.removeAll(file.fileName() + QStringLiteral(".lock"));
    return names;
}

// Starts the helper that sets the first record's first field to xText and waits until it is
// about to write the file ("ready"); false when it never gets there.
bool StartWriter(QProcess& xProcess, const QString& xPath, const QString& xText) {
    xProcess.start(QStringLiteral(QM_WRITER_HELPER), {QStringLiteral("set-first"), xPath, xText});
    while (!xProcess.canReadLine()) {
        if (!xProcess.waitForReadyRead(30000))
            return false;
    }
    return xProcess.readLine() == "ready\n";
}

// One whole write, not interrupted; returns how long the write took after "ready", or -1.
qint64 WriteWhole(const QString& xPath, const QString& xText) {
    QProcess writer;
    if (!StartWriter(writer, xPath, xText))
        return -1;
    QElapsedTimer clock;
    clock.start();
    if (!writer.waitForFinished(60000) || writer.exitStatus() != QProcess::NormalExit || writer.exitCode() != 0)
        return -1;
    return clock.elapsed();
}

} // namespace

class TestKillWrite : public QObject {
    Q_OBJECT

private slots:
    void killedWritesLeaveOldOrNewFile();
};

void TestKillWrite::killedWritesLeaveOldOrNewFile() {
    if (!QFileInfo::exists(QStringLiteral(QM_LARGE_SAMPLE)))
        QSKIP("the large sample has not been built");
    TempDir dir;
    const QString path = dir.Path(QStringLiteral("large.pdb"));
    QVERIFY(QFile::copy(QStringLiteral(QM_LARGE_SAMPLE), path));
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));

    // The two versions the writes switch between, and how long a whole write takes.
    const QString texts[2] = {QStringLiteral("killed-write-A"), QStringLiteral("killed-write-B")};
    qint64 span = 0;
    QByteArray content[2];
    for (int v : {0, 1}) {
        span = WriteWhole(path, texts[v]);
        QVERIFY2(span >= 0, "a write that nothing interrupts fails");
        content[v] = Content(path);
        QVERIFY2(!content[v].startsWith("invalid"), content[v].constData());
    }
    QVERIFY(content[0] != content[1]);

    int kills = 0, finished = 0, oldFiles = 0, newFiles = 0;
    int current = 1;
    QElapsedTimer budget;
    budget.start();
    while (kills < kKills && budget.elapsed() < kBudgetMs) {
        const int next = 1 - current;
        QProcess writer;
        QVERIFY2(StartWriter(writer, path, texts[next]), "the writer does not get to its write");
        // A moment anywhere in the write, as long as the last whole one took (the machine's load
        // changes it), its end included.
        const int delayMs = int(QRandomGenerator::global()->bounded(quint32(span + 1)));
        if (!writer.waitForFinished(delayMs)) {
            ::kill(pid_t(writer.processId()), SIGKILL);
            QVERIFY(writer.waitForFinished(30000));
        }
        const bool killed = writer.exitStatus() == QProcess::CrashExit;
        const QByteArray now = Content(path);
        QVERIFY2(now == content[current] || now == content[next],
                 qPrintable(QStringLiteral("after %1 ms the file is neither version: %2")
                                .arg(delayMs)
                                .arg(QString::fromUtf8(now))));
        if (killed) {
            ++kills;
            ++(now == content[current] ? oldFiles : newFiles);
        } else {
            QCOMPARE(writer.exitCode(), 0);
            QCOMPARE(now, content[next]);
            ++finished;
        }
        current = now == content[next] ? next : current;

        // The next writer succeeds and clears what the killed one left.
        const int after = 1 - current;
        span = WriteWhole(path, texts[after]);
        QVERIFY2(span >= 0, "the write after a kill fails");
        QCOMPARE(Content(path), content[after]);
        QCOMPARE(Leftovers(path), QStringList());
        current = after;
    }
    qInfo("kills %d (old file %d, new file %d), writes finished before the kill %d, last whole write %lld ms, %lld ms "
          "in all",
          kills, oldFiles, newFiles, finished, span, budget.elapsed());
    QVERIFY2(kills >= 20, "fewer than 20 kills landed within the time allowed");
}

QTEST_GUILESS_MAIN(TestKillWrite)
#include "test_kill_write.moc"
