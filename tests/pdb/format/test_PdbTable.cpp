// A new table and its encoding: its bytes equal those of the independent fixture builder for
// the same table (so the header values of a new file are right), also for a table read from a
// file and then changed; the database name comes from the file name, and the record limits hold.
#include "pdb/format/PdbDecoder.h"
#include "pdb/format/PdbTable.h"
#include "pdb/format/ValueCodec.h"

#include "fixtures/PdbFixture.h"

#include <QTest>

namespace codec = pdb::codec;
using pdb::PdbHeader;
using pdb::PdbTable;

// Tables made in memory or decoded from a fixture are encoded and compared byte for byte with what
// PdbFixture builds for the same content, so a fault in the encoder cannot hide behind the same
// fault in the decoder. A slot ending in _data fills the rows for the slot of the same name, which
// Qt Test then runs once per row. The tests share no state: each builds its own tables.
class TestPdbTable : public QObject {
    Q_OBJECT

private slots:
    void SameBytesAsTheFixtureBuilder();
    void ReadThenChanged_data();
    void ReadThenChanged();
    void DatabaseName_data();
    void DatabaseName();
    void RecordLimits();
};

void TestPdbTable::SameBytesAsTheFixtureBuilder() {
    // One field of each of the eight types. The last name is not ASCII, so the encoding of a field
    // name in the schema is compared as well.
    const pdb::PdbFields fields{{QStringLiteral("Text"), pdb::ftString}, {QStringLiteral("When"), pdb::ftDate},
                                {QStringLiteral("B"), pdb::ftByte},      {QStringLiteral("Ok"), pdb::ftBoolean},
                                {QStringLiteral("I"), pdb::ftInt},       {QStringLiteral("L"), pdb::ftLong},
                                {QStringLiteral("S"), pdb::ftSingle},    {QStringLiteral(u"Dé"), pdb::ftDouble}};
    PdbTable table = PdbTable::New(fields);
    PdbFixture fixture;
    for (const pdb::PdbField& f : fields)
        fixture.AddField(f.name, f.type);

    // A record is its values one after another with no type marks between them, so the calls must
    // follow the order of the fields above.
    QByteArray record;
    codec::AppendString(record, QStringLiteral(u"Kraków").toUtf8());
    codec::AppendDate(record, 45000.5);
    codec::AppendByte(record, 255);
    codec::AppendBoolean(record, true);
    codec::AppendInt(record, -32768);
    // Written as a subtraction because 2147483648 does not fit an int, so the lowest Long cannot
    // be written as one negated int literal.
    codec::AppendLong(record, -2147483647 - 1);
    codec::AppendSingle(record, 1.25f);
    codec::AppendDouble(record, -1e300);
    QVERIFY(table.AppendRecord(record));
    // The 0x40 is the dirty bit. It is given here because AppendRecord marks a new record that
    // way, and the comparison covers the attributes too.
    fixture.AddRecord({QStringLiteral(u"Kraków"), 45000.5, 255, 1, -32768, qint64(-2147483647 - 1), 1.25f, -1e300},
                      0x40);

    // The lowest content of each type. Empty text still takes its two length bytes, so the record
    // has 2 + 8 + 1 + 1 + 2 + 4 + 4 + 8 = 30 bytes, each of them zero.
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

    // The name and date are set on a copy of the header. They must be the ones the fixture uses
    // when a test sets none, or the headers would differ.
    PdbHeader header = table.header;
    header.NameAndDate(QStringLiteral("/some/folder/Fixture.pdb"), PdbHeader::FromPalmSeconds(3800000000u));
    QCOMPARE(table.Encode(header), fixture.Build());
}

// Records kept in the file's bytes and in the arena, in any order, some removed, one marked
// deleted: the encoding is that of the table as it now stands, and the table given beside it
// is the one its bytes decode to.
namespace {

// Offsets are compared too, so two tables with equal contents laid out differently do not pass.
// The four-iterator form of std::equal gives false for lists of different length.
bool SameEntries(const std::vector<pdb::PdbRecord>& a, const std::vector<pdb::PdbRecord>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const pdb::PdbRecord& x, const pdb::PdbRecord& y) {
        return x.offset == y.offset && x.length == y.length && x.id == y.id && x.attributes == y.attributes &&
               x.flags == y.flags;
    });
}

// Every member of two tables alike, each difference named.
bool SameTable(const PdbTable& a, const PdbTable& b) {
    const PdbHeader &x = a.header, &y = b.header;
    // The checks are worked out before the loop, so one run reports each member that differs and
    // not just the first. For the fields the sizes are compared first, since the three-iterator
    // std::equal would otherwise read past a shorter second list.
    const std::pair<const char*, bool> checks[] = {
        {"file", a.file == b.file},
        {"arena", a.arena == b.arena},
        {"name", x.name == y.name},
        {"attributes", x.attributes == y.attributes},
        {"version", x.version == y.version},
        {"dates", x.creationDate == y.creationDate && x.modificationDate == y.modificationDate &&
                      x.lastBackupDate == y.lastBackupDate},
        {"modification number", x.modificationNumber == y.modificationNumber},
        {"type and creator", x.type == y.type && x.creator == y.creator},
        {"seed", x.uniqueIdSeed == y.uniqueIdSeed},
        {"fields", a.fields.size() == b.fields.size() && std::equal(a.fields.begin(), a.fields.end(), b.fields.begin(),
                                                                    [](const pdb::PdbField& f, const pdb::PdbField& g) {
                                                                        return f.name == g.name && f.type == g.type;
                                                                    })},
        {"records", SameEntries(a.records, b.records)},
        {"marked", SameEntries(a.marked, b.marked)},
    };
    bool same = true;
    for (const auto& [what, ok] : checks)
        if (!ok) {
            qWarning("the tables differ in their %s", what);
            same = false;
        }
    return same;
}

} // namespace

void TestPdbTable::ReadThenChanged_data() {
    // The order column lists which of the five original records stay, by index, in their new
    // order. The replaced column is the index of the record given new text, or -1 for none.
    QTest::addColumn<QList<int>>("order");
    QTest::addColumn<int>("replaced");
    QTest::addColumn<QString>("text");
    const QList<int> all{0, 1, 2, 3, 4};
    QTest::newRow("as read") << all << -1 << QString();
    QTest::newRow("same length in the middle") << all << 2 << QStringLiteral("Cxxxx");
    // Thirteen bytes in place of five, so the records after the first move up by eight.
    QTest::newRow("longer first") << all << 0 << QStringLiteral("Alpha, longer");
    QTest::newRow("shorter last") << all << 4 << QStringLiteral("E");
    QTest::newRow("one left out") << QList<int>{0, 1, 3, 4} << -1 << QString();
    QTest::newRow("first and last left out") << QList<int>{1, 2, 3} << 2 << QStringLiteral("C");
    QTest::newRow("reversed, one replaced") << QList<int>{4, 3, 2, 1, 0} << 1 << QStringLiteral("Bee");
}

void TestPdbTable::ReadThenChanged() {
    QFETCH(QList<int>, order);
    QFETCH(int, replaced);
    QFETCH(QString, text);
    PdbFixture original;
    original.AddField(QStringLiteral("T"), PdbFixture::String).AddField(QStringLiteral("N"), PdbFixture::Int);
    // Five texts of five bytes, so a record takes 2 + 5 + 2 = 9 bytes and a replacement such as
    // "Cxxxx" keeps its length.
    const QStringList texts{QStringLiteral("Alpha"), QStringLiteral("Bravo"), QStringLiteral("Charl"),
                            QStringLiteral("Delta"), QStringLiteral("Echo!")};
    for (int i = 0; i < texts.size(); ++i)
        original.AddRecord({texts[i], i * 100}, 0, quint32(i + 1));
    original.AddRecord({QStringLiteral("Gone"), 500}, pdb::kAttrDelete, 6); // outside the table, kept last
    // One above the highest ID, 6, so the seed expected after encoding is the one read.
    original.uniqueIDSeed = 7;
    const std::unique_ptr<PdbTable> table = pdb::PdbDecoder::Decode(original.Build());
    QVERIFY(table);

    PdbFixture expected = original;
    expected.records.clear();
    std::vector<pdb::PdbRecord> records;
    for (int i : order) {
        // A copy of the entry: table->records keeps its original order until the loops are done,
        // so the indexes in order still find the right records.
        pdb::PdbRecord r = table->records[size_t(i)];
        PdbFixture::Record e = original.records[size_t(i)];
        if (i == replaced) {
            QByteArray data;
            codec::AppendString(data, text.toUtf8());
            // SetData replaces the whole record, so the number is encoded again with its old value
            // and only the text differs in the expected record.
            codec::AppendInt(data, qint16(i * 100));
            table->SetData(r, data);
            e.values[0] = text;
        }
        records.push_back(r);
        expected.records.push_back(e);
    }
    // Records left out stay as removed entries, as a handle leaves them until it compacts.
    for (int i = 0; i < texts.size(); ++i) {
        if (order.contains(i))
            continue;
        // Put back near its old place: with order 0, 1, 3, 4 the removed record 2 goes in at index
        // 2, between 1 and 3. The minimum keeps the position within the list. The expected file
        // gets no such record, so the encoder must skip it.
        pdb::PdbRecord r = table->records[size_t(i)];
        r.flags |= pdb::PdbRecord::kRemoved;
        records.insert(records.begin() + std::min<qsizetype>(i, qsizetype(records.size())), r);
    }
    table->records = records;
    expected.records.push_back(original.records.back());
    PdbTable asRead;
    const QByteArray bytes = table->Encode(table->header, &asRead);
    QCOMPARE(bytes, expected.Build());
    // The table the encoding gives beside its bytes is the one decoding them gives.
    const std::unique_ptr<PdbTable> decoded = pdb::PdbDecoder::Decode(bytes);
    QVERIFY(decoded);
    QVERIFY(SameTable(asRead, *decoded));
}

void TestPdbTable::DatabaseName_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("extension dropped") << QStringLiteral("/tmp/Clients.pdb") << QByteArray("Clients");
    QTest::newRow("only the last extension") << QStringLiteral("a.b.pdb") << QByteArray("a.b");
    QTest::newRow("no extension") << QStringLiteral("plain") << QByteArray("plain");
    // Bytes are replaced, not characters: the u with umlaut has two bytes in UTF-8 and gives two
    // underscores, the euro sign has three and gives three.
    QTest::newRow("non-ASCII bytes") << QStringLiteral(u"Zürich €.pdb") << QByteArray("Z__rich ___");
    QTest::newRow("cut to 31 bytes") << QString(40, QLatin1Char('x')) + QStringLiteral(".pdb") << QByteArray(31, 'x');
}

void TestPdbTable::DatabaseName() {
    QFETCH(QString, file);
    QFETCH(QByteArray, name);
    const QByteArray field = PdbHeader::DatabaseName(file);
    QCOMPARE(field.size(), 32);
    // Without a NUL indexOf gives -1 and left returns the whole field, so an unterminated name
    // fails here. The next check wants NUL in each byte after the name.
    QCOMPARE(field.left(field.indexOf('\0')), name);
    QCOMPARE(field.mid(name.size()), QByteArray(32 - name.size(), '\0'));
}

void TestPdbTable::RecordLimits() {
    PdbTable text = PdbTable::New({{QStringLiteral("T"), pdb::ftString}});
    QByteArray record;
    // With its two length bytes this text makes a record of 65,535 bytes, the largest allowed. One
    // more character below gives 65,536, which is refused and leaves the table with its one
    // record.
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
    // IDs count up from 1, so the last record has the ID 65535 and the seed stands at the next
    // one. The refused append has used up no ID.
    QCOMPARE(many.records.back().id, 65535u);
    QCOMPARE(many.header.uniqueIdSeed, 65536u);
}

QTEST_GUILESS_MAIN(TestPdbTable)
#include "test_PdbTable.moc"
