// The print line classes: the fixed-length text, the alignment kept as given, positions from 1,
// range iteration, and the source rule of their errors.
#include "platform/RuntimeError.h"
#include "printing/clsColImpresionGrd.h"
#include "printing/clsItemImpresionGrd.h"

#include <QTest>

// Checks that a print line stores its text and alignment code by fixed rules, and that the
// collection hands lines back in the order added. Qt Test runs each private slot as a test; a slot
// with a partner ending in _data runs once per row, and QFETCH finds the values by column name and
// type, so both must agree. Every run builds its own line or collection, so no state passes
// between tests.
class TestClsImpresionGrd : public QObject {
    Q_OBJECT

private slots:
    void detalleIsFixedLength_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("read");
        // The cut at 256 falls inside the run of distinct letters: 250 a's plus "bcdefg" remain,
        // so a limit off by one changes the result.
        const QString long300 = QString(250, u'a') + QStringLiteral("bcdefghij") + QString(41, u'z');
        QTest::newRow("300 characters") << long300 << long300.left(256);
        QTest::newRow("spaces around") << QStringLiteral("  Data Base Report  ") << QStringLiteral("Data Base Report");
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("tab kept") << QStringLiteral("\tx\t") << QStringLiteral("\tx\t");
        // Shows that the cut counts before the trim: 250 b's and six spaces fill the 256 places,
        // the "c" drops off, and the spaces, now trailing, are trimmed on reading.
        QTest::newRow("256 then spaces") << QString(250, u'b') + QStringLiteral("      c")
                                         << QString(250, u'b'); // the "c" is the 257th character
    }
    void detalleIsFixedLength() {
        QFETCH(QString, stored);
        QFETCH(QString, read);
        clsItemImpresionGrd line;
        line.SetDetalle(stored);
        QCOMPARE(line.Detalle(), read);
    }

    void alineacionKeptUnchanged_data() {
        QTest::addColumn<int>("code");
        // Negative and large codes are included to prove that no range check or mapping is
        // applied.
        for (int code : {0, 1, 2, 7, -3, 9})
            QTest::newRow(qPrintable(QString::number(code))) << code;
    }
    void alineacionKeptUnchanged() {
        QFETCH(int, code);
        clsItemImpresionGrd line;
        line.SetAlineacion(code);
        QCOMPARE(line.Alineacion(), code);
    }

    void collectionKeepsOrder() {
        clsColImpresionGrd lines;
        QCOMPARE(lines.Count(), 0);
        QString first = QStringLiteral(" one ");
        qint32 right = 0;
        lines.Add(first, right);
        lines.Add(QStringLiteral("two"), 1);
        lines.Add(QStringLiteral("three"), 7);
        QCOMPARE(first, QStringLiteral(" one ")); // the arguments are left as they were
        QCOMPARE(lines.Count(), 3);
        QCOMPARE(lines.Item(1).Detalle(), QStringLiteral("one"));
        QCOMPARE(lines.Item(1).Alineacion(), 0);
        QCOMPARE(lines.Item(3).Alineacion(), 7);

        QStringList walked;
        for (const clsItemImpresionGrd& line : lines.NewEnum())
            walked << line.Detalle();
        QCOMPARE(walked, QStringList({QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")}));
        walked.clear();
        // The collection must also work directly in a range for, without NewEnum.
        for (const clsItemImpresionGrd& line : lines)
            walked << line.Detalle();
        QCOMPARE(walked.size(), 3);
    }

    void itemOutOfRange_data() {
        QTest::addColumn<int>("index");
        QTest::newRow("0") << 0;
        // The test adds two lines, so 3 is the first position past the end.
        QTest::newRow("Count + 1") << 3;
        QTest::newRow("negative") << -1;
    }
    void itemOutOfRange() {
        QFETCH(int, index);
        clsColImpresionGrd lines;
        lines.Add(QStringLiteral("a"), 1);
        lines.Add(QStringLiteral("b"), 1);
        try {
            lines.Item(index);
            // QFAIL leaves the function, so the final Count check is reached only after the
            // expected error.
            QFAIL("no error raised");
        } catch (const platform::RuntimeError& error) {
            QCOMPARE(error.number, 9);
            QCOMPARE(error.description, QStringLiteral("Subscript out of range"));
            // The match is exact: the class part is spelled differently from the C++ class, and
            // the trailing CR LF belongs to the source.
            QCOMPARE(error.source, platform::AppErrorSource() + QStringLiteral(".clsColeccionImpresionGRD.\r\n"));
        }
        QCOMPARE(lines.Count(), 2); // nothing rolled back, nothing lost
    }
};

QTEST_GUILESS_MAIN(TestClsImpresionGrd)
#include "test_clsImpresionGrd.moc"
