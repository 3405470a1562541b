// The sample databases: each is valid by "quillmark-pdb check", and exporting one (or a table
// with a Double field) and importing the text back gives the same table (names, types, values,
// order), a Double field's values coming back as empty texts.
#include "TableValues.h"
#include "ToolRun.h"

#include "fixtures/TempDir.h"
#include "pdb/TextForms.h"
#include "pdb/format/FieldTypes.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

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

} // namespace

class TestSamples : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void Check_data();
    void Check();
    void RoundTrip_data();
    void RoundTrip();

private:
    TempDir made_;
    QString withDouble_; // a table with a Double field, made by the tool's import
};

void TestSamples::initTestCase() {
    const QString csv = made_.Path(QStringLiteral("double.csv"));
    withDouble_ = made_.Path(QStringLiteral("double.pdb"));
    QVERIFY(TempDir::WriteAll(csv, "Name,Ratio,Qty\nAna,0.25,3\nBruno,-1e300,4\nZo\xC3\xAB,0,5\n"));
    const ToolRun run = ToolRun::Start({QStringLiteral("import"), csv, withDouble_, QStringLiteral("--schema"),
                                        QStringLiteral("Name:String,Ratio:Double,Qty:Int")});
    QVERIFY2(run.status == 0, qPrintable(run.err));
}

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
    const QStringList paths = SamplePaths() << withDouble_;
    for (const QString& path : paths) {
        const QString name = QFileInfo(path).fileName();
        QTest::newRow(qPrintable(name + QStringLiteral(" comma"))) << path << QStringLiteral("comma");
        QTest::newRow(qPrintable(name + QStringLiteral(" tab"))) << path << QStringLiteral("tab");
    }
}

// The tab-delimited record line trims the spaces around a String value, so tab-delimited text
// gives such values back trimmed; the comma-delimited line keeps them inside its quotes. The
// access layer reads a field of a type it does not know (Double) as empty text, so a Double
// field comes back as a String field of empty values.
void TestSamples::RoundTrip() {
    QFETCH(QString, path);
    QFETCH(QString, delimiter);
    const bool tab = delimiter == QStringLiteral("tab");
    const auto original = DecodeFile(path);
    QVERIFY(original);

    TempDir dir;
    const QString text = dir.Path(tab ? QStringLiteral("table.txt") : QStringLiteral("table.csv"));
    const QString copy = dir.Path(QStringLiteral("copy.pdb"));
    const ToolRun exported = ToolRun::Start({QStringLiteral("export"), path, text});
    QCOMPARE(exported.status, 0);

    QStringList schema;
    for (const pdb::PdbField& f : original->fields)
        schema << f.name + QLatin1Char(':') + pdb::TypeName(f.type);
    const ToolRun imported = ToolRun::Start(
        {QStringLiteral("import"), text, copy, QStringLiteral("--schema"), schema.join(QLatin1Char(','))});
    QVERIFY2(imported.status == 0, qPrintable(imported.err));

    const auto result = DecodeFile(copy);
    QVERIFY(result);
    QCOMPARE(result->fields.size(), original->fields.size());
    QCOMPARE(result->records.size(), original->records.size());
    for (size_t i = 0; i < original->fields.size(); ++i) {
        const quint8 type = original->fields[i].type;
        QCOMPARE(result->fields[i].name, original->fields[i].name);
        QCOMPARE(pdb::TypeName(result->fields[i].type), pdb::TypeName(type));
    }
    for (size_t r = 0; r < original->records.size(); ++r) {
        const QStringList before = RecordValues(*original, r);
        QStringList want;
        for (size_t i = 0; i < original->fields.size(); ++i) {
            const quint8 type = original->fields[i].type;
            want << (tab && type == pdb::ftString ? textforms::TrimSpaces(before[qsizetype(i)]) : before[qsizetype(i)]);
        }
        const QStringList got = RecordValues(*result, r);
        if (got != want)
            QCOMPARE(got, want); // reports the first record that differs
    }
}

QTEST_GUILESS_MAIN(TestSamples)
#include "test_samples.moc"
