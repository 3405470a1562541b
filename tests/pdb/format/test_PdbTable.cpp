// A new table and its encoding: its bytes equal those of the independent fixture builder for
// the same table (so the header values of a new file are right), the database name comes
// from the file name, and the record limits hold.
#include "pdb/format/PdbTable.h"
#include "pdb/format/ValueCodec.h"

#include "fixtures/PdbFixture.h"

#include <QTest>

namespace codec = pdb::codec;
using pdb::PdbHeader;
using pdb::PdbTable;

class TestPdbTable : public QObject {
    Q_OBJECT

private slots:
    void SameBytesAsTheFixtureBuilder();
    void DatabaseName_data();
    void DatabaseName();
    void RecordLimits();
};

void TestPdbTable::SameBytesAsTheFixtureBuilder() {
    const pdb::PdbFields fields{{QStringLiteral("Text"), pdb::ftString}, {QStringLiteral("When"), pdb::ftDate},
                                {QStringLiteral("B"), pdb::ftByte},      {QStringLiteral("Ok"), pdb::ftBoolean},
                                {QStringLiteral("I"), pdb::ftInt},       {QStringLiteral("L"), pdb::ftLong},
                                {QStringLiteral("S"), pdb::ftSingle},    {QStringLiteral(u"Dé"), pdb::ftDouble}};
    PdbTable table = PdbTable::New(fields);
    PdbFixture fixture;
    for (const pdb::PdbField& f : fields)
        fixture.AddField(f.name, f.type);

    QByteArray record;
    codec::AppendString(record, QStringLiteral(u"Kraków").toUtf8());
    codec::AppendDate(record, 45000.5);
    codec::AppendByte(record, 255);
    codec::AppendBoolean(record, true);
    codec::AppendInt(record, -32768);
    codec::AppendLong(record, -2147483647 - 1);
    codec::AppendSingle(record, 1.25f);
    codec::AppendDouble(record, -1e300);
    QVERIFY(table.AppendRecord(record));
    fixture.AddRecord({QStringLiteral(u"Kraków"), 45000.5, 255, 1, -32768, qint64(-2147483647 - 1), 1.25f, -1e300},
                      0x40);

    record.clear();
    codec::AppendString(record, QByteArray());
    codec::AppendDate(record, 0);
    codec::AppendByte(record, 0);
    codec::AppendBoolean(record, false);
    codec::AppendInt(record, 0);
    codec::AppendLong(record, 0);
    codec::AppendSingle(record, 0);
    codec::AppendDouble(record, 0);
    QVERIFY(table.AppendRecord(record));
    fixture.AddRecord({QString(), 0.0, 0, 0, 0, 0, 0.0f, 0.0}, 0x40);

    PdbHeader header = table.header;
    header.NameAndDate(QStringLiteral("/some/folder/Fixture.pdb"), PdbHeader::FromPalmSeconds(3800000000u));
    QCOMPARE(table.Encode(header), fixture.Build());
}

void TestPdbTable::DatabaseName_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("extension dropped") << QStringLiteral("/tmp/Clients.pdb") << QByteArray("Clients");
    QTest::newRow("only the last extension") << QStringLiteral("a.b.pdb") << QByteArray("a.b");
    QTest::newRow("no extension") << QStringLiteral("plain") << QByteArray("plain");
    QTest::newRow("non-ASCII bytes") << QStringLiteral(u"Zürich €.pdb") << QByteArray("Z__rich ___");
    QTest::newRow("cut to 31 bytes") << QString(40, QLatin1Char('x')) + QStringLiteral(".pdb") << QByteArray(31, 'x');
}

void TestPdbTable::DatabaseName() {
    QFETCH(QString, file);
    QFETCH(QByteArray, name);
    const QByteArray field = PdbHeader::DatabaseName(file);
    QCOMPARE(field.size(), 32);
    QCOMPARE(field.left(field.indexOf('\0')), name);
    QCOMPARE(field.mid(name.size()), QByteArray(32 - name.size(), '\0'));
}

void TestPdbTable::RecordLimits() {
    PdbTable text = PdbTable::New({{QStringLiteral("T"), pdb::ftString}});
    QByteArray record;
    codec::AppendString(record, QByteArray(65533, 'x'));
    QCOMPARE(record.size(), 65535);
    QVERIFY(text.AppendRecord(record));
    record.clear();
    codec::AppendString(record, QByteArray(65534, 'x'));
    QVERIFY(!text.AppendRecord(record));
    QCOMPARE(text.records.size(), size_t(1));

    PdbTable many = PdbTable::New({{QStringLiteral("B"), pdb::ftByte}});
    for (int i = 0; i < 65535; ++i)
        QVERIFY(many.AppendRecord(QByteArray(1, '\1')));
    QVERIFY(!many.AppendRecord(QByteArray(1, '\1')));
    QCOMPARE(many.records.size(), size_t(65535));
    QCOMPARE(many.records.back().id, 65535u);
    QCOMPARE(many.header.uniqueIdSeed, 65536u);
}

QTEST_GUILESS_MAIN(TestPdbTable)
#include "test_PdbTable.moc"
