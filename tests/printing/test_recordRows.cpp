// The print command's rows, read and formed on a thread of their own ahead of the report: every
// record's cells in order, over batches of short and of long records; a broken record raising at
// its own row and no sooner; going back reading from the first again; and stopping early.
#include "RecordRows.h"

#include "fixtures/PdbFixture.h"
#include "fixtures/TempDir.h"
#include "pdb/modDB.h"
#include "platform/RuntimeError.h"

#include <QTest>

namespace {

QString NameOf(int xRecord, int xLength) {
    QString name = QStringLiteral("name %1 ").arg(xRecord);
    return name + QString(qMax<qsizetype>(1, xLength - name.size()), QLatin1Char('x'));
}

// A table of a String and a Long field; the record at xBroken (from 1) is not UTF-8 when set.
bool Save(const QString& xPath, int xRecords, int xLength, int xBroken) {
    PdbFixture table;
    table.AddField(QStringLiteral("Name"), PdbFixture::String);
    table.AddField(QStringLiteral("Count"), PdbFixture::Long);
    for (int i = 1; i <= xRecords; ++i)
        table.AddRecord({NameOf(i, xLength), i * 3});
    if (xBroken > 0)
        table.records[size_t(xBroken - 1)].raw = QByteArray("\x00\x02\xC3\x28", 4);
    return table.Save(xPath);
}

// The row's cells, or "raised" when reading it raised the reader's error.
QString Cells(const pdbtool::RecordRows& xRows, int xRow) {
    try {
        return xRows.TextMatrix(xRow, 0) + QLatin1Char('|') + xRows.TextMatrix(xRow, 1);
    } catch (const platform::RuntimeError&) {
        return QStringLiteral("raised");
    }
}

} // namespace

class TestRecordRows : public QObject {
    Q_OBJECT
private slots:
    void rowsInOrder_data() {
        QTest::addColumn<int>("records");
        QTest::addColumn<int>("length"); // of each name
        QTest::newRow("none") << 0 << 10;
        QTest::newRow("one") << 1 << 10;
        QTest::newRow("many batches of short records") << 3000 << 10;
        QTest::newRow("records of 60,000 characters") << 40 << 60000;
    }
    void rowsInOrder() {
        QFETCH(int, records);
        QFETCH(int, length);
        TempDir dir;
        const QString file = dir.Path(QStringLiteral("t.pdb"));
        QVERIFY(Save(file, records, length, 0));
        modDB::RecordReader reader;
        QVERIFY(reader.Open(file, true));
        pdbtool::RecordRows rows(reader);
        QCOMPARE(rows.Rows(), records + 1);
        QCOMPARE(Cells(rows, 0), QStringLiteral("Name|Count"));
        for (int r = 1; r <= records; ++r)
            QCOMPARE(Cells(rows, r), NameOf(r, length) + QLatin1Char('|') + QString::number(r * 3));
        // Back to the start, as the report does after measuring the columns, then on again.
        if (records > 2) {
            QCOMPARE(Cells(rows, 2), NameOf(2, length) + QStringLiteral("|6"));
            QCOMPARE(Cells(rows, records), NameOf(records, length) + QLatin1Char('|') + QString::number(records * 3));
        }
        QCOMPARE(Cells(rows, records + 1), QStringLiteral("|")); // past the last: empty, not a read
        QVERIFY(!rows.Broken());
        // Stopped, the reader is the caller's: it reads from the first record again.
        rows.Stop();
        qint16 first = 1;
        QString line;
        QCOMPARE(reader.ReadRecordLine(first, line, QStringLiteral("\t")) != -1, records > 0);
    }

    // The broken record raises when the report reaches it: the rows before it print, and one
    // read ahead of the report but never asked for leaves the rows unbroken.
    void brokenRecordRaisesAtItsRow() {
        TempDir dir;
        const QString file = dir.Path(QStringLiteral("t.pdb"));
        QVERIFY(Save(file, 2000, 10, 700));
        {
            modDB::RecordReader reader;
            QVERIFY(reader.Open(file, true));
            pdbtool::RecordRows rows(reader);
            for (int r = 1; r < 700; ++r)
                QCOMPARE(Cells(rows, r), NameOf(r, 10) + QLatin1Char('|') + QString::number(r * 3));
            QVERIFY(!rows.Broken());
            QCOMPARE(Cells(rows, 700), QStringLiteral("raised"));
            QVERIFY(rows.Broken());
            QCOMPARE(Cells(rows, 701), QStringLiteral("raised"));
        }
        {
            modDB::RecordReader reader;
            QVERIFY(reader.Open(file, true));
            pdbtool::RecordRows rows(reader);
            QCOMPARE(Cells(rows, 600), NameOf(600, 10) + QStringLiteral("|1800"));
            QTest::qWait(50); // the thread reads on to the broken record meanwhile
            rows.Stop();
            QVERIFY(!rows.Broken());
        }
    }
};

QTEST_GUILESS_MAIN(TestRecordRows)
#include "test_recordRows.moc"
