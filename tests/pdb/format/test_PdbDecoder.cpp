// The decoder behind every read of a database file: each broken rule is found at its byte
// offset and told, the first one in file order; valid files, bent as the format allows, decode
// to their table; and a file decoded and encoded again with its own header is the same file.
#include "pdb/format/PdbDecoder.h"

#include "fixtures/PdbFixture.h"

#include <QTest>

#include <cmath>
#include <limits>

using pdb::PdbDecoder;
using pdb::PdbProblem;

namespace {

// Name:String, N:Long, Ok:Boolean and two records. Layout: entries at 78 and 86, schema at
// 96 (descriptors from 104), record 1 at 117 (String 117, Long 121, Boolean 125), record 2 at 126.
PdbFixture Base() {
    PdbFixture f;
    f.AddField(QStringLiteral("Name"), PdbFixture::String)
        .AddField(QStringLiteral("N"), PdbFixture::Long)
        .AddField(QStringLiteral("Ok"), PdbFixture::Boolean);
    // A record here takes 2 + 2 bytes of text with its length, 4 of Long and 1 of Boolean: 9
    // bytes, so record 2 starts at 117 + 9 = 126.
    f.AddRecord({QStringLiteral("ab"), 7, 1});
    f.AddRecord({QStringLiteral("cd"), -7, 0});
    return f;
}

// Works on a copy, so one base file serves many rows. Width 4 or 2 writes a whole number; any
// other width writes the low byte alone.
QByteArray Patched(QByteArray xBytes, int xAt, quint32 xValue, int xWidth) {
    if (xWidth == 4)
        PdbFixture::WriteU32(xBytes, xAt, xValue);
    else if (xWidth == 2)
        PdbFixture::WriteU16(xBytes, xAt, quint16(xValue));
    else
        xBytes[xAt] = char(xValue);
    return xBytes;
}

// D:Date, S:Single, X:Double with one record of the given values.
QByteArray Numbers(double xDate, float xSingle, double xDouble) {
    PdbFixture f;
    f.AddField(QStringLiteral("D"), PdbFixture::Date)
        .AddField(QStringLiteral("S"), PdbFixture::Single)
        .AddField(QStringLiteral("X"), PdbFixture::Double);
    f.AddRecord({xDate, xSingle, xDouble});
    return f.Build();
}

} // namespace

// Builds whole files in memory with PdbFixture and hands them to PdbDecoder::Decode. The Broken
// rows pair a damaged file with the offset and a piece of the rule expected in PdbProblem, the
// Valid rows count the records of good files, and the last two tests compare decoded values and
// encoded bytes. The expected offsets are worked out by hand from the layout of Base and Numbers,
// so a change to their fields or records means working them out again.
class TestPdbDecoder : public QObject {
    Q_OBJECT

private slots:
    void Broken_data();
    void Broken();
    void Valid_data();
    void Valid();
    void HeaderValues();
    void EncodesBackToTheSameBytes_data();
    void EncodesBackToTheSameBytes();
};

void TestPdbDecoder::Broken_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("offset");
    QTest::addColumn<QString>("rule");

    const QByteArray base = Base().Build();
    // A file that stops too early is reported at its own length, the place where the next byte was
    // needed.
    QTest::newRow("header cut short") << base.left(50) << qint64(50) << QStringLiteral("inside the 78-byte header");
    // Fills all 32 bytes of the name, leaving no room for the NUL that must end it.
    QTest::newRow("name without NUL") << QByteArray(32, 'A') + base.mid(32) << qint64(0)
                                      << QStringLiteral("no terminating NUL");
    QTest::newRow("resource database") << Patched(base, 32, 0x0009, 2) << qint64(32)
                                       << QStringLiteral("resource database");
    QTest::newRow("appInfoID 0") << Patched(base, 52, 0, 4) << qint64(52) << QStringLiteral("no schema block");
    // 90 lies inside the second record entry, which takes bytes 86 to 93.
    QTest::newRow("appInfoID inside the record list")
        << Patched(base, 52, 90, 4) << qint64(52) << QStringLiteral("inside the header or the record list");
    QTest::newRow("appInfoID past the end")
        << Patched(base, 52, 5000, 4) << qint64(52) << QStringLiteral("past the end");
    QTest::newRow("chained record list") << Patched(base, 72, 5, 4) << qint64(72) << QStringLiteral("chained");
    // The count at 76 promises two entries, which end at 78 + 2 * 8 = 94, but the file stops at
    // 90. The count is blamed, not the entry that was cut.
    QTest::newRow("record list past the end")
        << base.left(90) << qint64(76) << QStringLiteral("past the end of the file");
    // 95 is one byte short of the schema at 96, the closest value that is still wrong.
    QTest::newRow("first record before the schema")
        << Patched(base, 78, 95, 4) << qint64(78) << QStringLiteral("before the schema block");
    // One less than record 1's offset of 117. Record 2's entry is blamed, as the first that goes
    // backwards.
    QTest::newRow("record offsets decrease")
        << Patched(base, 86, 116, 4) << qint64(86) << QStringLiteral("must not decrease");
    QTest::newRow("record offset past the end")
        << Patched(base, 86, 500, 4) << qint64(86) << QStringLiteral("past the end");
    // Record 2's entry starts at 86: four bytes of offset, one of attributes, then the three-byte
    // ID at 91. The patch changes its last byte, at 93, and the problem is reported at its first.
    QTest::newRow("unique ID 0") << Patched(base, 93, 0, 1) << qint64(91) << QStringLiteral("unique ID 0");
    QTest::newRow("unique ID used twice") << Patched(base, 93, 1, 1) << qint64(91) << QStringLiteral("also record 1's");
    QTest::newRow("schema magic") << Patched(base, 96, 'X', 1) << qint64(96) << QStringLiteral("QMTB");
    QTest::newRow("schema version 2") << Patched(base, 100, 2, 2) << qint64(100) << QStringLiteral("version 2");
    // The codes run from 1 to 8, so 9 and 0 test both sides of the range.
    QTest::newRow("type code 9") << Patched(base, 104, 9, 1) << qint64(104) << QStringLiteral("type code 9");
    QTest::newRow("type code 0") << Patched(base, 104, 0, 1) << qint64(104) << QStringLiteral("type code 0");
    {
        PdbFixture f = Base();
        f.fields[1].name = QStringLiteral("a,b");
        // Field 2's descriptor starts at 104 + 2 + 4; its name one byte on holds the comma.
        QTest::newRow("comma in a field name") << f.Build() << qint64(113) << QStringLiteral("holds a comma");
        f.fields[1].name = QStringLiteral("a\tb");
        QTest::newRow("tab in a field name") << f.Build() << qint64(113) << QStringLiteral("control character");
        // A repeated name is reported where the name starts, at 112, since no single character is
        // at fault.
        f.fields[1].name = QStringLiteral("Name");
        QTest::newRow("two fields of one name") << f.Build() << qint64(112) << QStringLiteral("also field 1's");
        // An empty name has no bytes to point at, so the length byte at 111 is reported.
        f.fields[1].name = QString();
        QTest::newRow("empty field name") << f.Build() << qint64(111) << QStringLiteral("empty name");
    }
    {
        QByteArray longer = base;
        longer.insert(117, '\0');
        // Both record offsets move on by one with the data. Left as they were, the added byte
        // would become the start of record 1 and not a stray byte of the schema.
        PdbFixture::WriteU32(longer, 78, 118);
        PdbFixture::WriteU32(longer, 86, 127);
        QTest::newRow("bytes after the last descriptor") << longer << qint64(117) << QStringLiteral("1 bytes follow");
    }
    {
        PdbFixture f = Base();
        // 0xC3 opens a two-byte sequence and 0x28 cannot continue it. The text starts after its
        // two-byte length, so 117 + 2 = 119.
        f.records[0].values[0] = QByteArray("\xC3\x28");
        QTest::newRow("text not UTF-8") << f.Build() << qint64(119) << QStringLiteral("not valid UTF-8");
        f.records[0].values[0] = QByteArray("a\x01");
        QTest::newRow("control character in a text")
            << f.Build() << qint64(120) << QStringLiteral("control character (0x01)");
        // The text alone still fits its two-byte length, but the record comes to 2 + 65535 + 4 + 1
        // = 65542 bytes, so the whole record is reported, at its start.
        f.records[0].values[0] = QString(65535, QLatin1Char('x'));
        QTest::newRow("record over 65535 bytes") << f.Build() << qint64(117) << QStringLiteral("more than 65535");
        f.records[0].values[0] = QStringLiteral("ab");
        // The text takes 4 bytes, which puts the Long at 121 with 2 of its 4 bytes present. The
        // raw bytes take the place of the encoded values.
        f.records[0].raw = PdbFixture::Encode(PdbFixture::String, QStringLiteral("ab")) + QByteArray(2, '\0');
        QTest::newRow("record ends inside a value") << f.Build() << qint64(121) << QStringLiteral("2 bytes short");
        // After the text, 4 zero bytes make the Long and 1 the Boolean; the sixth is left over, at
        // 117 + 9 = 126.
        f.records[0].raw = PdbFixture::Encode(PdbFixture::String, QStringLiteral("ab")) + QByteArray(6, '\0');
        QTest::newRow("bytes after the last value") << f.Build() << qint64(126) << QStringLiteral("1 bytes after");
    }
    QTest::newRow("boolean byte 2") << Patched(base, 125, 2, 1) << qint64(125) << QStringLiteral("not 0 or 1");
    // Numbers(): record at 78 + 8 + 2 + 8 + 3 * 3 = 105 (Date 105, Single 113, Double 117).
    QTest::newRow("date before the year 100") << Numbers(-657435.0, 0, 0) << qint64(105) << QStringLiteral("outside");
    QTest::newRow("date after 9999") << Numbers(2958466.0, 0, 0) << qint64(105) << QStringLiteral("outside");
    // NaN compares false with both limits, so a test for "too small or too large" would not catch
    // it.
    QTest::newRow("date NaN") << Numbers(std::nan(""), 0, 0) << qint64(105) << QStringLiteral("outside");
    QTest::newRow("Single infinite") << Numbers(0, std::numeric_limits<float>::infinity(), 0) << qint64(113)
                                     << QStringLiteral("Single value is not finite");
    QTest::newRow("Double NaN") << Numbers(0, 0, std::nan("")) << qint64(117)
                                << QStringLiteral("Double value is not finite");
    {
        // IDs 5, 7, 7, 5: the third entry is the first to repeat an ID, though 5 sorts first.
        PdbFixture f = Base();
        f.records.clear();
        // The last argument sets the ID, which makes repeats possible.
        for (quint32 id : {5u, 7u, 7u, 5u})
            f.AddRecord({QStringLiteral("x"), 1, 0}, 0, id);
        // The third entry's ID is at 78 + 2 * 8 + 5 = 99, the 5 stepping over the offset and the
        // attributes.
        QTest::newRow("first repeated ID in file order")
            << f.Build() << qint64(78 + 16 + 5) << QStringLiteral("record 3's unique ID 7 is also record 2's");
        PdbFixture large = f;
        // The same pattern of repeats close to 16777215, the largest three-byte ID, so that a
        // check which works just for small IDs does not pass.
        for (quint32 i = 0; i < 4; ++i)
            large.records[i].id = i == 0 || i == 3 ? 16777200u : 16777201u;
        QTest::newRow("first repeated ID among large IDs")
            << large.Build() << qint64(78 + 16 + 5)
            << QStringLiteral("record 3's unique ID 16777201 is also record 2's");
        // The IDs are now 5, 7, 5, 5. The third entry is reported, against the first record that
        // has the ID, and the fourth is not reached.
        f.records[2].id = 5;
        QTest::newRow("an ID used three times")
            << f.Build() << qint64(78 + 16 + 5) << QStringLiteral("record 3's unique ID 5 is also record 1's");
        QByteArray zero = f.Build();
        // Clears all three bytes of record 2's ID. Its entry comes before the repeat in record 3,
        // so the zero must be the problem told.
        zero[78 + 8 + 7] = 0;
        zero[78 + 8 + 6] = 0;
        zero[78 + 8 + 5] = 0;
        QTest::newRow("ID 0 before a repeated ID")
            << zero << qint64(78 + 8 + 5) << QStringLiteral("record 2 has the unique ID 0");
        QByteArray late = f.Build();
        // Record 2's offset is read before record 3's ID, so the bad offset is told although the
        // repeat is still there.
        PdbFixture::WriteU32(late, 78 + 8, 9000);
        QTest::newRow("offset past the end before a repeated ID")
            << late << qint64(78 + 8) << QStringLiteral("record 2's data offset 9000 lies past");
    }
    {
        QByteArray deleted = Base().Build();
        // 0x80 in the attributes marks record 1 as deleted. It still holds its ID, so record 2 may
        // not use it.
        deleted[78 + 4] = char(0x80);
        deleted[91 + 2] = 1;
        QTest::newRow("ID shared with a record marked deleted")
            << deleted << qint64(91) << QStringLiteral("record 2's unique ID 1 is also record 1's");
    }
}

void TestPdbDecoder::Broken() {
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, offset);
    QFETCH(QString, rule);

    PdbProblem problem;
    QVERIFY(!PdbDecoder::Decode(bytes, &problem));
    QCOMPARE(problem.offset, offset);
    QVERIFY2(problem.rule.contains(rule), qPrintable(problem.rule));
    // The problem argument is optional: without it the file must be refused just the same.
    QVERIFY(!PdbDecoder::Decode(bytes));
}

void TestPdbDecoder::Valid_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qsizetype>("records");

    QTest::newRow("two records") << Base().Build() << qsizetype(2);
    {
        PdbFixture f = Base();
        f.records.clear();
        QTest::newRow("fields and no records") << f.Build() << qsizetype(0);
    }
    {
        PdbFixture f = Base();
        // A marked record's data is not decoded against the fields, so garbage is accepted; the
        // record is left out of the count, which stays 2.
        f.AddRecord({}, 0x80).raw = QByteArray("\xFF\xFF garbage");
        QTest::newRow("deleted record whose data does not decode") << f.Build() << qsizetype(2);
    }
    // The earliest date allowed; the row for -657435 among the broken files is one day before it.
    QTest::newRow("date limits") << Numbers(-657434.0, 3.5f, -1e300) << qsizetype(1);
    // The upper limit lies between this value and 2958466, so the last day counts with its time of
    // day.
    QTest::newRow("last second of 9999") << Numbers(2958465.99999, -0.0f, 0) << qsizetype(1);
    {
        PdbFixture f = Base();
        // 65528 characters with the 2-byte length, the Long and the Boolean make exactly 65535,
        // the largest record allowed.
        f.records[0].values[0] = QString(65535 - 2 - 4 - 1, QLatin1Char('x'));
        QTest::newRow("record of exactly 65535 bytes") << f.Build() << qsizetype(2);
    }
}

void TestPdbDecoder::Valid() {
    QFETCH(QByteArray, bytes);
    QFETCH(qsizetype, records);

    PdbProblem problem;
    const auto table = PdbDecoder::Decode(bytes, &problem);
    QVERIFY2(table, qPrintable(problem.rule));
    QCOMPARE(qsizetype(table->records.size()), records);
    // -1 means that no problem was found, since 0 is a real offset.
    QCOMPARE(problem.offset, qint64(-1));
}

void TestPdbDecoder::HeaderValues() {
    PdbFixture f = Base();
    // The numbers and codes differ from one another, so two header fields read from each other's
    // place would show. The three dates are above 2147483647 and would turn negative if read as
    // signed.
    f.name = "Ledger";
    f.attributes = 0x0018;
    f.version = 3;
    f.creationDate = 3700000001u;
    f.modificationDate = 3800000002u;
    f.lastBackupDate = 3750000003u;
    f.modificationNumber = 41;
    f.type = "ABCD";
    f.creator = "WXYZ";
    f.uniqueIDSeed = 77;
    // U+FEFF at the start of a name is part of the name and must not be dropped as a byte order
    // mark when the UTF-8 is read.
    f.fields[2].name = QStringLiteral("\uFEFFOk");
    f.records[0].id = 12;
    // 0x4A does not contain the 0x80 bit, so this record stays among the normal ones with its
    // attributes kept whole.
    f.records[0].attributes = 0x4A;
    f.AddRecord({}, 0x80, 30).raw = QByteArray("kept as it is");

    // The built bytes are a temporary that ends with this statement, so the DataOf calls below
    // need the table to keep the data itself.
    const auto t = PdbDecoder::Decode(f.Build());
    QVERIFY(t);
    QCOMPARE(t->header.NameText(), QByteArray("Ledger"));
    // The header keeps all 32 bytes of the name, while NameText stops at the NUL; the full field
    // is needed to write the same file again.
    QCOMPARE(t->header.name.size(), 32);
    QCOMPARE(t->header.attributes, quint16(0x0018));
    QCOMPARE(t->header.version, quint16(3));
    QCOMPARE(t->header.creationDate, 3700000001u);
    QCOMPARE(t->header.modificationDate, 3800000002u);
    QCOMPARE(t->header.lastBackupDate, 3750000003u);
    QCOMPARE(t->header.modificationNumber, 41u);
    QCOMPARE(t->header.type, QByteArray("ABCD"));
    QCOMPARE(t->header.creator, QByteArray("WXYZ"));
    QCOMPARE(t->header.uniqueIdSeed, 77u);
    QCOMPARE(t->fields.size(), size_t(3));
    QCOMPARE(t->fields[1].name, QStringLiteral("N"));
    QCOMPARE(t->fields[2].name, QStringLiteral("\uFEFFOk"));
    QCOMPARE(t->fields[1].type, quint8(pdb::ftLong));
    QCOMPARE(t->records.size(), size_t(2));
    QCOMPARE(t->records[0].id, 12u);
    QCOMPARE(t->records[0].attributes, quint8(0x4A));
    QCOMPARE(QByteArray(t->DataOf(t->records[1]), t->records[1].length),
             PdbFixture::Encode(PdbFixture::String, QStringLiteral("cd")) + PdbFixture::Encode(PdbFixture::Long, -7) +
                 QByteArray(1, '\0'));
    // Marked records go to a list of their own, with their bytes unchanged.
    QCOMPARE(t->marked.size(), size_t(1));
    QCOMPARE(QByteArray(t->DataOf(t->marked[0]), t->marked[0].length), QByteArray("kept as it is"));
}

void TestPdbDecoder::EncodesBackToTheSameBytes_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("encoded");

    const QByteArray base = Base().Build();
    QTest::newRow("two records") << base << base;
    {
        PdbFixture f = Base();
        f.records.clear();
        QTest::newRow("no records") << f.Build() << f.Build();
        f.fields.clear();
        QTest::newRow("no fields") << f.Build() << f.Build();
    }
    {
        PdbFixture f = Base();
        f.AddRecord({}, 0x80, 9).raw = QByteArray("\xFF\xFF garbage");
        QTest::newRow("a record marked deleted, last") << f.Build() << f.Build();
        // The order becomes marked, second, first. The two swaps below turn the expected file into
        // second, first, marked: the normal records keep their file order and the marked one goes
        // last.
        std::swap(f.records[0], f.records[2]);
        PdbFixture normal = f;
        std::swap(normal.records[0], normal.records[2]);
        std::swap(normal.records[0], normal.records[1]);
        QTest::newRow("a record marked deleted, first: moved last") << f.Build() << normal.Build();
    }
    {
        PdbFixture f = Base();
        f.sortInfoID = 99;
        f.uniqueIDSeed = 1;
        PdbFixture normal = Base();
        // A seed of 1 is below the IDs in use, 1 and 2, so encoding raises it to 3, one above the
        // highest. The sortInfoID of 99 is not carried over.
        normal.uniqueIDSeed = 3;
        QTest::newRow("sortInfoID and a low seed: normalised") << f.Build() << normal.Build();
    }
    {
        QByteArray noGap = Base().Build();
        // Takes out the two bytes between the record list, which ends at 94, and the schema. The
        // schema's offset and both record offsets are then lowered by 2 to match, so the file
        // stays valid.
        noGap.remove(94, 2);
        PdbFixture::WriteU32(noGap, 52, 94);
        PdbFixture::WriteU32(noGap, 78, PdbFixture::RecordOffset(noGap, 0) - 2);
        PdbFixture::WriteU32(noGap, 86, PdbFixture::RecordOffset(noGap, 1) - 2);
        QTest::newRow("no gap before the schema: gap written") << noGap << base;
    }
}

void TestPdbDecoder::EncodesBackToTheSameBytes() {
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, encoded);
    const auto t = PdbDecoder::Decode(bytes);
    QVERIFY(t);
    // The table's own header is passed back in, so a difference comes from the encoding and not
    // from new header values.
    QCOMPARE(t->Encode(t->header), encoded);
}

QTEST_GUILESS_MAIN(TestPdbDecoder)
#include "test_PdbDecoder.moc"
