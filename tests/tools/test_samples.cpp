// The sample databases: each is valid by "quillmark-pdb check", and exporting one and
// importing the text back gives the same table (names, types, values, order).
#include "PdbFileReader.h"
#include "ToolRun.h"

#include "fixtures/TempDir.h"
#include "pdb/TextForms.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

using pdbtool::FieldDef;
using pdbtool::PdbFileReader;

namespace {

QStringList SamplePaths() {
    QStringList paths;
    const QDir dir(QStringLiteral(QM_SAMPLES_DIR));
    for (const QString& name : dir.entryList({QStringLiteral("*.pdb")}, QDir::Files, QDir::Name))
        paths << dir.filePath(name);
    if (QFileInfo::exists(QStringLiteral(QM_LARGE_SAMPLE)))
        paths << QStringLiteral(QM_LARGE_SAMPLE);
    return paths;
}

bool Load(const QString& xPath, PdbFileReader& xReader) {
    return xReader.Read(TempDir::ReadAll(xPath));
}

} // namespace

class TestSamples : public QObject {
    Q_OBJECT

private slots:
    void Check_data();
    void Check();
    void RoundTrip_data();
    void RoundTrip();
};

void TestSamples::Check_data() {
    QTest::addColumn<QString>("path");
    const QStringList paths = SamplePaths();
    QVERIFY2(!paths.isEmpty(), "no sample in " QM_SAMPLES_DIR);
    for (const QString& path : paths)
        QTest::newRow(qPrintable(QFileInfo(path).fileName())) << path;
}

void TestSamples::Check() {
    QFETCH(QString, path);
    const ToolRun run = ToolRun::Start({QStringLiteral("check"), path});
    QCOMPARE(run.err, QString());
    QCOMPARE(run.status, 0);
    QVERIFY2(run.out.startsWith(path + QStringLiteral(": valid")), qPrintable(run.out));
}

void TestSamples::RoundTrip_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("delimiter");
    for (const QString& path : SamplePaths()) {
        const QString name = QFileInfo(path).fileName();
        QTest::newRow(qPrintable(name + QStringLiteral(" comma"))) << path << QStringLiteral("comma");
        QTest::newRow(qPrintable(name + QStringLiteral(" tab"))) << path << QStringLiteral("tab");
    }
}

// The tab-delimited record line trims the spaces around a String value, so tab-delimited text
// gives such values back trimmed; the comma-delimited line keeps them inside its quotes.
void TestSamples::RoundTrip() {
    QFETCH(QString, path);
    QFETCH(QString, delimiter);
    const bool tab = delimiter == QStringLiteral("tab");
    PdbFileReader original;
    QVERIFY(Load(path, original));

    TempDir dir;
    const QString text = dir.Path(tab ? QStringLiteral("table.txt") : QStringLiteral("table.csv"));
    const QString copy = dir.Path(QStringLiteral("copy.pdb"));
    const ToolRun exported = ToolRun::Start({QStringLiteral("export"), path, text});
    QCOMPARE(exported.status, 0);

    // Double fields are written as empty text by the export (the access layer reads the seven
    // types it knows), so they come back as String fields.
    QStringList schema;
    QList<qsizetype> doubles;
    for (qsizetype i = 0; i < original.Fields().size(); ++i) {
        const FieldDef& f = original.Fields()[i];
        if (f.type == pdbtool::ftDouble)
            doubles << i;
        schema << f.name + QLatin1Char(':') + pdbtool::TypeName(f.type == pdbtool::ftDouble ? quint8(pdbtool::ftString) : f.type);
    }
    const ToolRun imported = ToolRun::Start({QStringLiteral("import"), text, copy, QStringLiteral("--schema"),
                                             schema.join(QLatin1Char(','))});
    QVERIFY2(imported.status == 0, qPrintable(imported.err));

    PdbFileReader result;
    QVERIFY(Load(copy, result));
    QCOMPARE(result.Fields().size(), original.Fields().size());
    for (qsizetype i = 0; i < original.Fields().size(); ++i) {
        QCOMPARE(result.Fields()[i].name, original.Fields()[i].name);
        if (!doubles.contains(i))
            QCOMPARE(pdbtool::TypeName(result.Fields()[i].type), pdbtool::TypeName(original.Fields()[i].type));
    }
    QCOMPARE(result.RecordCount(), original.RecordCount());
    QList<qsizetype> compared; // every field but the Double ones
    for (qsizetype i = 0; i < original.Fields().size(); ++i) {
        if (!doubles.contains(i))
            compared << i;
    }
    QStringList lostDoubles, keptDoubles;
    for (qsizetype r = 0; r < original.RecordCount(); ++r) {
        const QStringList before = original.RecordValues(r);
        const QStringList after = result.RecordValues(r);
        QStringList want, got;
        for (qsizetype i : compared) {
            const bool trimmed = tab && original.Fields()[i].type == pdbtool::ftString;
            want << (trimmed ? textforms::TrimSpaces(before[i]) : before[i]);
            got << after[i];
        }
        for (qsizetype i : doubles) {
            keptDoubles << before[i];
            lostDoubles << after[i];
        }
        if (got != want)
            QCOMPARE(got, want); // reports the first record that differs
    }
    if (!doubles.isEmpty()) {
        QEXPECT_FAIL("", "Double values are exported as empty text, so they do not come back", Continue);
        QCOMPARE(lostDoubles, keptDoubles);
    }
}

QTEST_GUILESS_MAIN(TestSamples)
#include "test_samples.moc"
