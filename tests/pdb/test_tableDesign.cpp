// Lists of field changes applied to a table in one go: each change sees the fields the ones
// before it left, values go through every change of type in turn, and the first change that
// cannot be made stops the list, named with its reason.
#include "TableValues.h"

#include "fixtures/PdbFixture.h"
#include "pdb/design/TableDesign.h"
#include "pdb/format/FieldTypes.h"

#include <QTest>

using design::FieldChange;
using namespace Qt::StringLiterals;

// Runs lists of field changes through TableDesign::Apply on a small decoded table and compares the
// outcome with a row of expected data. Each row gives either the fields and values of the new
// table or the reasons for refusing it, with a count of failed values for each retype that had
// values to convert. An accepted table is encoded and decoded again before it is compared, so the
// checks see what a file would hold. The metatype declaration lets a vector of changes travel
// through QTest's data columns.
Q_DECLARE_METATYPE(std::vector<FieldChange>)

namespace {

// A:String, B:Long, C:Date; the second record's text has spaces around a number.
std::unique_ptr<pdb::PdbTable> SmallTable() {
    PdbFixture f;
    f.AddField(u"A"_s, PdbFixture::String).AddField(u"B"_s, PdbFixture::Long).AddField(u"C"_s, PdbFixture::Date);
    f.AddRecord({u"x"_s, 7, 45600.0});
    // The values are picked to fail or survive particular conversions: 300 is too large for a
    // Byte, and "  12 " converts to a number despite its spaces. The attributes 0x12 are there to
    // be found again after the round trip.
    f.AddRecord({u"  12 "_s, 300, 0.0}, 0x12);
    return pdb::PdbDecoder::Decode(f.Build());
}

// Joining name and type in field order lets one list comparison catch a wrong name, type or
// position.
QStringList FieldsOf(const pdb::PdbTable& xTable) {
    QStringList fields;
    for (const pdb::PdbField& f : xTable.fields)
        fields << f.name + QLatin1Char(':') + pdb::TypeName(f.type);
    return fields;
}

} // namespace

class TestTableDesign : public QObject {
    Q_OBJECT

private slots:
    void ChangeListsApplyInOrder_data();
    void ChangeListsApplyInOrder();
};

void TestTableDesign::ChangeListsApplyInOrder_data() {
    QTest::addColumn<std::vector<FieldChange>>("changes");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QList<QStringList>>("values");
    QTest::addColumn<QList<qint64>>("failed"); // values that did not convert, for each change of type
    QTest::addColumn<QStringList>("reasons");

    // N never gets a Long value: its retype leaves no outcome, so the failed list is empty rather
    // than {0}, and its text is "" where a converted zero would read "0".
    QTest::newRow("a new field retyped (no values to convert), renamed and moved first")
        << std::vector{FieldChange::Add(u"N"_s, pdb::ftLong), FieldChange::Retype(u"N"_s, pdb::ftString),
                       FieldChange::Rename(u"N"_s, u"Note"_s), FieldChange::Move(u"Note"_s, 0)}
        << QStringList{u"Note:String"_s, u"A:String"_s, u"B:Long"_s, u"C:Date"_s}
        << QList<QStringList>{{u""_s, u"x"_s, u"7"_s, u"45600"_s}, {u""_s, u"  12 "_s, u"300"_s, u"0"_s}}
        << QList<qint64>{} << QStringList{};
    // With true as third argument, a value that does not convert becomes zero and is counted. 300
    // does not fit a Byte, so it turns to 0 and then to "0"; the second retype has nothing to
    // fail, hence {1, 0}.
    QTest::newRow("two changes of type, each in turn")
        << std::vector{FieldChange::Retype(u"B"_s, pdb::ftByte, true), FieldChange::Retype(u"B"_s, pdb::ftString)}
        << QStringList{u"A:String"_s, u"B:String"_s, u"C:Date"_s}
        << QList<QStringList>{{u"x"_s, u"7"_s, u"45600"_s}, {u"  12 "_s, u"0"_s, u"0"_s}} << QList<qint64>{1, 0}
        << QStringList{};
    // Position 1 is counted after the drop, when only B and C are left, so A lands between them.
    // Its values start as False and take nothing from the old texts.
    QTest::newRow("a dropped name taken again is a new field")
        << std::vector{FieldChange::Drop(u"A"_s), FieldChange::Add(u"A"_s, pdb::ftBoolean, 1)}
        << QStringList{u"B:Long"_s, u"A:Boolean"_s, u"C:Date"_s}
        << QList<QStringList>{{u"7"_s, u"False"_s, u"45600"_s}, {u"300"_s, u"False"_s, u"0"_s}} << QList<qint64>{}
        << QStringList{};
    // The second rename collides with a name that only the first one made. No table comes back, so
    // the rename that worked is not handed out either.
    QTest::newRow("a change that cannot be made stops the list")
        << std::vector{FieldChange::Rename(u"A"_s, u"Z"_s), FieldChange::Rename(u"B"_s, u"Z"_s),
                       FieldChange::Drop(u"C"_s)}
        << QStringList{} << QList<QStringList>{} << QList<qint64>{}
        << QStringList{u"rename \"B\" to \"Z\": a field is already named \"Z\""_s};
    QTest::newRow("a change after the one that failed is not looked at")
        << std::vector{FieldChange::Drop(u"Nope"_s), FieldChange::Add(u""_s, pdb::ftLong)} << QStringList{}
        << QList<QStringList>{} << QList<qint64>{} << QStringList{u"drop \"Nope\": there is no field \"Nope\""_s};
    // Failed conversions do not end the list at the first retype: both are tried and each adds its
    // own reason. "x" fails as a Long and 300 as a Byte, while the other record's value converts
    // in each.
    QTest::newRow("values that do not convert are all told")
        << std::vector{FieldChange::Retype(u"A"_s, pdb::ftLong), FieldChange::Retype(u"B"_s, pdb::ftByte)}
        << QStringList{} << QList<QStringList>{} << QList<qint64>{1, 1}
        << QStringList{u"1 value of \"A\" does not convert from String to Long: record 1 (unique ID 1) \"x\""_s,
                       u"1 value of \"B\" does not convert from Long to Byte: record 2 (unique ID 2) \"300\""_s};
}

void TestTableDesign::ChangeListsApplyInOrder() {
    QFETCH(std::vector<FieldChange>, changes);
    QFETCH(QStringList, fields);
    QFETCH(QList<QStringList>, values);
    QFETCH(QList<qint64>, failed);
    QFETCH(QStringList, reasons);
    const auto table = SmallTable();
    QVERIFY(table);

    const design::DesignResult result = design::TableDesign::Apply(*table, changes);
    QCOMPARE(result.reasons, reasons);
    QList<qint64> counted;
    for (const design::RetypeOutcome& outcome : result.retypes)
        counted << outcome.failed;
    QCOMPARE(counted, failed);
    // A table and a reason exclude each other, so a refused list must not return a half-changed
    // table.
    QCOMPARE(bool(result.table), reasons.isEmpty());
    if (!result.table)
        return;
    // Laid out again, the new table is a valid file with the records' IDs and attributes.
    const auto written = pdb::PdbDecoder::Decode(result.table->Encode(result.table->header));
    QVERIFY(written);
    QCOMPARE(FieldsOf(*written), fields);
    QList<QStringList> got;
    for (size_t r = 0; r < written->records.size(); ++r)
        got << RecordValues(*written, r);
    QCOMPARE(got, values);
    QCOMPARE(written->records[1].id, 2u);
    QCOMPARE(written->records[1].attributes, quint8(0x12));
}

QTEST_GUILESS_MAIN(TestTableDesign)
#include "test_tableDesign.moc"
