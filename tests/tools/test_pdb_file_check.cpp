// The checker behind "quillmark-pdb check" and "info": each broken rule is found at its
// byte offset, and the engine agrees (it refuses each broken file and opens each valid one).
#include "PdbFileReader.h"

#include "fixtures/PdbFixture.h"
#include "fixtures/TempDir.h"
#include "pdb/modDB.h"

#include <QTest>

#include <cmath>
#include <limits>

using pdbtool::PdbFileReader;

namespace {

// Name:String, N:Long, Ok:Boolean and two records. Layout: entries at 78 and 86, schema at
// 96 (descriptors from 104), record 1 at 117 (String 117, Long 121, Boolean 125), record 2 at 126.
PdbFixture Base() {
    // Byte offsets in Broken_data are worked out from these names and values. Renaming a field or
    // lengthening a text moves everything behind it: each descriptor takes two bytes plus its
    // name, so 104 + 6 + 3 + 4 = 117 is where record 1 starts.
    PdbFixture f;
    f.AddField(QStringLiteral("Name"), PdbFixture::String)
        .AddField(QStringLiteral("N"), PdbFixture::Long)
        .AddField(QStringLiteral("Ok"), PdbFixture::Boolean);
    f.AddRecord({QStringLiteral("ab"), 7, 1});
    f.AddRecord({QStringLiteral("cd"), -7, 0});
    return f;
}

// Works on its own copy, so the caller's base stays whole for the next case. It overwrites in
// place and never changes the length, so the other offsets still hold.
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

// Puts the bytes in a real file, since the engine opens by path. The database is closed whether or
// not it opened, so one case leaves nothing open for the next, and before dir goes out of scope.
bool EngineOpens(const QByteArray& xBytes) {
    TempDir dir;
    const QString path = dir.Path(QStringLiteral("case.pdb"));
    if (!TempDir::WriteAll(path, xBytes))
        return false;
    const bool opened = modDB::OpenDatabase(path) != modDB::False;
    modDB::CloseDatabase();
    return opened;
}

} // namespace

// Holds the checker and the engine to the same verdict on the same bytes. Base and Numbers build
// two small valid files; the data slots break one rule at a time, by patching bytes or changing
// the fixture before it is built, or stretch a file to the edge of what is allowed. Broken then
// wants the checker to fail at the exact offset with the right message and the engine to refuse
// the file, and Valid wants both to accept it. A rule changed on one side alone therefore fails
// here.
class TestPdbFileCheck : public QObject {
    Q_OBJECT

private slots:
    void Broken_data();
    void Broken();
    void Valid_data();
    void Valid();
};

void TestPdbFileCheck::Broken_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("offset");
    QTest::addColumn<QString>("rule");

    const QByteArray base = Base().Build();
    // A file that is cut short is reported at its own end, here byte 50, where the missing data
    // should begin.
    QTest::newRow("header cut short") << base.left(50) << qint64(50) << QStringLiteral("inside the 78-byte header");
    QTest::newRow("name without NUL") << QByteArray(32, 'A') + base.mid(32) << qint64(0) << QStringLiteral("no terminating NUL");
    QTest::newRow("resource database") << Patched(base, 32, 0x0009, 2) << qint64(32) << QStringLiteral("resource database");
    QTest::newRow("appInfoID 0") << Patched(base, 52, 0, 4) << qint64(52) << QStringLiteral("no schema block");
    // The two record entries fill bytes 78 to 93, so 90 falls inside the second one.
    QTest::newRow("appInfoID inside the record list") << Patched(base, 52, 90, 4) << qint64(52)
                                                      << QStringLiteral("inside the header or the record list");
    QTest::newRow("appInfoID past the end") << Patched(base, 52, 5000, 4) << qint64(52) << QStringLiteral("past the end");
    QTest::newRow("chained record list") << Patched(base, 72, 5, 4) << qint64(72) << QStringLiteral("chained");
    // The header still counts two entries, which need 94 bytes, but only 90 are left. The problem
    // is placed at the count at 76, not at the cut.
    QTest::newRow("record list past the end") << base.left(90) << qint64(76) << QStringLiteral("past the end of the file");
    QTest::newRow("first record before the schema") << Patched(base, 78, 95, 4) << qint64(78)
                                                    << QStringLiteral("before the schema block");
    // Record 1 starts at 117, so 116 for record 2 is one byte too low; it is still past the
    // schema's start at 96, so only the order is wrong.
    QTest::newRow("record offsets decrease") << Patched(base, 86, 116, 4) << qint64(86) << QStringLiteral("must not decrease");
    QTest::newRow("record offset past the end") << Patched(base, 86, 500, 4) << qint64(86) << QStringLiteral("past the end");
    // Record 2's entry starts at 86 and its three-byte unique ID at 91. The patch changes the
    // lowest byte, at 93, while the problem is reported at the ID's first byte.
    QTest::newRow("unique ID 0") << Patched(base, 93, 0, 1) << qint64(91) << QStringLiteral("unique ID 0");
    QTest::newRow("unique ID used twice") << Patched(base, 93, 1, 1) << qint64(91) << QStringLiteral("also record 1's");
    QTest::newRow("schema magic") << Patched(base, 96, 'X', 1) << qint64(96) << QStringLiteral("QMTB");
    QTest::newRow("schema version 2") << Patched(base, 100, 2, 2) << qint64(100) << QStringLiteral("version 2");
    QTest::newRow("type code 9") << Patched(base, 104, 9, 1) << qint64(104) << QStringLiteral("type code 9");
    QTest::newRow("type code 0") << Patched(base, 104, 0, 1) << qint64(104) << QStringLiteral("type code 0");
    {
        PdbFixture f = Base();
        f.fields[1].name = QStringLiteral("a,b");
        // Field 2's descriptor starts at 104 + 2 + 4; its name one byte on holds the comma.
        QTest::newRow("comma in a field name") << f.Build() << qint64(113) << QStringLiteral("holds a comma");
        f.fields[1].name = QStringLiteral("a\tb");
        QTest::newRow("tab in a field name") << f.Build() << qint64(113) << QStringLiteral("control character");
        // The same fixture is renamed again for each case, which replaces the fault before it. A
        // duplicate is reported at the name's first byte, 112, and an empty name at its length
        // byte, 111.
        f.fields[1].name = QStringLiteral("Name");
        QTest::newRow("two fields of one name") << f.Build() << qint64(112) << QStringLiteral("also field 1's");
        f.fields[1].name = QString();
        QTest::newRow("empty field name") << f.Build() << qint64(111) << QStringLiteral("empty name");
    }
    {
        // One byte is slipped in between the schema and record 1. Both entries must move up by
        // one, or the extra byte would be read as the start of record 1 and another rule would
        // break.
        QByteArray longer = base;
        longer.insert(117, '\0');
        PdbFixture::WriteU32(longer, 78, 118);
        PdbFixture::WriteU32(longer, 86, 127);
        QTest::newRow("bytes after the last descriptor") << longer << qint64(117) << QStringLiteral("1 bytes follow");
    }
    {
        PdbFixture f = Base();
        // \\xC3 opens a two-byte character, but \\x28 cannot continue it. The String begins with a
        // two-byte length at 117, so its text, and the fault, start at 119.
        f.records[0].values[0] = QByteArray("\xC3\x28");
        QTest::newRow("text not UTF-8") << f.Build() << qint64(119) << QStringLiteral("not valid UTF-8");
        // The first character, at 119, is fine; the offset points to the control character itself,
        // at 120.
        f.records[0].values[0] = QByteArray("a\x01");
        QTest::newRow("control character in a text") << f.Build() << qint64(120) << QStringLiteral("control character (0x01)");
        // The text alone would fit, but with its length, the Long and the Boolean the record comes
        // to 2 + 65535 + 4 + 1 = 65542 bytes. The fault belongs to the whole record, so the offset
        // is its start.
        f.records[0].values[0] = QString(65535, QLatin1Char('x'));
        QTest::newRow("record over 65535 bytes") << f.Build() << qint64(117) << QStringLiteral("more than 65535");
        f.records[0].values[0] = QStringLiteral("ab");
        // The String takes four bytes, then the Long at 121 finds two of the four it needs.
        f.records[0].raw = PdbFixture::Encode(PdbFixture::String, QStringLiteral("ab")) + QByteArray(2, '\0');
        QTest::newRow("record ends inside a value") << f.Build() << qint64(121) << QStringLiteral("2 bytes short");
        // Six zero bytes serve the Long (four) and the Boolean (one), which leaves one over at
        // 126.
        f.records[0].raw = PdbFixture::Encode(PdbFixture::String, QStringLiteral("ab")) + QByteArray(6, '\0');
        QTest::newRow("bytes after the last value") << f.Build() << qint64(126) << QStringLiteral("1 bytes after");
    }
    QTest::newRow("boolean byte 2") << Patched(base, 125, 2, 1) << qint64(125) << QStringLiteral("not 0 or 1");
    // Numbers(): record at 78 + 8 + 2 + 8 + 3 * 3 = 105 (Date 105, Single 113, Double 117).
    QTest::newRow("date before the year 100") << Numbers(-657435.0, 0, 0) << qint64(105) << QStringLiteral("outside");
    QTest::newRow("date after 9999") << Numbers(2958466.0, 0, 0) << qint64(105) << QStringLiteral("outside");
    // NaN compares false with both limits, so a plain test for below or above the range would let
    // it through.
    QTest::newRow("date NaN") << Numbers(std::nan(""), 0, 0) << qint64(105) << QStringLiteral("outside");
    QTest::newRow("Single infinite") << Numbers(0, std::numeric_limits<float>::infinity(), 0) << qint64(113)
                                     << QStringLiteral("Single value is not finite");
    QTest::newRow("Double NaN") << Numbers(0, 0, std::nan("")) << qint64(117) << QStringLiteral("Double value is not finite");
}

void TestPdbFileCheck::Broken() {
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, offset);
    QFETCH(QString, rule);

    PdbFileReader reader;
    // A wrong offset is reported before a wrong message, which is matched by a part of its text
    // only.
    QVERIFY(!reader.Read(bytes));
    QCOMPARE(reader.ProblemOffset(), offset);
    QVERIFY2(reader.Problem().contains(rule), qPrintable(reader.Problem()));
    QVERIFY2(!EngineOpens(bytes), "the engine opens a file the checker calls broken");
}

void TestPdbFileCheck::Valid_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qsizetype>("records");

    QTest::newRow("two records") << Base().Build() << qsizetype(2);
    {
        // With no record to follow it, the schema block can end only at the end of the file.
        PdbFixture f = Base();
        f.records.clear();
        QTest::newRow("fields and no records") << f.Build() << qsizetype(0);
    }
    {
        PdbFixture f = Base();
        // The file holds three records and two are counted. Read as a String, the first two bytes
        // would claim 65535 bytes of text, so the case passes only if a deleted record's data is
        // not decoded.
        f.AddRecord({}, 0x80).raw = QByteArray("\xFF\xFF garbage");
        QTest::newRow("deleted record whose data does not decode") << f.Build() << qsizetype(2);
    }
    QTest::newRow("date limits") << Numbers(-657434.0, 3.5f, -1e300) << qsizetype(1);
    // The fraction 0.99999 of a day is 23:59:59, so the upper limit must let in the whole of the
    // last day, not just its midnight.
    QTest::newRow("last second of 9999") << Numbers(2958465.99999, -0.0f, 0) << qsizetype(1);
    {
        PdbFixture f = Base();
        // 65528 one-byte characters and seven bytes for the length, the Long and the Boolean make
        // exactly 65535, the largest record allowed.
        f.records[0].values[0] = QString(65535 - 2 - 4 - 1, QLatin1Char('x'));
        QTest::newRow("record of exactly 65535 bytes") << f.Build() << qsizetype(2);
    }
}

void TestPdbFileCheck::Valid() {
    QFETCH(QByteArray, bytes);
    QFETCH(qsizetype, records);

    PdbFileReader reader;
    // On failure the checker's own message is shown, which tells the rule it wrongly applied.
    QVERIFY2(reader.Read(bytes), qPrintable(reader.Problem()));
    QCOMPARE(reader.RecordCount(), records);
    QVERIFY(EngineOpens(bytes));
}

QTEST_GUILESS_MAIN(TestPdbFileCheck)
#include "test_pdb_file_check.moc"
