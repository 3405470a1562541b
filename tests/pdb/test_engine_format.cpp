// Engine tests against the file format: encodings at their limits, the checks of reading,
// records marked deleted, and what a write keeps and normalises.
#include "EngineTestSupport.h"
#include "fixtures/TempDir.h"

#include <QtTest>

#include <cmath>
#include <functional>
#include <limits>

using namespace pdb;
using namespace enginetest;

using Mutation = std::function<QByteArray(QByteArray)>;
// Qt Test keeps the cells of a data row by meta type, so a column of functions needs this
// declaration before addColumn and QFETCH name the type. A Mutation gets the bytes by value and
// may change its copy freely.
Q_DECLARE_METATYPE(Mutation)

class TestEngineFormat : public QObject {
    Q_OBJECT

private slots:
    void encodingAtLimits_data();
    void encodingAtLimits();
    void malformedFileGivesNoHandle_data();
    void malformedFileGivesNoHandle();
    void validVariantsOpen_data();
    void validVariantsOpen();
    void deletedRecordsAreSkippedAndKept();
    void writtenFileWrittenBackIsIdentical();
    void foreignFileIsNormalisedOnWrite();
    void committedSamplesOpen_data();
    void committedSamplesOpen();

private:
    // Shared by the tests. Each uses file names of its own, and the rows of one test run one after
    // another, so a row simply overwrites the file of the row before.
    TempDir tmp;
};

// The bytes column is the whole record, which has a single field. Numbers are big-endian, and text
// comes after a two-byte length.
void TestEngineFormat::encodingAtLimits_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("String empty") << int(PdbFixture::String) << QVariant(QString()) << QByteArray::fromHex("0000");
    // The length counts UTF-8 bytes, not characters: h is 68 and the accented e is c3 a9, so two
    // characters give a length of 3.
    QTest::newRow("String accented") << int(PdbFixture::String) << QVariant(QStringLiteral("h\u00e9"))
                                     << QByteArray::fromHex("000368c3a9");
    // One character outside the basic plane: two UTF-16 units in the QString, but one sequence of
    // four bytes in the file. Encoding the units one by one would give two surrogates, which
    // reading refuses.
    QTest::newRow("String astral") << int(PdbFixture::String) << QVariant(QString::fromUtf8("\xF0\x9F\x98\x80"))
                                   << QByteArray::fromHex("0004f09f9880");
    // A leading U+FEFF is part of the text here and must not be dropped as a byte order mark. It
    // takes three bytes, so with abc the length is 6.
    QTest::newRow("String starting with U+FEFF")
        << int(PdbFixture::String) << QVariant(QStringLiteral("\uFEFFabc")) << QByteArray::fromHex("0006efbbbf616263");
    QTest::newRow("String of U+FEFF twice") << int(PdbFixture::String) << QVariant(QStringLiteral("\uFEFF\uFEFF"))
                                            << QByteArray::fromHex("0006efbbbfefbbbf");
    QTest::newRow("Date lowest") << int(PdbFixture::Date) << QVariant(-657434.0)
                                 << QByteArray::fromHex("c124103400000000");
    // The time is 0.00001 of a day, about 0.86 seconds, before the end of the last day allowed.
    // The whole number 2958466 is already refused on reading.
    QTest::newRow("Date highest") << int(PdbFixture::Date) << QVariant(2958465.99999)
                                  << QByteArray::fromHex("41469240ffffac1d");
    QTest::newRow("Date zero") << int(PdbFixture::Date) << QVariant(0.0) << QByteArray::fromHex("0000000000000000");
    QTest::newRow("Byte 0") << int(PdbFixture::Byte) << QVariant(0) << QByteArray::fromHex("00");
    QTest::newRow("Byte 255") << int(PdbFixture::Byte) << QVariant(255) << QByteArray::fromHex("ff");
    QTest::newRow("Boolean false") << int(PdbFixture::Boolean) << QVariant(0) << QByteArray::fromHex("00");
    // True is -1 as a value but the byte 01 in the file. Reading refuses a byte other than 0 and
    // 1.
    QTest::newRow("Boolean true") << int(PdbFixture::Boolean) << QVariant(-1) << QByteArray::fromHex("01");
    QTest::newRow("Int lowest") << int(PdbFixture::Int) << QVariant(-32768) << QByteArray::fromHex("8000");
    QTest::newRow("Int highest") << int(PdbFixture::Int) << QVariant(32767) << QByteArray::fromHex("7fff");
    QTest::newRow("Int minus one") << int(PdbFixture::Int) << QVariant(-1) << QByteArray::fromHex("ffff");
    QTest::newRow("Long lowest") << int(PdbFixture::Long) << QVariant(qint64(-2147483648LL))
                                 << QByteArray::fromHex("80000000");
    QTest::newRow("Long highest") << int(PdbFixture::Long) << QVariant(qint64(2147483647))
                                  << QByteArray::fromHex("7fffffff");
    QTest::newRow("Single largest") << int(PdbFixture::Single) << QVariant(std::numeric_limits<float>::max())
                                    << QByteArray::fromHex("7f7fffff");
    QTest::newRow("Single smallest subnormal")
        << int(PdbFixture::Single) << QVariant(std::numeric_limits<float>::denorm_min())
        << QByteArray::fromHex("00000001");
    QTest::newRow("Double largest") << int(PdbFixture::Double) << QVariant(std::numeric_limits<double>::max())
                                    << QByteArray::fromHex("7fefffffffffffff");
    QTest::newRow("Double negative subnormal")
        << int(PdbFixture::Double) << QVariant(-std::numeric_limits<double>::denorm_min())
        << QByteArray::fromHex("8000000000000001");
}

// The engine writes each value as the format encodes it, and reads back what the
// independent fixture encoder wrote.
void TestEngineFormat::encodingAtLimits() {
    QFETCH(int, type);
    QFETCH(QVariant, value);
    QFETCH(QByteArray, bytes);
    const QString path = tmp.Path(QStringLiteral("enc.pdb"));
    // The table starts with the field and no record, so the one the engine adds is record 0.
    PdbFixture f;
    f.AddField(QStringLiteral("V"), quint8(type));
    QVERIFY(f.Save(path));

    PdbLibrary lib;
    qint32 h = Open(lib, path);
    QVERIFY(h > 0);
    QCOMPARE(lib.DbAddRecord(h), qint32(dbOK));
    QCOMPARE(lib.DbSetField(h, 0, ToVariant(quint8(type), value)), qint32(dbOK));
    QCOMPARE(lib.DbUpdateRecord(h), qint32(dbOK));
    QCOMPARE(lib.DbClose(h), qint32(dbOK));
    const QByteArray written = TempDir::ReadAll(path);
    // The record is the last thing in the file, so taking all bytes from its offset also catches
    // extra bytes written after it. Hex makes a failure readable.
    QCOMPARE(written.mid(PdbFixture::RecordOffset(written, 0)).toHex(), bytes.toHex());

    // The other direction: the fixture writes the same value over the file and the engine reads
    // it. The value read is encoded again before comparing, so the check is on exact bits and does
    // not depend on how a QVariant compares numbers.
    f.AddRecord({value});
    QVERIFY(f.Save(path));
    h = Open(lib, path);
    QVERIFY(h > 0);
    const QVariant read = Get(lib, h, 0, quint8(type));
    QCOMPARE(PdbFixture::Encode(quint8(type), read).toHex(), bytes.toHex());
    lib.DbClose(h);
}

namespace {

// The good file every malformed one starts from: every type, three records.
QByteArray Good() {
    return AllTypes().Build();
}

// Offset of the first record's Name value and of the value of field xField in record 0.
int FieldAt(const QByteArray& b, int xField) {
    // The sizes are indexed by type code, with 0 for String, whose size comes from its length
    // bytes. The types are those of the AllTypes fields in order, so this works for that schema
    // alone. With a Name of three bytes, field 3 starts 2 + 3 + 8 + 1 = 14 bytes into the record.
    // For field 0 the result points at the length, not at the text.
    static const int sizes[] = {0, 0, 8, 1, 1, 2, 4, 4, 8};
    static const quint8 types[] = {1, 2, 3, 4, 5, 6, 7, 8};
    int at = int(PdbFixture::RecordOffset(b, 0));
    for (int i = 0; i < xField; ++i)
        at += types[i] == 1 ? 2 + PdbFixture::ReadU16(b, at) : sizes[types[i]];
    return at;
}

// Puts raw bytes in the Name of the second record, which a QString could not carry when they are
// not valid UTF-8. The file is built anew instead of patched, so the length and the offsets after
// it fit the new text and the text alone is at fault.
QByteArray SetNameBytes(QByteArray xRaw) {
    PdbFixture f = AllTypes();
    f.records[1].values[0] = xRaw;
    return f.Build();
}

// Overwrites eight bytes in place, so xField must be a Date or a Double, here 1 or 7. Nothing
// moves, and the offsets stay right.
QByteArray SetDouble(QByteArray b, int xField, double x) {
    qToBigEndian(x, b.data() + FieldAt(b, xField));
    return b;
}

QByteArray WithFieldName(const QByteArray& xName, quint8 xType = PdbFixture::String) {
    // The table gets no records, so the schema is the last block of the file and changing its end
    // leaves no record offset to correct.
    PdbFixture f;
    f.AddField(QStringLiteral("A"), PdbFixture::Int);
    f.fields.push_back({QString(), xType});
    QByteArray b = f.Build();
    // Replace the second descriptor's name with raw bytes.
    const int at = int(PdbFixture::SchemaOffset(b)) + 8 + 3;
    b.truncate(at);
    b.append(char(xName.size()));
    b.append(xName);
    return b;
}

} // namespace

// Most rows break one rule in the good file. Those that ignore their argument build a file of
// their own, where patching bytes would also upset lengths or offsets. Where a limit is tested,
// validVariantsOpen has the matching row just inside it.
void TestEngineFormat::malformedFileGivesNoHandle_data() {
    QTest::addColumn<Mutation>("mutate");
    // The parameter type turns the lambda into a Mutation, the exact type the column was declared
    // with.
    auto row = [](const char* name, Mutation m) { QTest::newRow(name) << m; };
    using B = QByteArray;
    // Captured by value in the rows below, since they run after this function has returned. The
    // offset still holds then because Good() builds the same layout again.
    const int schema = int(PdbFixture::SchemaOffset(Good()));

    row("empty file", [](B) { return B(); });
    row("text file", [](B) { return B("Name,Qty\nAna,3\n"); });
    row("header cut short", [](B b) { return b.left(77); });
    // The header takes 78 bytes and an entry of the record list 8, so the file ends after the
    // second of the three entries its header announces.
    row("record list cut short", [](B b) { return b.left(78 + 8 * 2); });
    row("last record cut short", [](B b) {
        b.chop(1);
        return b;
    });
    // The last record runs to the end of the file, so the added byte belongs to it. A record must
    // be used up exactly by its fields.
    row("last record with a byte more", [](B b) { return b + '\0'; });
    row("name without NUL", [](B b) {
        b.replace(0, 32, B(32, 'A'));
        return b;
    });
    // The attributes are a big-endian word at byte 32, so its lowest bit, which marks a resource
    // database, is in byte 33.
    row("resource database", [](B b) {
        b[33] = char(b[33] | 1);
        return b;
    });
    row("nextRecordListID nonzero", [](B b) {
        PdbFixture::WriteU32(b, 72, 200);
        return b;
    });
    row("numRecords past the file", [](B b) {
        PdbFixture::WriteU16(b, 76, 60000);
        return b;
    });
    row("appInfoID zero", [](B b) {
        PdbFixture::WriteU32(b, 52, 0);
        return b;
    });
    row("appInfoID inside the record list", [](B b) {
        PdbFixture::WriteU32(b, 52, 78 + 8);
        return b;
    });
    row("appInfoID past the end", [](B b) {
        PdbFixture::WriteU32(b, 52, quint32(b.size() + 1));
        return b;
    });
    row("first record overlaps the schema", [](B b) {
        PdbFixture::WriteU32(b, PdbFixture::EntryOffset(0), PdbFixture::RecordOffset(b, 0) - 1);
        return b;
    });
    // Two bytes before the schema is the gap that follows the record list: past the list, yet not
    // a place for a record.
    row("record before the schema block", [schema](B b) {
        PdbFixture::WriteU32(b, PdbFixture::EntryOffset(0), quint32(schema - 2));
        return b;
    });
    row("offsets out of order", [](B b) {
        const quint32 o1 = PdbFixture::RecordOffset(b, 1), o2 = PdbFixture::RecordOffset(b, 2);
        PdbFixture::WriteU32(b, PdbFixture::EntryOffset(1), o2);
        PdbFixture::WriteU32(b, PdbFixture::EntryOffset(2), o1);
        return b;
    });
    row("offset past the end", [](B b) {
        PdbFixture::WriteU32(b, PdbFixture::EntryOffset(2), quint32(b.size() + 1));
        return b;
    });
    // Moving the start of record 1 back by three bytes also ends record 0 three bytes early, as a
    // record ends where the next one starts.
    row("records overlap", [](B b) {
        PdbFixture::WriteU32(b, PdbFixture::EntryOffset(1), PdbFixture::RecordOffset(b, 1) - 3);
        return b;
    });
    // The four bytes at offset 4 of an entry are the attributes and a three-byte ID, so this
    // clears both.
    row("zero ID", [](B b) {
        PdbFixture::WriteU32(b, PdbFixture::EntryOffset(1) + 4, 0);
        return b;
    });
    // Byte 7 of an entry is the lowest byte of its ID. The IDs of the good file are small, so
    // copying that byte makes them equal.
    row("duplicate IDs", [](B b) {
        b[PdbFixture::EntryOffset(2) + 7] = b[PdbFixture::EntryOffset(0) + 7];
        return b;
    });
    // A deleted record is left out of the table but still takes part in the check for repeated
    // IDs.
    row("ID shared with a deleted record", [](B) {
        PdbFixture f = AllTypes();
        f.records[2].attributes = 0x80;
        f.records[2].id = 1;
        f.records[0].id = 1;
        return f.Build();
    });
    row("text not UTF-8", [](B) { return SetNameBytes(B("Ana \xff")); });
    // These two bytes would decode to a slash, which has a shorter form of one byte. UTF-8 allows
    // just the shortest form.
    row("text with overlong UTF-8", [](B) { return SetNameBytes(B("\xc0\xaf")); });
    // The three bytes would decode to U+D800, half of a surrogate pair, which is not a character
    // by itself.
    row("text with an encoded surrogate", [](B) { return SetNameBytes(B("\xed\xa0\x80")); });
    row("text with a cut multibyte character", [](B) { return SetNameBytes(B("Zo\xc3")); });
    // Would decode to U+110000, one past the last code point.
    row("text past U+10FFFF", [](B) { return SetNameBytes(B("\xf4\x90\x80\x80")); });
    row("text with a tab", [](B) { return SetNameBytes(B("Ana\tLee")); });
    // The size is given because the text would otherwise end at its first NUL and be valid.
    row("text with NUL", [](B) { return SetNameBytes(B("Ana\0Lee", 7)); });
    row("text with DEL", [](B) { return SetNameBytes(B("Ana\x7f")); });
    // Long text is checked eight bytes at a time: a fault in the middle of a long run.
    row("long text with a tab", [](B) { return SetNameBytes(B("Anastasia Lee\tSouza")); });
    // The fault is at index 13 of 19 bytes, inside the second group of eight, so a check that
    // looked at the first group or the remainder alone would miss it.
    row("long text with DEL", [](B) { return SetNameBytes(B("Anastasia Lee\x7fSouza")); });
    row("long text with NUL", [](B) { return SetNameBytes(B("Anastasia Lee\0Souza", 19)); });
    row("long text with a unit separator", [](B) { return SetNameBytes(B("Anastasia\x1f Lee Souza")); });
    row("long text with a stray continuation byte", [](B) { return SetNameBytes(B("Anastasia Lee\x80Souza")); });
    row("text length past the record", [](B b) {
        PdbFixture::WriteU16(b, FieldAt(b, 0), 5000);
        return b;
    });
    row("Date NaN", [](B b) { return SetDouble(b, 1, std::nan("")); });
    row("Date infinite", [](B b) { return SetDouble(b, 1, std::numeric_limits<double>::infinity()); });
    // Half a day below the lowest date of encodingAtLimits. The limit is on the number itself, so
    // a fraction below it is enough.
    row("Date before year 100", [](B b) { return SetDouble(b, 1, -657434.5); });
    row("Date after year 9999", [](B b) { return SetDouble(b, 1, 2958466.0); });
    row("Boolean 2", [](B b) {
        b[FieldAt(b, 3)] = 2;
        return b;
    });
    row("Single NaN", [](B b) {
        qToBigEndian(std::numeric_limits<float>::quiet_NaN(), b.data() + FieldAt(b, 6));
        return b;
    });
    row("Single infinite", [](B b) {
        qToBigEndian(std::numeric_limits<float>::infinity(), b.data() + FieldAt(b, 6));
        return b;
    });
    row("Double NaN", [](B b) { return SetDouble(b, 7, std::nan("")); });
    row("Double infinite", [](B b) { return SetDouble(b, 7, -std::numeric_limits<double>::infinity()); });
    // Two zero bytes are a complete empty Name, after which nothing is left for the other seven
    // fields.
    row("record shorter than its fields", [](B) {
        PdbFixture f = AllTypes();
        f.records[1].raw = B("\0\0", 2);
        return f.Build();
    });
    // Two length fields and the texts: 2 + 40000 + 2 + 25532 = 65536, one byte over the limit.
    row("record of 65,536 bytes", [](B) {
        PdbFixture f;
        f.AddField(QStringLiteral("A"), PdbFixture::String).AddField(QStringLiteral("B"), PdbFixture::String);
        f.AddRecord({QString(40000, QLatin1Char('a')), QString(25532, QLatin1Char('b'))});
        return f.Build();
    });
    row("unknown type code 9", [](B) {
        PdbFixture f = AllTypes();
        f.fields[4].type = 9;
        return f.Build();
    });
    row("type code 0", [](B) {
        PdbFixture f = AllTypes();
        f.fields[0].type = 0;
        return f.Build();
    });
    row("schema magic wrong", [schema](B b) {
        b[schema] = 'X';
        return b;
    });
    row("schema version 2", [schema](B b) {
        PdbFixture::WriteU16(b, schema + 4, 2);
        return b;
    });
    // The block holds eight descriptors, so reading a ninth would run past its end.
    row("schema field count past the block", [schema](B b) {
        PdbFixture::WriteU16(b, schema + 6, 9);
        return b;
    });
    row("schema field count 256", [](B) {
        PdbFixture f;
        for (int i = 0; i < 256; ++i)
            f.AddField(QStringLiteral("F%1").arg(i), PdbFixture::Byte);
        return f.Build();
    });
    // With no records the file ends with the schema, so the two bytes cut off come from the name
    // Alpha's descriptor.
    row("schema cut inside a descriptor", [](B) {
        PdbFixture f;
        f.AddField(QStringLiteral("Alpha"), PdbFixture::Byte);
        QByteArray b = f.Build();
        b.chop(2);
        return b;
    });
    row("bytes after the last descriptor", [](B) {
        PdbFixture f;
        f.AddField(QStringLiteral("Alpha"), PdbFixture::Byte);
        return f.Build() + "x";
    });
    row("field name empty", [](B) { return WithFieldName(B()); });
    row("field name with a comma", [](B) { return WithFieldName(B("a,b")); });
    row("field name with a newline", [](B) { return WithFieldName(B("a\nb")); });
    row("field name not UTF-8", [](B) { return WithFieldName(B("caf\xe9")); });
    row("field names repeated", [](B) { return WithFieldName(B("A")); });
}

void TestEngineFormat::malformedFileGivesNoHandle() {
    QFETCH(Mutation, mutate);
    const QString path = tmp.Path(QStringLiteral("bad.pdb"));
    const QByteArray bad = mutate(Good());
    // Guards the rows themselves: a mutation that changed nothing would test the good file.
    QVERIFY(bad != Good());
    QVERIFY(TempDir::WriteAll(path, bad));
    PdbLibrary lib;
    // A refused file is reported by a handle of 0 while the call still returns dbOK. Starting at
    // -1 shows that DbOpen set the 0 itself. The file must also keep its bytes.
    qint32 h = -1;
    QCOMPARE(lib.DbOpen(1, path, 0, 0, 0, 0, 3, h), qint32(dbOK));
    QCOMPARE(h, 0);
    QCOMPARE(TempDir::ReadAll(path), bad);
}

// Files that bend the layout in ways the format allows still open, so the rows above fail
// for the rule they break and not for something else.
void TestEngineFormat::validVariantsOpen_data() {
    // The records column counts the live records, so a row with one of three marked deleted
    // expects 2.
    QTest::addColumn<Mutation>("mutate");
    QTest::addColumn<int>("records");
    using B = QByteArray;
    QTest::newRow("the good file") << Mutation([](B b) { return b; }) << 3;
    QTest::newRow("deleted record that does not decode") << Mutation([](B) {
        PdbFixture f = AllTypes();
        f.records[1].attributes = 0x80;
        f.records[1].raw = B("\xff\xff\xff");
        return f.Build();
    }) << 2;
    // The fixture leaves two bytes between the record list and the schema. Without them the schema
    // starts right at 78 + 24 = 102, and each record offset drops by two to follow its data.
    QTest::newRow("no gap before the schema") << Mutation([](B) {
        PdbFixture f = AllTypes();
        QByteArray b = f.Build();
        const int gap = 78 + 8 * 3;
        b.remove(gap, 2);
        PdbFixture::WriteU32(b, 52, quint32(gap));
        for (int i = 0; i < 3; ++i)
            PdbFixture::WriteU32(b, PdbFixture::EntryOffset(i), PdbFixture::RecordOffset(b, i) - 2);
        return b;
    }) << 3;
    // Space and tilde are the first and last printable ASCII characters, next to the refused
    // control characters and DEL. U+0080 and U+009F are accepted although they are control
    // characters too, as is U+FFFD, so a fast check on groups of bytes must not refuse them.
    QTest::newRow("long text of the edge characters") << Mutation([](B) {
        return SetNameBytes(B(" ~ !~}  ~~ \x21\x7e\x20 ~ ~ ~ ~ ~ ~\xc2\x80\xc2\x9f \xef\xbf\xbd"));
    }) << 3;
    QTest::newRow("resource bit clear, other attributes set") << Mutation([](B b) {
        PdbFixture::WriteU16(b, 32, 0xFFFE);
        return b;
    }) << 3;
    // Records without fields have no bytes, so both start at the end of the file. Equal offsets
    // are therefore in order, and an offset equal to the file size is not past the end.
    QTest::newRow("empty records of a table without fields") << Mutation([](B) {
        PdbFixture f;
        f.AddRecord({});
        f.AddRecord({});
        return f.Build();
    }) << 2;
    QTest::newRow("255 fields") << Mutation([](B) {
        PdbFixture f;
        for (int i = 0; i < 255; ++i)
            f.AddField(QStringLiteral("F%1").arg(i), PdbFixture::Long);
        f.AddRecord({});
        return f.Build();
    }) << 1;
    // 2 + 40000 + 2 + 25531 = 65535, one byte less than the refused record.
    QTest::newRow("record of exactly 65,535 bytes") << Mutation([](B) {
        PdbFixture f;
        f.AddField(QStringLiteral("A"), PdbFixture::String).AddField(QStringLiteral("B"), PdbFixture::String);
        f.AddRecord({QString(40000, QLatin1Char('a')), QString(25531, QLatin1Char('b'))});
        return f.Build();
    }) << 1;
    QTest::newRow("sortInfoID and seed anything") << Mutation([](B b) {
        PdbFixture::WriteU32(b, 56, 12345);
        PdbFixture::WriteU32(b, 68, 0);
        return b;
    }) << 3;
}

void TestEngineFormat::validVariantsOpen() {
    QFETCH(Mutation, mutate);
    QFETCH(int, records);
    const QString path = tmp.Path(QStringLiteral("ok.pdb"));
    QVERIFY(TempDir::WriteAll(path, mutate(Good())));
    PdbLibrary lib;
    const qint32 h = Open(lib, path);
    QVERIFY(h > 0);
    qint32 count = -1;
    QCOMPARE(lib.DbRecordCount(h, count), qint32(dbOK));
    QCOMPARE(count, records);
    // The stored count and a walk over the records must agree, and the walk shows that the records
    // can be reached.
    QCOMPARE(ReadAll(lib, h).size(), records);
    lib.DbClose(h);
}

void TestEngineFormat::deletedRecordsAreSkippedAndKept() {
    const QString path = tmp.Path(QStringLiteral("deleted.pdb"));
    PdbFixture f = AllTypes();
    // The low bits beside the deleted mark are there to show that a write keeps the attributes of
    // such a record as they are. Its bytes do not decode, and must not need to.
    f.records[0].attributes = 0x80 | 0x05;
    f.records[0].raw = QByteArray("not a record");
    f.AddRecord({QStringLiteral("Dee"), 1.0, 1, 0, 1, 1, 1.0f, 1.0}, 0x80);
    QVERIFY(f.Save(path));
    const QByteArray before = TempDir::ReadAll(path);

    PdbLibrary lib;
    qint32 h = Open(lib, path);
    QVERIFY(h > 0);
    qint32 count = 0;
    lib.DbRecordCount(h, count);
    QCOMPARE(count, 2);
    QCOMPARE(Ids(lib, h), (QList<qint32>{2, 3}));
    qint32 position = 0;
    // ID 1 belongs to a deleted record, so going to it must find nothing and leave a position
    // status other than 0.
    lib.DbGoToRecord(h, 1);
    lib.DbPositionStatus(h, position);
    QVERIFY(position != 0);
    // A change forces a write, which must carry the deleted records over unchanged, after the live ones.
    lib.DbMoveFirst(h);
    qint16 deleted = 0;
    QCOMPARE(lib.DbDeleteRecord(h, dbDeleteRemove, deleted), qint32(dbOK));
    QCOMPARE(lib.DbClose(h), qint32(dbOK));

    const QByteArray after = TempDir::ReadAll(path);
    QCOMPARE(PdbFixture::ReadU16(after, 76), quint16(3));
    // Attributes and ID are read as one number, so a dirty bit set on a record that was not edited
    // would show up here.
    auto entry = [&](const QByteArray& b, int i) { return PdbFixture::ReadU32(b, PdbFixture::EntryOffset(i) + 4); };
    // A record has no stored length: it ends at the next record's offset or, for the last one, at
    // the end of the file.
    auto data = [](const QByteArray& b, int i) {
        const quint32 end = i + 1 < PdbFixture::ReadU16(b, 76) ? PdbFixture::RecordOffset(b, i + 1) : quint32(b.size());
        return b.mid(PdbFixture::RecordOffset(b, i), end - PdbFixture::RecordOffset(b, i));
    };
    // The order before was 1 deleted, 2, 3, 4 deleted. With 2 removed the file holds 3, then 1 and
    // 4 in their old order, so the new entries 0, 1 and 2 match the old 2, 0 and 3.
    QCOMPARE(entry(after, 0), entry(before, 2));
    QCOMPARE(data(after, 0), data(before, 2));
    QCOMPARE(entry(after, 1), entry(before, 0));
    QCOMPARE(data(after, 1), QByteArray("not a record"));
    QCOMPARE(entry(after, 2), entry(before, 3));
    QCOMPARE(data(after, 2), data(before, 3));

    h = Open(lib, path);
    QCOMPARE(Ids(lib, h), QList<qint32>{3});
    lib.DbClose(h);
}

// Bytes 40-43 and 48-51 (modificationDate and modificationNumber) are the only ones a
// write of an unchanged table may change; the number grows by one.
void TestEngineFormat::writtenFileWrittenBackIsIdentical() {
    const QString path = tmp.Path(QStringLiteral("roundtrip.pdb"));
    PdbFixture f = AllTypes();
    f.records[1].attributes = 0x80;
    QVERIFY(f.Save(path));
    PdbLibrary lib;
    // First write by the engine: every record edited, so all carry the dirty bit.
    qint32 h = Open(lib, path);
    // The end is tested before the edit, so a table without live records would pass through
    // unharmed. This first write also moves the deleted record behind the live ones, which leaves
    // the second write nothing to reorder.
    for (lib.DbMoveFirst(h);; lib.DbMoveNext(h)) {
        qint16 atEnd = 0;
        lib.DbAtEnd(h, atEnd);
        if (atEnd)
            break;
        QCOMPARE(lib.DbEditRecord(h), qint32(dbOK));
        QCOMPARE(lib.DbUpdateRecord(h), qint32(dbOK));
    }
    QCOMPARE(lib.DbClose(h), qint32(dbOK));
    const QByteArray first = TempDir::ReadAll(path);

    // Written back after a change that leaves the table as it was.
    h = Open(lib, path);
    // Record 3 gets another name and then its old one back, so the table is written although its
    // contents are the same. Its dirty bit is already set by the first write, or the bytes would
    // differ there.
    lib.DbGoToRecord(h, 3);
    QCOMPARE(lib.DbEditRecord(h), qint32(dbOK));
    QCOMPARE(lib.DbSetField(h, 0, Variant::FromString(QStringLiteral("changed"))), qint32(dbOK));
    QCOMPARE(lib.DbSetField(h, 0, Variant::FromString(QStringLiteral("Zoë Ändersson"))), qint32(dbOK));
    QCOMPARE(lib.DbUpdateRecord(h), qint32(dbOK));
    QCOMPARE(lib.DbClose(h), qint32(dbOK));
    const QByteArray second = TempDir::ReadAll(path);

    QCOMPARE(second.size(), first.size());
    // Compared before the loop below clears these bytes in both copies.
    QCOMPARE(PdbFixture::ReadU32(second, 48), PdbFixture::ReadU32(first, 48) + 1);
    QByteArray a = first, b = second;
    for (int i : {40, 41, 42, 43, 48, 49, 50, 51})
        a[i] = b[i] = 0;
    QCOMPARE(b.toHex(), a.toHex());
}

void TestEngineFormat::foreignFileIsNormalisedOnWrite() {
    const QString path = tmp.Path(QStringLiteral("foreign.pdb"));
    PdbFixture f = AllTypes();
    f.records[0].attributes = 0x1A;
    f.records[0].id = 0x00ABCD;
    f.records[1].attributes = 0x80;
    // The seed of 3 set below lies under the IDs in use, so a new ID taken from it could repeat 7
    // later on. The write must raise it.
    f.records[2].id = 7;
    f.uniqueIDSeed = 3;
    f.modificationNumber = 0xFFFFFFFF;
    f.name = "Other writer";
    // Another writer's layout: junk between the record list and the schema, a sort block ID.
    QByteArray foreign = f.Build();
    // Eight bytes go in after the list, so the schema and the three records all move and their
    // offsets need 8 added. The list itself stays where it was.
    const int listEnd = 78 + 8 * 3;
    foreign.insert(listEnd, QByteArray("JUNKJUNK"));
    PdbFixture::WriteU32(foreign, 52, PdbFixture::SchemaOffset(foreign) + 8);
    for (int i = 0; i < 3; ++i)
        PdbFixture::WriteU32(foreign, PdbFixture::EntryOffset(i), PdbFixture::RecordOffset(foreign, i) + 8);
    PdbFixture::WriteU32(foreign, 56, 999);
    QVERIFY(TempDir::WriteAll(path, foreign));

    PdbLibrary lib;
    qint32 h = Open(lib, path);
    QVERIFY(h > 0);
    lib.DbGoToRecord(h, 7);
    QCOMPARE(lib.DbEditRecord(h), qint32(dbOK));
    QCOMPARE(lib.DbUpdateRecord(h), qint32(dbOK));
    QCOMPARE(lib.DbClose(h), qint32(dbOK));

    // Expected: the same table in the standard layout, live records first, the edited one dirty.
    PdbFixture expected = f;
    // Index 1 of the expected records is the old record 2, with ID 7, which is the one edited. The
    // first record keeps its 0x1A without a dirty bit.
    expected.records = {f.records[0], f.records[2], f.records[1]};
    expected.records[1].attributes |= 0x40;
    expected.uniqueIDSeed = 0x00ABCF; // above the largest ID, the one the builder gave record 1
    // The number was at its highest 32-bit value, so adding one wraps to 0.
    expected.modificationNumber = 0;
    QByteArray written = TempDir::ReadAll(path);
    QByteArray want = expected.Build();
    // The modification date comes from the clock at the time of writing, so it is taken over from
    // the written file and not checked here.
    PdbFixture::WriteU32(want, 40, PdbFixture::ReadU32(written, 40));
    QCOMPARE(written.toHex(), want.toHex());
}

void TestEngineFormat::committedSamplesOpen_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("records");
    QTest::addColumn<int>("fields");
    QTest::newRow("customers") << QStringLiteral("customers.pdb") << 48 << 8;
    QTest::newRow("inventory") << QStringLiteral("inventory.pdb") << 36 << 9;
}

// Opens the samples in place, so the handle is released and not closed: a release drops it without
// writing, and the files stay as they are.
void TestEngineFormat::committedSamplesOpen() {
    QFETCH(QString, name);
    QFETCH(int, records);
    QFETCH(int, fields);
    PdbLibrary lib;
    // QM_SAMPLES_DIR must be defined by the build as a string literal, which the compiler joins
    // with the slash.
    const qint32 h = Open(lib, QStringLiteral(QM_SAMPLES_DIR "/") + name);
    QVERIFY(h > 0);
    qint32 count = 0, fieldCount = 0;
    lib.DbRecordCount(h, count);
    lib.DbFieldCount(h, fieldCount);
    QCOMPARE(count, records);
    QCOMPARE(fieldCount, fields);
    QCOMPARE(ReadAll(lib, h).size(), records);
    lib.DbRelease(h);
}

QTEST_GUILESS_MAIN(TestEngineFormat)
#include "test_engine_format.moc"
