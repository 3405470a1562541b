// The file writer behind create and import: its bytes equal those of the independent fixture
// builder for the same table (so the header values of a new file are right), the database
// name comes from the file name, and the record limits hold.
#include "PdbFileWriter.h"

#include "fixtures/PdbFixture.h"

#include <QTest>

using pdbtool::FieldDef;
using pdbtool::PdbFileWriter;

// Builds one table twice, through PdbFileWriter and through PdbFixture, and compares the bytes,
// then checks the database name field and the largest record and record count the writer takes. A
// record goes into the writer as BeginRecord, one Append call for each field in field order, then
// EndRecord, whose result tells whether the record was taken. DatabaseName runs once for each row
// its data function adds.
class TestPdbFileWriter : public QObject {
    Q_OBJECT

private slots:
    void SameBytesAsTheFixtureBuilder();
    void DatabaseName_data();
    void DatabaseName();
    void RecordLimits();
};

void TestPdbFileWriter::SameBytesAsTheFixtureBuilder() {
    const QList<FieldDef> fields{{QStringLiteral("Text"), pdbtool::ftString},  {QStringLiteral("When"), pdbtool::ftDate},
                                 {QStringLiteral("B"), pdbtool::ftByte},       {QStringLiteral("Ok"), pdbtool::ftBoolean},
                                 {QStringLiteral("I"), pdbtool::ftInt},        {QStringLiteral("L"), pdbtool::ftLong},
                                 {QStringLiteral("S"), pdbtool::ftSingle},     {QStringLiteral(u"Dé"), pdbtool::ftDouble}};
    PdbFileWriter writer(fields);
    PdbFixture fixture;
    for (const FieldDef& f : fields)
        fixture.AddField(f.name, f.type);

    // The first record holds values at the edges of their types, such as 255 for a byte and -32768
    // for an Int; the second holds the empty text and zeros.
    writer.BeginRecord();
    writer.AppendString(QStringLiteral(u"Kraków").toUtf8());
    writer.AppendDate(45000.5);
    writer.AppendByte(255);
    writer.AppendBoolean(true);
    writer.AppendInt(-32768);
    // Written as a subtraction because 2147483648 does not fit an int, so the lowest value cannot
    // be spelled as one int literal.
    writer.AppendLong(-2147483647 - 1);
    writer.AppendSingle(1.25f);
    writer.AppendDouble(-1e300);
    QVERIFY(writer.EndRecord());
    fixture.AddRecord({QStringLiteral(u"Kraków"), 45000.5, 255, 1, -32768, qint64(-2147483647 - 1), 1.25f, -1e300}, 0x40);

    writer.BeginRecord();
    writer.AppendString(QByteArray());
    writer.AppendDate(0);
    writer.AppendByte(0);
    writer.AppendBoolean(false);
    writer.AppendInt(0);
    writer.AppendLong(0);
    writer.AppendSingle(0);
    writer.AppendDouble(0);
    QVERIFY(writer.EndRecord());
    fixture.AddRecord({QString(), 0.0, 0, 0, 0, 0, 0.0f, 0.0}, 0x40);

    // The time is passed in as a fixed number, so the bytes compared do not depend on the clock.
    QCOMPARE(writer.Build(QStringLiteral("/some/folder/Fixture.pdb"), PdbFileWriter::FromPalmSeconds(3800000000u)),
             fixture.Build());
}

void TestPdbFileWriter::DatabaseName_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("extension dropped") << QStringLiteral("/tmp/Clients.pdb") << QByteArray("Clients");
    QTest::newRow("only the last extension") << QStringLiteral("a.b.pdb") << QByteArray("a.b");
    QTest::newRow("no extension") << QStringLiteral("plain") << QByteArray("plain");
    // The name is replaced byte by byte in UTF-8: ü is two bytes and gives two underscores, € is
    // three and gives three, while the space stays.
    QTest::newRow("non-ASCII bytes") << QStringLiteral(u"Zürich €.pdb") << QByteArray("Z__rich ___");
    QTest::newRow("cut to 31 bytes") << QString(40, QLatin1Char('x')) + QStringLiteral(".pdb") << QByteArray(31, 'x');
}

void TestPdbFileWriter::DatabaseName() {
    QFETCH(QString, file);
    QFETCH(QByteArray, name);
    const QByteArray field = PdbFileWriter::DatabaseName(file);
    QCOMPARE(field.size(), 32);
    QCOMPARE(field.left(field.indexOf('\0')), name);
    // All that follows the name must be zero: "plain" leaves 27 zero bytes, and a name cut to 31
    // still leaves one to end it.
    QCOMPARE(field.mid(name.size()), QByteArray(32 - name.size(), '\0'));
}

void TestPdbFileWriter::RecordLimits() {
    PdbFileWriter writer({{QStringLiteral("T"), pdbtool::ftString}});
    writer.BeginRecord();
    // The text takes two bytes more than its length, so 65533 gives a record of 65535, the largest
    // accepted; one more character is refused and the count stays at 1.
    writer.AppendString(QByteArray(65533, 'x'));
    QCOMPARE(writer.CurrentRecordSize(), 65535);
    QVERIFY(writer.EndRecord());
    writer.BeginRecord();
    writer.AppendString(QByteArray(65534, 'x'));
    QVERIFY(!writer.EndRecord());
    QCOMPARE(writer.RecordCount(), 1);

    PdbFileWriter many({{QStringLiteral("B"), pdbtool::ftByte}});
    for (int i = 0; i < 65535; ++i) {
        many.BeginRecord();
        many.AppendByte(1);
        QVERIFY(many.EndRecord());
    }
    // Record 65536 is refused at EndRecord, and the 65535 before it stay counted.
    many.BeginRecord();
    many.AppendByte(1);
    QVERIFY(!many.EndRecord());
    QCOMPARE(many.RecordCount(), 65535);
}

QTEST_GUILESS_MAIN(TestPdbFileWriter)
#include "test_pdb_file_writer.moc"
