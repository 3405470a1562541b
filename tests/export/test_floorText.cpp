// The record lines of the access layer and both exports, byte for byte against the benchmarks'
// floor reader (an independent formatter), over the samples and a table of edge values, in
// several locales: the floor the benchmarks compare against writes the program's own bytes.
#include "export/TextExport.h"
#include "fixtures/FloorText.h"
#include "fixtures/PdbFixture.h"
#include "pdb/modDB.h"
#include "platform/AppContext.h"
#include "platform/MessageBox.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

#include <limits>

namespace {

class NoBox : public platform::IMessageBox {
public:
    // Answers at once, so an unexpected message cannot hold up the run; the text is kept and shows
    // up in the final comparison.
    int Show(const QString& xText, const QString&, int, int) override {
        shown << xText;
        return platform::vbOK;
    }
    QStringList shown;
};

// Every type, with values at the edges of their text forms.
PdbFixture EdgeTable() {
    PdbFixture f;
    f.AddField(QStringLiteral("Text"), PdbFixture::String)
        .AddField(QStringLiteral("When"), PdbFixture::Date)
        .AddField(QStringLiteral("B"), PdbFixture::Byte)
        .AddField(QStringLiteral("Flag"), PdbFixture::Boolean)
        .AddField(QStringLiteral("I"), PdbFixture::Int)
        .AddField(QStringLiteral("L"), PdbFixture::Long)
        .AddField(QStringLiteral("S \"quoted\""), PdbFixture::Single)
        .AddField(QStringLiteral("D"), PdbFixture::Double);
    const float maxFloat = std::numeric_limits<float>::max();
    // The smallest Long is written as -2147483647 - 1 because 2147483648 does not fit an int, and
    // negating it would not give an int value for the variant.
    const QList<QVariantList> rows = {
        {QStringLiteral("  abc  "), 45657.5, 255, true, -32768, -2147483647 - 1, 1.5f, 2.5},
        {QString(), 0.0, 0, false, 32767, 2147483647, 0.0f, 0.0},
        {QStringLiteral("a,\"b\""), -1.25, 7, true, -5, 5, -0.000012345f, 1e300},
        {QStringLiteral("Zoë Müller"), -657434.0, 1, false, 0, 0, 1234567.0f, -1.0},
        {QStringLiteral(" "), 2958465.99999, 2, true, 1, -1, 12345678.0f, 3.0},
        {QStringLiteral("\"lead"), 0.75, 3, false, 2, 2, maxFloat, 4.0},
        {QStringLiteral("日本語"), 36526.000011574, 4, true, 3, 3, 1e-30f, 5.0},
        {QStringLiteral("x"), -1.9999999, 5, false, 4, 4, 0.1f, 6.0},
        {QStringLiteral("y"), 18264.999999, 6, true, 5, 5, -3.4e38f, 7.0},
    };
    for (const QVariantList& r : rows)
        f.AddRecord(r);
    return f;
}

} // namespace

class TestFloorText : public QObject {
    Q_OBJECT
private:
    QTemporaryDir dir_;
    NoBox box_;

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        QVERIFY(EdgeTable().Save(dir_.filePath(QStringLiteral("edges.pdb"))));
        // The samples are copied because the exports are written beside their source; the
        // originals' folder stays as it is.
        for (const char* name : {"customers.pdb", "inventory.pdb"})
            QVERIFY(QFile::copy(QStringLiteral(QM_SAMPLES_DIR "/") + QLatin1String(name),
                                dir_.filePath(QLatin1String(name))));
        platform::App().messageBox = &box_;
    }
    void cleanupTestCase() { QLocale::setDefault(QLocale::c()); }

    void sameBytes_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("file");
        // Six locales times three files give 18 rows, named like "de_DE edges".
        for (const char* locale : {"C", "en_US", "de_DE", "fr_FR", "ja_JP", "ar_EG"})
            for (const char* file : {"edges", "customers", "inventory"})
                QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(QLatin1String(locale), QLatin1String(file))))
                    << QString::fromLatin1(locale) << QString::fromLatin1(file);
    }

    // Record lines with both delimiters, the names line, and both export files.
    void sameBytes() {
        QFETCH(QString, locale);
        QFETCH(QString, file);
        const QLocale qlocale(locale);
        QLocale::setDefault(qlocale);
        // Taken from the same locale that was just made the default, as both sides must use the
        // same number and date forms.
        const FloorText::Forms forms = FloorText::FormsOf(qlocale);
        // Kept without an extension: modDB and the export take the base name, while the floor
        // reader needs the full file name.
        const QString base = dir_.filePath(file);
        FloorText floor;
        QVERIFY(floor.ReadFile((base + QStringLiteral(".pdb")).toStdString()));

        QVERIFY(modDB::OpenDatabase(base));
        for (const char delimiter : {'\t', ','}) {
            const QString d(QLatin1Char{delimiter});
            QCOMPARE(modDB::FieldNamesLine(d).toStdString(), floor.NamesLine(delimiter, false));
            // Set anew for each delimiter, so the second pass over the still open database starts
            // again at the first record.
            qint16 first = modDB::True;
            QString line;
            for (std::size_t r = 0; r < floor.Records(); ++r) {
                // The return value is the record's id, so a skipped or repeated record is found
                // even when two lines have the same text.
                QCOMPARE(modDB::ReadRecordLine(first, line, d), qint32(floor.Id(r)));
                // Starts empty for each record because AppendLine adds to the end of the string.
                std::string expected;
                floor.AppendLine(expected, r, delimiter, forms);
                QCOMPARE(line.toStdString(), expected);
            }
            // One call past the last record must report the end, which shows that modDB has no
            // more records than the floor reader.
            QCOMPARE(modDB::ReadRecordLine(first, line, d), -1);
        }
        // Closed before the exports, which open the table by its name themselves.
        modDB::CloseDatabase();

        for (const char delimiter : {'\t', ','}) {
            const QString target =
                dir_.filePath(file + (delimiter == ',' ? QStringLiteral(".csv") : QStringLiteral(".txt")));
            const TextExport::ExportResult result =
                TextExport::ExportToText(base, target, QString(QLatin1Char{delimiter}), QStringLiteral("T"));
            QVERIFY(result.ok);
            QFile written(target);
            QVERIFY(written.open(QIODevice::ReadOnly));
            // Line by line first, so a difference names its line.
            const QByteArray ours = written.readAll();
            const QByteArray expected = QByteArray::fromStdString(floor.ExportText(delimiter, forms));
            const QList<QByteArray> ourLines = ours.split('\n'), floorLines = expected.split('\n');
            // The shorter list sets the limit, so differing line counts cannot index past an end;
            // the comparison of the whole files afterwards catches the surplus lines.
            for (qsizetype i = 0; i < qMin(ourLines.size(), floorLines.size()); ++i)
                QCOMPARE(ourLines[i], floorLines[i]);
            QCOMPARE(ours, expected);
        }
        QCOMPARE(box_.shown, QStringList());
    }
};

QTEST_GUILESS_MAIN(TestFloorText)
#include "test_floorText.moc"
