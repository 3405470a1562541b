// quillmark-pdb alter: each change to the customers sample, read back by decoding the file
// (fields, values, unique IDs, attributes, order, records marked deleted); every pair of types
// for retype; and the refusals, each of which leaves the file byte for byte as it was.
#include "TableRewrite.h"
#include "TableValues.h"
#include "ToolRun.h"

#include "fixtures/PdbFixture.h"
#include "fixtures/TempDir.h"
#include "pdb/PdbStatus.h"
#include "pdb/format/FieldTypes.h"
#include "pdb/os/FileLock.h"

#include <QFile>
#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const QString kSample = QStringLiteral(QM_SAMPLES_DIR "/customers.pdb");

// Record attributes set on the sample's entries: a category, the secret and dirty bits, and
// two records marked deleted (the third and the last), whose data no change may touch.
const QList<QPair<int, quint8>> kMarks = {{2, 0x81}, {4, 0x13}, {6, 0x45}, {47, 0x80}};

struct Snapshot {
    QStringList fields; // NAME:TYPE
    QList<quint32> ids;
    QList<int> attributes;
    QList<QStringList> values;
    QList<quint32> markedIds;
    QList<int> markedAttributes;
    QList<QByteArray> markedData;
    pdb::PdbHeader header;
    bool valid = false;
};

Snapshot Read(const QString& xPath) {
    Snapshot s;
    const auto table = DecodeFile(xPath);
    if (!table)
        return s;
    s.valid = true;
    s.header = table->header;
    for (const pdb::PdbField& f : table->fields)
        s.fields << f.name + QLatin1Char(':') + pdb::TypeName(f.type);
    for (size_t i = 0; i < table->records.size(); ++i) {
        s.ids << table->records[i].id;
        s.attributes << table->records[i].attributes;
        s.values << RecordValues(*table, i);
    }
    for (const pdb::PdbRecord& r : table->marked) {
        s.markedIds << r.id;
        s.markedAttributes << r.attributes;
        s.markedData << QByteArray(table->DataOf(r), r.length);
    }
    return s;
}

QString DefaultText(const QString& xField) {
    const QString type = xField.section(QLatin1Char(':'), -1);
    if (type == QLatin1String("String"))
        return QString();
    return type == QLatin1String("Boolean") ? QStringLiteral("False") : QStringLiteral("0");
}

void SetMarks(QByteArray& xFile) {
    for (const auto& [record, attributes] : kMarks)
        xFile[PdbFixture::EntryOffset(record) + 4] = char(attributes);
}

// The sample with the marks above, in the folder.
QString MarkedSample(const TempDir& xDir) {
    QByteArray bytes = TempDir::ReadAll(kSample);
    SetMarks(bytes);
    const QString path = xDir.Path(QStringLiteral("customers.pdb"));
    return TempDir::WriteAll(path, bytes) ? path : QString();
}

QVariant ValueAt(quint8 xType, const char* xData) {
    namespace codec = pdb::codec;
    switch (xType) {
    case pdb::ftString: {
        const QByteArrayView text = codec::ReadString(xData);
        return QString::fromUtf8(text.data(), text.size());
    }
    case pdb::ftDate:
    case pdb::ftDouble:
        return codec::ReadDouble(xData);
    case pdb::ftSingle:
        return codec::ReadSingle(xData);
    case pdb::ftInt:
        return codec::ReadInt(xData);
    case pdb::ftLong:
        return codec::ReadLong(xData);
    default:
        return int(quint8(xData[0]));
    }
}

// The sample rebuilt with a Double field "Balance" after its own, the marks above, and in the
// field xField the value xValue in every record but the second, which holds xSecond (when given).
QString SampleWithValues(const TempDir& xDir, const QString& xField, const QVariant& xValue, const QVariant& xSecond) {
    const auto sample = DecodeFile(kSample);
    if (!sample)
        return QString();
    PdbFixture f;
    for (const pdb::PdbField& field : sample->fields)
        f.AddField(field.name, field.type);
    f.AddField(QStringLiteral("Balance"), PdbFixture::Double);
    for (size_t r = 0; r < sample->records.size(); ++r) {
        QVariantList values;
        const char* v = sample->DataOf(sample->records[r]);
        for (const pdb::PdbField& field : sample->fields) {
            values << ValueAt(field.type, v);
            v += pdb::codec::ValueSize(field.type, v);
        }
        values << double(r) * 1.25;
        for (size_t i = 0; i < f.fields.size(); ++i)
            if (f.fields[i].name == xField)
                values[qsizetype(i)] = r == 1 && xSecond.isValid() ? xSecond : xValue;
        f.AddRecord(values, 0, sample->records[r].id);
    }
    QByteArray bytes = f.Build();
    SetMarks(bytes);
    const QString path = xDir.Path(QStringLiteral("values.pdb"));
    return TempDir::WriteAll(path, bytes) ? path : QString();
}

ToolRun Alter(const QString& xPath, const QStringList& xArgs) {
    return ToolRun::Start(QStringList{QStringLiteral("alter"), xPath} + xArgs);
}

// The records, IDs, attributes and marked records of xAfter against xBefore, and the header
// as a write leaves it.
void CompareKept(const Snapshot& xAfter, const Snapshot& xBefore) {
    QVERIFY(xAfter.valid);
    QCOMPARE(xAfter.ids, xBefore.ids);
    QCOMPARE(xAfter.attributes, xBefore.attributes);
    QCOMPARE(xAfter.markedIds, xBefore.markedIds);
    QCOMPARE(xAfter.markedAttributes, xBefore.markedAttributes);
    QCOMPARE(xAfter.markedData, xBefore.markedData);
    QCOMPARE(xAfter.header.NameText(), xBefore.header.NameText());
    QCOMPARE(xAfter.header.creationDate, xBefore.header.creationDate);
    QCOMPARE(xAfter.header.modificationNumber, xBefore.header.modificationNumber + 1);
}

QList<int> Range(int xFrom, int xTo) {
    QList<int> list;
    for (int i = xFrom; i <= xTo; ++i)
        list << i;
    return list;
}

const QStringList kFields = {QStringLiteral("Customer:String"),     QStringLiteral("City:String"),
                             QStringLiteral("Since:Date"),          QStringLiteral("Tier:Byte"),
                             QStringLiteral("Newsletter:Boolean"),  QStringLiteral("Orders:Int"),
                             QStringLiteral("Lifetime cents:Long"), QStringLiteral("Discount %:Single")};

// The sample's fields in the order of xSources (indexes into kFields), with xNew at xAt.
QStringList Fields(const QList<int>& xSources, const QString& xNew = QString()) {
    QStringList fields;
    for (int s : xSources)
        fields << (s < 0 ? xNew : kFields[s]);
    return fields;
}

} // namespace

class TestCliAlter : public QObject {
    Q_OBJECT

private slots:
    void ChangesKeepEveryRecord_data();
    void ChangesKeepEveryRecord();
    void RetypeEveryPairOfTypes_data();
    void RetypeEveryPairOfTypes();
    void RetypeReadsInTheLocaleInForce();
    void RefusalsLeaveTheFile_data();
    void RefusalsLeaveTheFile();
    void ARecordOverTheLimitIsNamed();
    void TheFieldLimitHolds();
    void AFileChangedMeanwhileIsLeftAsTheOtherWriterLeftIt();
    void AnotherWritersLockIsWaitedOnThenRefused();
};

void TestCliAlter::ChangesKeepEveryRecord_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QList<int>>("sources"); // for each new field, the old one it came from (-1: new)

    const QList<int> all = Range(0, 7);
    QTest::newRow("add String after the last")
        << QStringList{u"add"_s, u"Email:String"_s} << Fields(all + QList<int>{-1}, u"Email:String"_s)
        << all + QList<int>{-1};
    QTest::newRow("add Date first") << QStringList{u"add"_s, u"Joined:Date"_s, u"--at"_s, u"1"_s}
                                    << Fields(QList<int>{-1} + all, u"Joined:Date"_s) << QList<int>{-1} + all;
    QTest::newRow("add Byte at the end by position")
        << QStringList{u"add"_s, u"Rank:Byte"_s, u"--at"_s, u"9"_s} << Fields(all + QList<int>{-1}, u"Rank:Byte"_s)
        << all + QList<int>{-1};
    QTest::newRow("add Boolean second") << QStringList{u"add"_s, u"VIP:Boolean"_s, u"--at=2"_s}
                                        << Fields({0, -1, 1, 2, 3, 4, 5, 6, 7}, u"VIP:Boolean"_s)
                                        << QList<int>{0, -1, 1, 2, 3, 4, 5, 6, 7};
    QTest::newRow("add Int before the last")
        << QStringList{u"add"_s, u"Returns:Int"_s, u"--at"_s, u"8"_s}
        << Fields({0, 1, 2, 3, 4, 5, 6, -1, 7}, u"Returns:Int"_s) << QList<int>{0, 1, 2, 3, 4, 5, 6, -1, 7};
    QTest::newRow("add Long in the middle")
        << QStringList{u"add"_s, u"Phone:Long"_s, u"--at"_s, u"5"_s}
        << Fields({0, 1, 2, 3, -1, 4, 5, 6, 7}, u"Phone:Long"_s) << QList<int>{0, 1, 2, 3, -1, 4, 5, 6, 7};
    QTest::newRow("add Single") << QStringList{u"add"_s, u"Rate:Single"_s}
                                << Fields(all + QList<int>{-1}, u"Rate:Single"_s) << all + QList<int>{-1};
    QTest::newRow("add Double with a non-ASCII name")
        << QStringList{u"add"_s, u"Saldo €:Double"_s, u"--at"_s, u"1"_s}
        << Fields(QList<int>{-1} + all, u"Saldo €:Double"_s) << QList<int>{-1} + all;
    QStringList renamedFirst = kFields;
    renamedFirst[0] = QStringLiteral("Client:String");
    QTest::newRow("rename the first") << QStringList{u"rename"_s, u"Customer"_s, u"Client"_s} << renamedFirst << all;
    QStringList renamedLast = kFields;
    renamedLast[7] = u"Rabatt no:Single"_s;
    QTest::newRow("rename the last") << QStringList{u"rename"_s, u"Discount %"_s, u"Rabatt no"_s} << renamedLast << all;
    QTest::newRow("rename to its own name") << QStringList{u"rename"_s, u"City"_s, u"City"_s} << kFields << all;
    QTest::newRow("drop the first") << QStringList{u"drop"_s, u"Customer"_s} << Fields(Range(1, 7)) << Range(1, 7);
    QTest::newRow("drop the last") << QStringList{u"drop"_s, u"Discount %"_s} << Fields(Range(0, 6)) << Range(0, 6);
    QTest::newRow("drop a Date in the middle")
        << QStringList{u"drop"_s, u"Since"_s} << Fields({0, 1, 3, 4, 5, 6, 7}) << QList<int>{0, 1, 3, 4, 5, 6, 7};
    QTest::newRow("move the first to the last") << QStringList{u"move"_s, u"Customer"_s, u"8"_s}
                                                << Fields(Range(1, 7) + QList<int>{0}) << Range(1, 7) + QList<int>{0};
    QTest::newRow("move the last to the first") << QStringList{u"move"_s, u"Discount %"_s, u"1"_s}
                                                << Fields(QList<int>{7} + Range(0, 6)) << QList<int>{7} + Range(0, 6);
    QTest::newRow("move to its own place") << QStringList{u"move"_s, u"Tier"_s, u"4"_s} << kFields << all;
}

void TestCliAlter::ChangesKeepEveryRecord() {
    QFETCH(QStringList, args);
    QFETCH(QStringList, fields);
    QFETCH(QList<int>, sources);
    TempDir dir;
    const QString path = MarkedSample(dir);
    const Snapshot before = Read(path);
    QVERIFY(before.valid);
    QCOMPARE(before.fields, kFields);
    QCOMPARE(before.markedIds.size(), 2);

    const ToolRun run = Alter(path, args);
    QVERIFY2(run.status == 0, qPrintable(run.err));
    QVERIFY(run.err.isEmpty());
    const Snapshot after = Read(path);
    CompareKept(after, before);
    QCOMPARE(after.fields, fields);
    QList<QStringList> expected;
    for (const QStringList& old : before.values) {
        QStringList values;
        for (qsizetype i = 0; i < sources.size(); ++i)
            values << (sources[i] < 0 ? DefaultText(fields[i]) : old[sources[i]]);
        expected << values;
    }
    QCOMPARE(after.values, expected);
}

void TestCliAlter::RetypeEveryPairOfTypes_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QVariant>("value");    // in every record but the second (none: the second's in all)
    QTest::addColumn<QString>("converted"); // what it becomes, as the decoded file gives it
    QTest::addColumn<QVariant>("bad");      // in the second record: a value that does not convert
    QTest::addColumn<QString>("badText");   // its text, as the refusal names it

    const QVariant none;
    const double day = 45600.5; // 2024-11-04 12:00:00
    auto row = [](const char* xName, const QString& xField, const QString& xType, const QVariant& xValue,
                  const QString& xConverted, const QVariant& xBad, const QString& xBadText) {
        QTest::newRow(xName) << xField << xType << xValue << xConverted << xBad << xBadText;
    };
    const QString s = QStringLiteral("Customer"), d = QStringLiteral("Since"), by = QStringLiteral("Tier"),
                  bo = QStringLiteral("Newsletter"), i = QStringLiteral("Orders"), l = QStringLiteral("Lifetime cents"),
                  si = QStringLiteral("Discount %"), db = QStringLiteral("Balance");

    row("String to Date", s, u"Date"_s, u"2024-11-04"_s, u"45600"_s, u"2024-02-30"_s, u"2024-02-30"_s);
    row("String to Byte", s, u"Byte"_s, u" 200 "_s, u"200"_s, u"256"_s, u"256"_s);
    row("String to Boolean", s, u"Boolean"_s, u" true "_s, u"True"_s, none, u""_s);
    row("String yes to Boolean", s, u"Boolean"_s, u"yes"_s, u"False"_s, none, u""_s);
    row("String to Int", s, u"Int"_s, u"-32768"_s, u"-32768"_s, u"32768"_s, u"32768"_s);
    row("String to Long", s, u"Long"_s, u"2.5"_s, u"2"_s, u"12abc"_s, u"12abc"_s);
    row("String to Single", s, u"Single"_s, u"0.1"_s, u"0.100000001"_s, u"1e39"_s, u"1e39"_s);
    row("String to Double", s, u"Double"_s, u"0.1"_s, u"0.10000000000000001"_s, u"one"_s, u"one"_s);

    row("Date to String", d, u"String"_s, day, u"4 Nov 2024 12:00:00"_s, none, u""_s);
    row("Date to Byte", d, u"Byte"_s, none, u""_s, day, u"4 Nov 2024 12:00:00"_s);
    row("Date to Boolean", d, u"Boolean"_s, day, u"False"_s, none, u""_s);
    row("Date to Int", d, u"Int"_s, none, u""_s, day, u"4 Nov 2024 12:00:00"_s);
    row("Date to Long", d, u"Long"_s, none, u""_s, day, u"4 Nov 2024 12:00:00"_s);
    row("Date to Single", d, u"Single"_s, none, u""_s, day, u"4 Nov 2024 12:00:00"_s);
    row("Date to Double", d, u"Double"_s, none, u""_s, day, u"4 Nov 2024 12:00:00"_s);

    row("Byte to String", by, u"String"_s, 200, u"200"_s, none, u""_s);
    row("Byte to Date", by, u"Date"_s, none, u""_s, 200, u"200"_s);
    row("Byte to Boolean", by, u"Boolean"_s, 1, u"False"_s, none, u""_s);
    row("Byte to Int", by, u"Int"_s, 255, u"255"_s, none, u""_s);
    row("Byte to Long", by, u"Long"_s, 255, u"255"_s, none, u""_s);
    row("Byte to Single", by, u"Single"_s, 7, u"7"_s, none, u""_s);
    row("Byte to Double", by, u"Double"_s, 7, u"7"_s, none, u""_s);

    row("Boolean to String", bo, u"String"_s, 1, u"True"_s, none, u""_s);
    row("Boolean to Date", bo, u"Date"_s, none, u""_s, 1, u"True"_s);
    row("Boolean to Byte", bo, u"Byte"_s, none, u""_s, 0, u"False"_s);
    row("Boolean to Int", bo, u"Int"_s, none, u""_s, 1, u"True"_s);
    row("Boolean to Long", bo, u"Long"_s, none, u""_s, 0, u"False"_s);
    row("Boolean to Single", bo, u"Single"_s, none, u""_s, 1, u"True"_s);
    row("Boolean to Double", bo, u"Double"_s, none, u""_s, 0, u"False"_s);

    row("Int to String", i, u"String"_s, -5, u"-5"_s, none, u""_s);
    row("Int to Date", i, u"Date"_s, none, u""_s, 5, u"5"_s);
    row("Int to Byte", i, u"Byte"_s, 255, u"255"_s, -1, u"-1"_s);
    row("Int to Boolean", i, u"Boolean"_s, -1, u"False"_s, none, u""_s);
    row("Int to Long", i, u"Long"_s, -32768, u"-32768"_s, none, u""_s);
    row("Int to Single", i, u"Single"_s, 32767, u"32767"_s, none, u""_s);
    row("Int to Double", i, u"Double"_s, -32768, u"-32768"_s, none, u""_s);

    row("Long to String", l, u"String"_s, -2147483647 - 1, u"-2147483648"_s, none, u""_s);
    row("Long to Date", l, u"Date"_s, none, u""_s, 45600, u"45600"_s);
    row("Long to Byte", l, u"Byte"_s, 0, u"0"_s, 256, u"256"_s);
    row("Long to Boolean", l, u"Boolean"_s, 1, u"False"_s, none, u""_s);
    row("Long to Int", l, u"Int"_s, 32767, u"32767"_s, 32768, u"32768"_s);
    row("Long to Single", l, u"Single"_s, 16777217, u"16777216"_s, none, u""_s);
    row("Long to Double", l, u"Double"_s, 2147483647, u"2147483647"_s, none, u""_s);

    row("Single to String", si, u"String"_s, 2.5f, u"2.5"_s, none, u""_s);
    row("Single to Date", si, u"Date"_s, none, u""_s, 2.5f, u"2.5"_s);
    row("Single to Byte", si, u"Byte"_s, 2.5f, u"2"_s, -1.5f, u"-1.5"_s);
    row("Single to Boolean", si, u"Boolean"_s, 1.0f, u"False"_s, none, u""_s);
    row("Single to Int", si, u"Int"_s, 1e4f, u"10000"_s, 40000.0f, u"40000"_s);
    row("Single to Long", si, u"Long"_s, 3.5f, u"4"_s, 3e9f, u"3E+09"_s);
    row("Single to Double", si, u"Double"_s, 0.1f, u"0.10000000000000001"_s, none, u""_s);

    row("Double to String", db, u"String"_s, 0.1, u"0.1"_s, none, u""_s);
    row("Double to Date", db, u"Date"_s, none, u""_s, 12.5, u"12.5"_s);
    row("Double to Byte", db, u"Byte"_s, 254.5, u"254"_s, 255.5, u"255.5"_s);
    row("Double to Boolean", db, u"Boolean"_s, 1.0, u"False"_s, none, u""_s);
    row("Double to Int", db, u"Int"_s, -32768.4, u"-32768"_s, -32768.6, u"-32768.6"_s);
    row("Double to Long", db, u"Long"_s, 1e9, u"1000000000"_s, 1e10, u"1E+10"_s);
    row("Double to Single", db, u"Single"_s, 0.1, u"0.100000001"_s, 1e300, u"1E+300"_s);
}

void TestCliAlter::RetypeEveryPairOfTypes() {
    QFETCH(QString, field);
    QFETCH(QString, type);
    QFETCH(QVariant, value);
    QFETCH(QString, converted);
    QFETCH(QVariant, bad);
    QFETCH(QString, badText);
    TempDir dir;
    const QString path = SampleWithValues(dir, field, value.isValid() ? value : bad, bad);
    QVERIFY(!path.isEmpty());
    const Snapshot before = Read(path);
    QVERIFY(before.valid);
    qsizetype at = 0;
    while (at < before.fields.size() && before.fields[at].section(QLatin1Char(':'), 0, -2) != field)
        ++at;
    QVERIFY(at < before.fields.size());
    const QString retyped = field + QLatin1Char(':') + type;

    // Live records are counted from 1; the third of the file is marked deleted.
    const qsizetype live = before.ids.size();
    const qsizetype failing = !bad.isValid() ? 0 : value.isValid() ? 1 : live;
    if (failing > 0) {
        const QByteArray bytes = TempDir::ReadAll(path);
        const ToolRun refused = Alter(path, {QStringLiteral("retype"), retyped});
        QCOMPARE(refused.status, 1);
        QCOMPARE(TempDir::ReadAll(path), bytes);
        QVERIFY2(refused.err.contains(QStringLiteral("record 2 (unique ID 2) \"%1\"").arg(badText)),
                 qPrintable(refused.err));
        QVERIFY2(refused.err.contains(
                     QStringLiteral("%1 value%2 of \"%3\"").arg(failing).arg(failing == 1 ? u""_s : u"s"_s).arg(field)),
                 qPrintable(refused.err));
        if (failing > 10) {
            QVERIFY2(refused.err.contains(QStringLiteral("(the first 10 of %1)").arg(failing)),
                     qPrintable(refused.err));
            QVERIFY(refused.err.contains(QStringLiteral("record 10 (unique ID 11)")));
            QVERIFY(!refused.err.contains(QStringLiteral("record 11 (")));
        }
    }

    const ToolRun run =
        Alter(path, failing > 0 ? QStringList{QStringLiteral("retype"), retyped, u"--default-on-error"_s}
                                : QStringList{QStringLiteral("retype"), retyped});
    QVERIFY2(run.status == 0, qPrintable(run.err));
    if (failing > 0)
        QVERIFY2(run.out.contains(QStringLiteral("%1 value%2 did not convert to %3")
                                      .arg(failing)
                                      .arg(failing == 1 ? u""_s : u"s"_s)
                                      .arg(type)),
                 qPrintable(run.out));
    const Snapshot after = Read(path);
    CompareKept(after, before);
    QStringList fields = before.fields;
    fields[at] = retyped;
    QCOMPARE(after.fields, fields);
    QList<QStringList> expected = before.values;
    for (qsizetype r = 0; r < expected.size(); ++r)
        expected[r][at] = (r == 1 && bad.isValid()) || !value.isValid() ? DefaultText(retyped) : converted;
    QCOMPARE(after.values, expected);
}

void TestCliAlter::RetypeReadsInTheLocaleInForce() {
    // Single to String and back with the decimal comma of German: each value as it was.
    TempDir dir;
    const QString path = MarkedSample(dir);
    const Snapshot before = Read(path);
    const QStringList toText = {u"alter"_s, path, u"retype"_s, u"Discount %:String"_s};
    QCOMPARE(ToolRun::StartInLocale(u"de_DE"_s, toText).status, 0);
    const Snapshot asText = Read(path);
    QCOMPARE(asText.values.size(), before.values.size());
    for (qsizetype r = 0; r < before.values.size(); ++r)
        QCOMPARE(asText.values[r][7], QString(before.values[r][7]).replace(QLatin1Char('.'), QLatin1Char(',')));
    QVERIFY(std::any_of(asText.values.cbegin(), asText.values.cend(),
                        [](const QStringList& xValues) { return xValues[7].contains(QLatin1Char(',')); }));
    const QStringList back = {u"alter"_s, path, u"retype"_s, u"Discount %:Single"_s};
    QCOMPARE(ToolRun::StartInLocale(u"de_DE"_s, back).status, 0);
    QCOMPARE(Read(path).values, before.values);
}

void TestCliAlter::RefusalsLeaveTheFile_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");

    QTest::newRow("empty name") << QStringList{u"add"_s, u":Long"_s} << 1 << u"a field name is empty"_s;
    QTest::newRow("name with a comma") << QStringList{u"add"_s, u"a,b:Long"_s} << 1 << u"holds a comma"_s;
    QTest::newRow("name with a tab") << QStringList{u"add"_s, u"a\tb:Long"_s} << 1 << u"holds a control character"_s;
    QTest::newRow("name with DEL") << QStringList{u"rename"_s, u"City"_s, QStringLiteral("Ci\u007Fty")} << 1
                                   << u"holds a control character"_s;
    QTest::newRow("name of 256 bytes") << QStringList{u"add"_s, QString(128, QChar(0xE9)) + u":Long"_s} << 1
                                       << u"longer than 255 bytes"_s;
    QTest::newRow("name of 255 bytes in use")
        << QStringList{u"rename"_s, u"City"_s, QString(127, QChar(0xE9)) + u"x"_s} << 0 << u""_s;
    QTest::newRow("add a name in use") << QStringList{u"add"_s, u"City:Long"_s} << 1
                                       << u"a field is already named \"City\""_s;
    QTest::newRow("rename onto another field")
        << QStringList{u"rename"_s, u"City"_s, u"Customer"_s} << 1 << u"a field is already named \"Customer\""_s;
    QTest::newRow("names differ in case only") << QStringList{u"rename"_s, u"City"_s, u"city"_s} << 0 << u""_s;
    QTest::newRow("rename to nothing") << QStringList{u"rename"_s, u"City"_s, u""_s} << 1 << u"a field name is empty"_s;
    QTest::newRow("no such field") << QStringList{u"drop"_s, u"Town"_s} << 1 << u"there is no field \"Town\""_s;
    QTest::newRow("retype no such field")
        << QStringList{u"retype"_s, u"Town:Long"_s} << 1 << u"there is no field \"Town\""_s;
    QTest::newRow("add past the end") << QStringList{u"add"_s, u"X:Long"_s, u"--at"_s, u"10"_s} << 1
                                      << u"position 10 is outside 1 to 9"_s;
    QTest::newRow("move past the end") << QStringList{u"move"_s, u"City"_s, u"9"_s} << 1
                                       << u"position 9 is outside 1 to 8"_s;
    QTest::newRow("retype with a value that does not convert")
        << QStringList{u"retype"_s, u"City:Long"_s} << 1 << u"46 values of \"City\" do not convert"_s;
    QTest::newRow("position 0") << QStringList{u"move"_s, u"City"_s, u"0"_s} << 2 << u"is not a field position"_s;
    QTest::newRow("position not a number")
        << QStringList{u"add"_s, u"X:Long"_s, u"--at"_s, u"two"_s} << 2 << u"is not a field position"_s;
    QTest::newRow("unknown type") << QStringList{u"add"_s, u"X:Integer"_s} << 2 << u"is not a field type"_s;
    QTest::newRow("no type") << QStringList{u"retype"_s, u"City"_s} << 2 << u"is not NAME:TYPE"_s;
    QTest::newRow("unknown change") << QStringList{u"insert"_s, u"X:Long"_s} << 2 << u"unknown change \"insert\""_s;
    QTest::newRow("no change") << QStringList{} << 2 << u"missing the change"_s;
    QTest::newRow("--at with drop") << QStringList{u"drop"_s, u"City"_s, u"--at"_s, u"1"_s} << 2
                                    << u"--at goes with add only"_s;
    QTest::newRow("--default-on-error with add") << QStringList{u"add"_s, u"X:Long"_s, u"--default-on-error"_s} << 2
                                                 << u"--default-on-error goes with retype only"_s;
    QTest::newRow("one operand too many") << QStringList{u"drop"_s, u"City"_s, u"Tier"_s} << 2 << u"drop takes NAME"_s;
}

void TestCliAlter::RefusalsLeaveTheFile() {
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QString, message);
    TempDir dir;
    const QString path = MarkedSample(dir);
    const QByteArray bytes = TempDir::ReadAll(path);
    const ToolRun run = Alter(path, args);
    QCOMPARE(run.status, status);
    if (status == 0) {
        QVERIFY(Read(path).valid);
        return;
    }
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    QVERIFY(run.err.startsWith(QStringLiteral("quillmark-pdb alter: ")));
    QVERIFY(run.out.isEmpty());
    QCOMPARE(TempDir::ReadAll(path), bytes);
    QCOMPARE(QDir(dir.Path(QString())).entryList(QDir::Files | QDir::Hidden), QStringList{u"customers.pdb"_s});
}

void TestCliAlter::ARecordOverTheLimitIsNamed() {
    // Two records of 65,531 bytes: a Long more reaches the limit, a Double more passes it, and so
    // does the Long's text as a String (13 bytes for 4).
    PdbFixture f;
    f.AddField(QStringLiteral("Note"), PdbFixture::String).AddField(QStringLiteral("N"), PdbFixture::Long);
    f.AddRecord({QStringLiteral("short"), 1});
    f.AddRecord({QString(65525, QLatin1Char('x')), -2147483647 - 1});
    f.AddRecord({QString(65525, QLatin1Char('y')), -2147483647 - 1});
    TempDir dir;
    const QString path = dir.Path(QStringLiteral("long.pdb"));
    QVERIFY(f.Save(path));
    const QByteArray bytes = TempDir::ReadAll(path);

    const QList<QPair<QStringList, QString>> refusals = {
        {{u"add"_s, u"D:Double"_s}, u"record 2 (unique ID 2) would hold 65,539 bytes, more than the 65,535"_s},
        {{u"retype"_s, u"N:String"_s}, u"record 2 (unique ID 2) would hold 65,540 bytes"_s}};
    for (const auto& [args, message] : refusals) {
        const ToolRun run = Alter(path, args);
        QCOMPARE(run.status, 1);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        QVERIFY2(run.err.contains(QStringLiteral("(and 1 more records)")), qPrintable(run.err));
        QCOMPARE(TempDir::ReadAll(path), bytes);
    }
    // Up to the limit is allowed.
    const ToolRun run = Alter(path, {QStringLiteral("add"), QStringLiteral("L:Long")});
    QVERIFY2(run.status == 0, qPrintable(run.err));
    const auto table = DecodeFile(path);
    QVERIFY(table);
    QCOMPARE(table->records[1].length, 65535u);
}

void TestCliAlter::TheFieldLimitHolds() {
    PdbFixture f;
    for (int i = 0; i < 254; ++i)
        f.AddField(QStringLiteral("F%1").arg(i), PdbFixture::Byte);
    f.AddRecord({});
    TempDir dir;
    const QString path = dir.Path(QStringLiteral("wide.pdb"));
    QVERIFY(f.Save(path));
    const ToolRun the255th = Alter(path, {QStringLiteral("add"), QStringLiteral("Last:Byte")});
    QVERIFY2(the255th.status == 0, qPrintable(the255th.err));
    const QByteArray bytes = TempDir::ReadAll(path);
    const ToolRun the256th = Alter(path, {QStringLiteral("add"), QStringLiteral("More:Byte"), u"--at"_s, u"1"_s});
    QCOMPARE(the256th.status, 1);
    QVERIFY2(the256th.err.contains(QStringLiteral("the table has 255 fields, as many as a table can hold")),
             qPrintable(the256th.err));
    QCOMPARE(TempDir::ReadAll(path), bytes);
    QCOMPARE(DecodeFile(path)->fields.size(), size_t(255));
}

void TestCliAlter::AFileChangedMeanwhileIsLeftAsTheOtherWriterLeftIt() {
    TempDir dir;
    const QString path = MarkedSample(dir);
    pdbtool::TableRewrite rewrite;
    QString error;
    QVERIFY2(rewrite.Read(path, error), qPrintable(error));
    // Another writer changes the file after this one read it.
    const ToolRun other = Alter(path, {QStringLiteral("rename"), QStringLiteral("City"), QStringLiteral("Town")});
    QCOMPARE(other.status, 0);
    const QByteArray theirs = TempDir::ReadAll(path);
    QCOMPARE(rewrite.Write(rewrite.Table()), qint32(pdb::dbErrChanged));
    QCOMPARE(TempDir::ReadAll(path), theirs);

    // A read-only file is refused before any work, by the command as by the write.
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    pdbtool::TableRewrite again;
    QVERIFY(again.Read(path, error));
    QCOMPARE(again.Write(again.Table()), qint32(pdb::dbErrReadOnly));
    const ToolRun run = Alter(path, {QStringLiteral("add"), QStringLiteral("X:Long")});
    QCOMPARE(run.status, 1);
    QVERIFY2(run.err.contains(QStringLiteral("read-only")), qPrintable(run.err));
    QCOMPARE(TempDir::ReadAll(path), theirs);
}

void TestCliAlter::AnotherWritersLockIsWaitedOnThenRefused() {
    TempDir dir;
    const QString path = MarkedSample(dir);
    const QByteArray bytes = TempDir::ReadAll(path);
    pdb::os::FileLock::Status status = pdb::os::FileLock::Status::Failed;
    {
        const auto held = pdb::os::FileLock::Take(path, 0, status);
        QCOMPARE(status, pdb::os::FileLock::Status::Held);
        const ToolRun run = Alter(path, {QStringLiteral("drop"), QStringLiteral("City")});
        QCOMPARE(run.status, 1);
        QVERIFY2(run.err.contains(pdb::DbStatusText(pdb::dbErrLocked)), qPrintable(run.err));
        QCOMPARE(TempDir::ReadAll(path), bytes);
    }
    const ToolRun run = Alter(path, {QStringLiteral("drop"), QStringLiteral("City")});
    QVERIFY2(run.status == 0, qPrintable(run.err));
    QVERIFY(!QFile::exists(path + QStringLiteral(".lock")));
}

QTEST_GUILESS_MAIN(TestCliAlter)
#include "test_cli_alter.moc"
