// Tests of the delimited-text writer: exact bytes, quotes in comma-delimited values read back
// by an independent reader, the end of the table, and the failures that leave files alone.
#include "ExportTestSupport.h"
#include "export/TextExport.h"
#include "fixtures/PdbFixture.h"
#include "fixtures/TempDir.h"
#include "pdb/modDB.h"
#include "platform/AppContext.h"
#include "platform/MessageBox.h"
#include "support/ScriptedMessageBox.h"

#include <QLocale>
#include <QtTest>

#include <unistd.h>

using namespace exporttest;
using TextExport::ExportFailure;

// Exports small tables to text files in a temporary folder and checks the result code, the exact
// bytes of the target and the message boxes recorded on the way. A typical test builds a table
// with Table(), runs Export() and compares what ReadBytes finds. Two comma tests also let Python's
// csv module read the file back, so that the quoting is judged by more than this code's own
// expectations. The folder, the box recorder and the default locale are shared state, which init
// and cleanup renew or reset around each data row.
Q_DECLARE_METATYPE(QList<QVariantList>)

namespace {

const QString kTab = QStringLiteral("\t");
const QString kComma = QStringLiteral(",");
// Handed to the exports here and expected back as the title of the boxes they show.
const QString kTitle = QStringLiteral("PDB Convertion to CSV Format");

// Name String, Qty Int, Ok Boolean.
const QList<Column> kSmall = {{QStringLiteral("Name"), PdbFixture::String},
                              {QStringLiteral("Qty"), PdbFixture::Int},
                              {QStringLiteral("Ok"), PdbFixture::Boolean}};

} // namespace

class TestTextExport : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    // Qt Test calls a slot ending in _data first and then runs the slot of the same name without
    // that ending once for each row, so both names of a pair must change together.
    void exactBytes_data();
    void exactBytes();
    void quotesInCommaValues_data();
    void quotesInCommaValues();
    void everyTypeReadsBack_data();
    void everyTypeReadsBack();
    void commaQuotesOnlyWhatNeedsIt_data();
    void commaQuotesOnlyWhatNeedsIt();
    void blankRecordDoesNotEndExport();
    void tableWithoutRecords();
    void tableWithoutFieldsLeavesTargetAlone();
    void sourceThatIsNoPdb();
    void recordBrokenPastTheFirstBlock();
    void targetThatCannotBeWritten_data();
    void targetThatCannotBeWritten();
    void targetNamingTheSource_data();
    void targetNamingTheSource();
    void replacesAnOldTargetWhole();
    void delimiterForTargetFormat_data();
    void delimiterForTargetFormat();

private:
    QString Table(const QList<Column>& xColumns, const QList<QVariantList>& xRecords,
                  const QString& xName = QStringLiteral("table.pdb"));
    TextExport::ExportResult Export(const QString& xTable, const QString& xTarget, const QString& xDelimiter);

    // Made in init and deleted in cleanup, so it lives for one data row and files of one row
    // cannot be seen by the next.
    TempDir* tmp = nullptr;
    // App() keeps only a pointer to this member, which is why cleanup sets that pointer back to
    // null.
    platform::ScriptedMessageBox boxes;
};

void TestTextExport::init() {
    tmp = new TempDir;
    // Assigning a fresh recorder drops the calls of the previous row; the tests compare exact call
    // counts and would otherwise see old ones.
    boxes = platform::ScriptedMessageBox();
    platform::App().messageBox = &boxes;
}

void TestTextExport::cleanup() {
    // Undoes the setDefault of the locale tests even when they fail or skip, so number texts in
    // later tests do not depend on which row ran before.
    QLocale::setDefault(QLocale::system());
    platform::App().messageBox = nullptr;
    QCOMPARE(modDB::CurrentHandle(), 0); // every path closes the database
    delete tmp;
}

// Returns the full path with its extension. A failed save ends the whole run through qFatal,
// because QVERIFY expands to a plain return and cannot be used in a function that returns a value.
QString TestTextExport::Table(const QList<Column>& xColumns, const QList<QVariantList>& xRecords,
                              const QString& xName) {
    const QString path = tmp->Path(xName);
    if (!SaveTable(path, xColumns, xRecords))
        qFatal("cannot write a fixture");
    return path;
}

// Exports by base name, as the window does.
TextExport::ExportResult TestTextExport::Export(const QString& xTable, const QString& xTarget,
                                                const QString& xDelimiter) {
    // chopped(4) takes off ".pdb", so "table.pdb" is handed over as "table". Only source names
    // with a three-letter extension fit this helper.
    return TextExport::ExportToText(xTable.chopped(4), xTarget, xDelimiter, kTitle);
}

void TestTextExport::exactBytes_data() {
    QTest::addColumn<QString>("delimiter");
    QTest::addColumn<QByteArray>("bytes");
    // With a tab the String value "  abc  " loses its outer spaces, and an empty String leaves
    // nothing before the first tab of its line.
    QTest::newRow("tab") << kTab
                         << QByteArray("Name\tQty\tOk\r\n\r\n"
                                       "abc\t42\tTrue\r\n"
                                       "Z\xc3\xbcrich\t-5\tFalse\r\n"
                                       "\t0\tFalse\r\n");
    // With a comma the String values are quoted even when plain or empty, and their outer spaces
    // stay. Names, numbers and Booleans that hold neither comma nor quote are written bare.
    QTest::newRow("comma") << kComma
                           << QByteArray("Name,Qty,Ok\r\n\r\n"
                                         "\"  abc  \",42,True\r\n"
                                         "\"Z\xc3\xbcrich\",-5,False\r\n"
                                         "\"\",0,False\r\n");
}

// CR LF, the empty second line, no delimiter after the last field, no byte-order mark,
// UTF-8 as the system code page of the test environment.
void TestTextExport::exactBytes() {
    QFETCH(QString, delimiter);
    QFETCH(QByteArray, bytes);
    const QString table = Table(
        kSmall,
        {{QStringLiteral("  abc  "), 42, true}, {QStringLiteral("Z\u00FCrich"), -5, false}, {QString(), 0, false}});
    const QString target = tmp->Path(QStringLiteral("out.txt"));
    const TextExport::ExportResult result = Export(table, target, delimiter);
    QVERIFY(result.ok);
    QCOMPARE(result.records, 3);
    QCOMPARE(ReadBytes(target), bytes);
    QCOMPARE(boxes.calls.size(), 0);
}

// Each row gives records and only their expected lines; quotesInCommaValues puts the names line
// and the blank line in front of them.
void TestTextExport::quotesInCommaValues_data() {
    QTest::addColumn<QList<QVariantList>>("records");
    QTest::addColumn<QByteArray>("lines");
    // Fields: A String, N Int, B String.
    QTest::newRow("quotes inside a value")
        << QList<QVariantList>{{QStringLiteral("say \"hi\""), 1, QStringLiteral("\"")}}
        << QByteArray("\"say \"\"hi\"\"\",1,\"\"\"\"\r\n");
    // A comma inside a String value is covered by the enclosing quotes alone, so "a,b" grows by
    // just those two characters.
    QTest::newRow("commas only need no doubling")
        << QList<QVariantList>{{QStringLiteral("a,b"), 2, QStringLiteral(", ,")}}
        << QByteArray("\"a,b\",2,\", ,\"\r\n");
    // Each quote is doubled on its own, with no regard to pairs already there: a value of two
    // quotes becomes four, and six with the enclosing pair. Taking an existing pair as already
    // escaped would read back as one quote.
    QTest::newRow("doubled quotes already in the value")
        << QList<QVariantList>{{QStringLiteral("\"\""), 3, QStringLiteral("x\"\"y")}}
        << QByteArray("\"\"\"\"\"\",3,\"x\"\"\"\"y\"\r\n");
    QTest::newRow("quotes beside spaces kept inside")
        << QList<QVariantList>{{QStringLiteral("  \"q\"  "), 4, QStringLiteral(" \" ")}}
        << QByteArray("\"  \"\"q\"\"  \",4,\" \"\" \"\r\n");
    // Both records read as the same comma line: only the field lengths tell them apart.
    QTest::newRow("values that look like delimiters")
        << QList<QVariantList>{{QStringLiteral("p\",1,\"q"), 2, QStringLiteral("r")},
                               {QStringLiteral("p"), 1, QStringLiteral("q\",2,\"r")}}
        << QByteArray("\"p\"\",1,\"\"q\",2,\"r\"\r\n"
                      "\"p\",1,\"q\"\",2,\"\"r\"\r\n");
    // The middle record has quotes next to commas at both ends of a value: a quote and a comma
    // become three quotes, a comma and a quote. The plain records around it show that the quoting
    // of one line does not spill into its neighbours.
    QTest::newRow("plain records around a quoted one")
        << QList<QVariantList>{{QStringLiteral("one"), 1, QStringLiteral("two")},
                               {QStringLiteral("\","), 2, QStringLiteral(",\"")},
                               {QStringLiteral("three"), 3, QString()}}
        << QByteArray("\"one\",1,\"two\"\r\n"
                      "\"\"\",\",2,\",\"\"\"\r\n"
                      "\"three\",3,\"\"\r\n");
}

void TestTextExport::quotesInCommaValues() {
    QFETCH(QList<QVariantList>, records);
    QFETCH(QByteArray, lines);
    const QString table = Table({{QStringLiteral("A"), PdbFixture::String},
                                 {QStringLiteral("N"), PdbFixture::Int},
                                 {QStringLiteral("B"), PdbFixture::String}},
                                records);
    const QString target = tmp->Path(QStringLiteral("out.csv"));
    const TextExport::ExportResult result = Export(table, target, kComma);
    QVERIFY2(result.ok, qPrintable(result.reason));
    // The bytes are compared before Python is looked for, so this check holds even on a machine
    // where the rest is skipped.
    QCOMPARE(ReadBytes(target), QByteArray("A,N,B\r\n\r\n") + lines);

    // The second, empty row stands for the blank line after the names, which Python's csv reader
    // returns as a row without fields.
    QList<QStringList> rows{{QStringLiteral("A"), QStringLiteral("N"), QStringLiteral("B")}, {}};
    for (const QVariantList& r : records)
        rows.append({r[0].toString(), r[1].toString(), r[2].toString()});
    const ReaderCheck check = ReadBackWithPython(target, rows);
    // ran stays false when python3 is not found or does not start; that is a skip, while a reader
    // that ran and disagreed is a failure.
    if (!check.ran)
        QSKIP("python3 is not available");
    QVERIFY2(check.agrees, qPrintable(check.report));
}

void TestTextExport::everyTypeReadsBack_data() {
    QTest::addColumn<QString>("locale");
    // The first two locales write a decimal point, the last two a decimal comma, which is the same
    // character as the delimiter under test.
    for (const char* name : {"C", "en_US", "de_DE", "fr_FR"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

// Every type, read back by Python's csv module in every locale: String values as stored, the
// other fields as the access layer writes them (read here with a tab, whose lines are not
// quoted). Where numbers have a decimal comma, a Single's text holds the delimiter.
void TestTextExport::everyTypeReadsBack() {
    QFETCH(QString, locale);
    // Has to come before both the export and the later tab reading: the two are compared as text,
    // so their numbers must be formed under the same locale.
    QLocale::setDefault(QLocale(locale));
    // The last name holds quotes itself, so the names line needs quoting and doubling as well as
    // the values.
    const QList<Column> columns = {{QStringLiteral("S"), PdbFixture::String},
                                   {QStringLiteral("D"), PdbFixture::Date},
                                   {QStringLiteral("Y"), PdbFixture::Byte},
                                   {QStringLiteral("L"), PdbFixture::Boolean},
                                   {QStringLiteral("I"), PdbFixture::Int},
                                   {QStringLiteral("G"), PdbFixture::Long},
                                   {QStringLiteral("F"), PdbFixture::Single},
                                   {QStringLiteral("X"), PdbFixture::Double},
                                   {QStringLiteral("Say \"when\""), PdbFixture::Single}};
    // The String values mix commas, quotes, outer spaces and non-ASCII letters, while the numbers
    // reach for awkward texts: the limits -32768 and 2147483647, fractions that bring in the
    // decimal sign, and Singles as small as -0.000123 or as large as 3.0e20.
    const QList<QVariantList> records = {
        {QStringLiteral(" lead, \"and\" trail "), 46000.5, 255, true, -32768, 2147483647, 1.5f, 2.25, 12.5f},
        {QStringLiteral("\u00E9t\u00E9 \u20AC"), 0.0, 0, false, 7, -1, -0.000123f, 0.0, 1.0e20f},
        {QStringLiteral("\"\",\"\""), 2.75, 9, true, 0, 0, 3.0e20f, 1.0, -1234567.0f},
        {QStringLiteral("p\",1,\"q"), -1.25, 1, false, 1, 1, 0.5f, 0.0, 2.0f}};
    const QString table = Table(columns, records);
    const QString target = tmp->Path(QStringLiteral("all.csv"));
    const TextExport::ExportResult result = Export(table, target, kComma);
    QVERIFY2(result.ok, qPrintable(result.reason));

    // The first row is filled in below, once the database is open; the second stays empty for the
    // blank line after the names.
    QList<QStringList> rows{{}, {}};
    QVERIFY(modDB::OpenDatabase(table.chopped(4)));
    // A tab line carries no quoting, so splitting it at the tabs gives the plain names. This works
    // as long as no name or value here contains a tab.
    rows[0] = modDB::FieldNamesLine(kTab).split(kTab);
    // Set to True once, before the loop. The calls share this variable, and each is expected to
    // deliver the next record.
    qint16 first = modDB::True;
    QString line;
    for (const QVariantList& r : records) {
        // A return of -1 means that no record is left, so a table that ends early fails here and
        // not later as a puzzling difference in Python's report.
        QVERIFY(modDB::ReadRecordLine(first, line, kTab) != -1);
        QStringList fields = line.split(kTab);
        // A value containing a tab would add a field and shift those after it; the count catches
        // that before the String field is replaced.
        QCOMPARE(fields.size(), columns.size());
        // The tab line has dropped the outer spaces of the String value, but the comma file keeps
        // them. The first record's value, which starts and ends with a space, would not match
        // without this replacement.
        fields[0] = r[0].toString();
        rows.append(fields);
    }
    // Closed by hand because this test opened the database itself; cleanup expects the current
    // handle to be 0.
    modDB::CloseDatabase();

    const ReaderCheck check = ReadBackWithPython(target, rows);
    if (!check.ran)
        QSKIP("python3 is not available");
    QVERIFY2(check.agrees, qPrintable(check.report));
}

void TestTextExport::commaQuotesOnlyWhatNeedsIt_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QByteArray>("bytes");
    // The field names are Say "x", F (Single) and N (Int).
    const QByteArray header("\"Say \"\"x\"\"\",F,N\r\n\r\n");
    // With a decimal point no number contains the delimiter, so 12.5 and 1.5E+20 stay bare. The
    // name with quotes is still quoted in the header, since names follow the same rule as numbers.
    QTest::newRow("en_US: numbers as today") << QStringLiteral("en_US")
                                             << header + "\"a,b\",12.5,3\r\n"
                                                         "\"\",-0.25,-4\r\n"
                                                         "\"q\"\"\",1.5E+20,0\r\n"
                                                         "\"p\"\",1,\"\"q\",2,1\r\n";
    // Only numbers whose text really has a comma gain quotes: 12.5 becomes "12,5" in quotes, while
    // the Single 2.0 is written as a bare 2 and the Int values do not change.
    const QByteArray decimalComma = header + "\"a,b\",\"12,5\",3\r\n"
                                             "\"\",\"-0,25\",-4\r\n"
                                             "\"q\"\"\",\"1,5E+20\",0\r\n"
                                             "\"p\"\",1,\"\"q\",2,1\r\n";
    // Both locales expect identical bytes because the numbers chosen look the same in each; a
    // value whose text differs between German and French would need separate expectations.
    QTest::newRow("de_DE: decimal commas quoted") << QStringLiteral("de_DE") << decimalComma;
    QTest::newRow("fr_FR: decimal commas quoted") << QStringLiteral("fr_FR") << decimalComma;
}

// A value or name is quoted when it holds the delimiter or a quote; a String value keeps its
// quotes; everything else is written as it always was.
void TestTextExport::commaQuotesOnlyWhatNeedsIt() {
    QFETCH(QString, locale);
    QFETCH(QByteArray, bytes);
    // The default locale decides the decimal sign of the Single column, so it must be set before
    // either export runs.
    QLocale::setDefault(QLocale(locale));
    const QString table = Table({{QStringLiteral("Say \"x\""), PdbFixture::String},
                                 {QStringLiteral("F"), PdbFixture::Single},
                                 {QStringLiteral("N"), PdbFixture::Int}},
                                {{QStringLiteral("a,b"), 12.5f, 3},
                                 {QString(), -0.25f, -4},
                                 {QStringLiteral("q\""), 1.5e20f, 0},
                                 {QStringLiteral("p\",1,\"q"), 2.0f, 1}});
    const QString target = tmp->Path(QStringLiteral("out.csv"));
    const TextExport::ExportResult result = Export(table, target, kComma);
    QVERIFY2(result.ok, qPrintable(result.reason));
    QCOMPARE(ReadBytes(target), bytes);

    // The tab-delimited file is as it always was: nothing quoted.
    const QString tabs = tmp->Path(QStringLiteral("out.txt"));
    QVERIFY(Export(table, tabs, kTab).ok);
    // The comparison stops after the first String value because the next field is 12.5 or 12,5
    // depending on the locale. The start is enough to show a name with quotes and a value with a
    // comma both written bare.
    QVERIFY(ReadBytes(tabs).startsWith("Say \"x\"\tF\tN\r\n\r\na,b\t"));
}

// A record whose line is blank is written as a blank line; the export goes on to the end.
void TestTextExport::blankRecordDoesNotEndExport() {
    // An empty value and one of three spaces both give an empty line in a tab file with a single
    // String column, as outer spaces are dropped. The expected bytes thus have two empty lines
    // between a and b. A comma file would not do for this test, since an empty String is written
    // there as two quotes.
    const QString table = Table({{QStringLiteral("Only"), PdbFixture::String}},
                                {{QStringLiteral("a")}, {QString()}, {QStringLiteral("   ")}, {QStringLiteral("b")}});
    const QString target = tmp->Path(QStringLiteral("out.txt"));
    const TextExport::ExportResult result = Export(table, target, kTab);
    QVERIFY(result.ok);
    QCOMPARE(result.records, 4);
    QCOMPARE(ReadBytes(target), QByteArray("Only\r\n\r\na\r\n\r\n\r\nb\r\n"));
}

// Having no records is a success, not a failure: the target is still written, with the names and
// the blank line, and the record count is 0.
void TestTextExport::tableWithoutRecords() {
    const QString table = Table(kSmall, {});
    const QString target = tmp->Path(QStringLiteral("out.csv"));
    const TextExport::ExportResult result = Export(table, target, kComma);
    QVERIFY(result.ok);
    QCOMPARE(result.records, 0);
    QCOMPARE(ReadBytes(target), QByteArray("Name,Qty,Ok\r\n\r\n"));
    QCOMPARE(boxes.calls.size(), 0);
}

void TestTextExport::tableWithoutFieldsLeavesTargetAlone() {
    const QString table = Table({}, {});
    const QString target = tmp->Path(QStringLiteral("old.txt"));
    // The old content is there so that the test can tell an untouched target from one that was
    // emptied or rewritten.
    QVERIFY(TempDir::WriteAll(target, "old content\r\n"));
    const TextExport::ExportResult result = Export(table, target, kTab);
    QVERIFY(!result.ok);
    QCOMPARE(result.failure, ExportFailure::NoFields);
    QCOMPARE(ReadBytes(target), QByteArray("old content\r\n"));
    // Unlike the other refusals tested here, NoFields comes back only in the result, with no box
    // shown by the export.
    QCOMPARE(boxes.calls.size(), 0); // the caller reports it
}

void TestTextExport::sourceThatIsNoPdb() {
    const QString source = tmp->Path(QStringLiteral("notes.pdb"));
    // These are 15 bytes with the line feed, which is the figure the expected message gives twice:
    // as the offset and as the length of the file.
    QVERIFY(TempDir::WriteAll(source, "just some text\n"));
    const QString target = tmp->Path(QStringLiteral("out.txt"));
    const TextExport::ExportResult result = Export(source, target, kTab);
    QCOMPARE(result.failure, ExportFailure::NotAPdb);
    QVERIFY(!result.reason.isEmpty());
    QCOMPARE(boxes.calls.size(), 1);
    // The reason the file is none follows.
    QCOMPARE(boxes.calls[0].text,
             QStringLiteral(u"The file selected isn\u00B4t a PDB\r\n"
                            u"Invalid at offset 15: the file ends after 15 bytes, inside the 78-byte header."));
    QCOMPARE(boxes.calls[0].title, kTitle);
    QCOMPARE(boxes.calls[0].icon, int(platform::vbExclamation));
    // The source is refused before anything appears under the target's name, so a failed export
    // cannot be mistaken for an empty one.
    QVERIFY(!QFile::exists(target));
}

// The file is read once, each record checked as its line is formed: a broken record found after
// lines have reached the new file is refused as a broken head is, and the target is left as it was.
void TestTextExport::recordBrokenPastTheFirstBlock() {
    // Built directly rather than through Table(), because one record's raw bytes have to be
    // replaced before saving.
    PdbFixture table;
    table.AddField(QStringLiteral("Name"), PdbFixture::String).AddField(QStringLiteral("N"), PdbFixture::Long);
    // A tab line here has 34 characters of fixed text plus the number twice, a tab and the line
    // end, 47 bytes for five-digit numbers. The 19000 lines before the broken one come to about
    // 870,000 bytes, enough to be well under way when it is met.
    for (int i = 0; i < 20000; ++i)
        table.AddRecord({QStringLiteral("a name long enough to fill blocks %1").arg(i), i});
    // In UTF-8 the byte C3 must be followed by a continuation byte, and 28 is none. The explicit
    // length 8 is needed because the data contains zero bytes, at the first of which a plain C
    // string would end.
    table.records[19000].raw = QByteArray("\x00\x02\xC3\x28\x00\x00\x00\x00", 8); // text not UTF-8
    const QString source = tmp->Path(QStringLiteral("broken.pdb"));
    QVERIFY(table.Save(source));
    const QString target = tmp->Path(QStringLiteral("out.txt"));
    QVERIFY(TempDir::WriteAll(target, "old content\r\n"));
    // The same source and target serve all three rounds, which works only because a refused export
    // leaves the target alone. The last delimiter has two characters, so single-character handling
    // is not all that is tried.
    for (const QString& delimiter : {kTab, kComma, QStringLiteral(";;")}) {
        // init runs once per test and not once per round, so the recorder is emptied here to keep
        // the expected count at one.
        boxes = platform::ScriptedMessageBox();
        const TextExport::ExportResult result = Export(source, target, delimiter);
        QCOMPARE(result.failure, ExportFailure::NotAPdb);
        QCOMPARE(boxes.calls.size(), 1);
        QVERIFY2(
            boxes.calls[0].text.startsWith(QStringLiteral(u"The file selected isn\u00B4t a PDB\r\nInvalid at offset ")),
            qPrintable(boxes.calls[0].text));
        QCOMPARE(ReadBytes(target), QByteArray("old content\r\n"));
        // The two files are the source and the old target. Hidden entries are counted too, so a
        // partly written file left under a dot name would be noticed.
        QCOMPARE(QDir(tmp->Path(QString())).entryList(QDir::Files | QDir::Hidden).size(), 2);
    }
}

void TestTextExport::targetThatCannotBeWritten_data() {
    QTest::addColumn<QString>("target"); // inside the test folder
    QTest::addColumn<bool>("makeDirectory");
    // Here a folder already occupies the target's name; in the next row the parent folder does not
    // exist, and the export is not expected to create it.
    QTest::newRow("target is a folder") << QStringLiteral("out.txt") << true;
    QTest::newRow("folder missing") << QStringLiteral("missing/out.txt") << false;
}

// The attempt ends with a message naming the file and the reason; nothing is left behind.
void TestTextExport::targetThatCannotBeWritten() {
    QFETCH(QString, target);
    QFETCH(bool, makeDirectory);
    const QString table = Table(kSmall, {{QStringLiteral("a"), 1, true}});
    const QString path = tmp->Path(target);
    if (makeDirectory)
        QVERIFY(QDir().mkdir(path));
    // Taken after the folder is made, so that folder belongs to the expected listing and only what
    // the export itself leaves behind makes a difference.
    const QStringList before = FilesIn(tmp->Path(QString()));
    const TextExport::ExportResult result = Export(table, path, kComma);
    QVERIFY(!result.ok);
    QCOMPARE(result.failure, ExportFailure::WriteFailed);
    QCOMPARE(boxes.calls.size(), 1);
    QVERIFY2(boxes.calls[0].text.contains(QDir::toNativeSeparators(path)), qPrintable(boxes.calls[0].text));
    QVERIFY(boxes.calls[0].text.size() > QDir::toNativeSeparators(path).size() + 30); // carries a reason
    QCOMPARE(boxes.calls[0].title, kTitle);
    QCOMPARE(FilesIn(tmp->Path(QString())), before);
    // The listing of the test folder does not look into subfolders, so the folder in the target's
    // place is checked separately for stray files.
    if (makeDirectory)
        QCOMPARE(FilesIn(path), QStringList());
}

void TestTextExport::targetNamingTheSource_data() {
    QTest::addColumn<QString>("source"); // the base name handed to the export, in the folder
    QTest::addColumn<QString>("target"); // made to lead to UP.PDB
    QTest::addColumn<QString>("how");
    // The columns are QString, yet plain literals fit: Qt Test stores a const char* row value as a
    // QString.
    QTest::newRow("same name") << "UP.PDB"
                               << "UP.PDB"
                               << "";
    QTest::newRow("opened by the case-blind try") << "UP"
                                                  << "UP.PDB"
                                                  << "";
    QTest::newRow("another spelling") << "UP"
                                      << "sub/../UP.PDB"
                                      << "";
    QTest::newRow("symbolic link") << "UP"
                                   << "link.txt"
                                   << "symlink";
    // A hard link is a second directory entry for the same file, so resolving paths does not
    // reveal it as a link does; only the identity of the file itself shows the match.
    QTest::newRow("hard link") << "UP"
                               << "hard.txt"
                               << "hardlink";
}

// The file the access layer opened is compared by identity: no name or link of it is written.
void TestTextExport::targetNamingTheSource() {
    QFETCH(QString, source);
    QFETCH(QString, target);
    QFETCH(QString, how);
    const QString table = Table(kSmall, {{QStringLiteral("a"), 1, true}}, QStringLiteral("UP.PDB"));
    // The folder has to exist, or the system could not resolve the spelling sub/../UP.PDB and that
    // row would fail for another reason.
    QVERIFY(QDir().mkdir(tmp->Path(QStringLiteral("sub"))));
    const QString path = tmp->Path(target);
    // QFile::link makes path a symbolic link that points to the table. It has no counterpart for
    // hard links, which is why the other branch calls the POSIX function.
    if (how == QLatin1String("symlink"))
        QVERIFY(QFile::link(table, path));
    else if (how == QLatin1String("hardlink"))
        QCOMPARE(::link(QFile::encodeName(table).constData(), QFile::encodeName(path).constData()), 0);
    // Read before the export, since a write through any of these names would change the table
    // itself.
    const QByteArray original = ReadBytes(table);
    // Calls ExportToText directly because the source column already holds the name to hand over;
    // Export() would cut four more characters from it.
    const TextExport::ExportResult result = TextExport::ExportToText(tmp->Path(source), path, kTab, kTitle);
    QCOMPARE(result.failure, ExportFailure::SameFile);
    QCOMPARE(ReadBytes(table), original);
    QCOMPARE(boxes.calls.size(), 1);
    QCOMPARE(boxes.calls[0].text, TextExport::SameFileReason(path));
    QCOMPARE(boxes.calls[0].title, kTitle);
}

void TestTextExport::replacesAnOldTargetWhole() {
    const QString table = Table(kSmall, {{QStringLiteral("a"), 1, true}});
    const QString target = tmp->Path(QStringLiteral("out.txt"));
    // The old file is far longer than the 25 bytes that replace it, so writing over its start
    // without dropping the rest would leave a tail of x.
    QVERIFY(TempDir::WriteAll(target, QByteArray(100000, 'x')));
    QVERIFY(Export(table, target, kTab).ok);
    QCOMPARE(ReadBytes(target), QByteArray("Name\tQty\tOk\r\n\r\na\t1\tTrue\r\n"));
    // Beside the table only the target may remain: no backup and no working file.
    QCOMPARE(FilesIn(tmp->Path(QString())), QStringList({QStringLiteral("out.txt"), QStringLiteral("table.pdb")}));
}

// Format 1 means tab and 2 means comma, whatever the name says. With 0, or a value outside these
// such as 7, the extension decides: .csv in any letter case gives a comma, all else here a tab.
// Only the last extension counts, so a.csv.txt gets a tab, and a bare csv has no extension at all.
void TestTextExport::delimiterForTargetFormat_data() {
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("delimiter");
    QTest::newRow("tab chosen, csv name") << 1 << QStringLiteral("a.csv") << kTab;
    QTest::newRow("comma chosen, txt name") << 2 << QStringLiteral("a.txt") << kComma;
    QTest::newRow("typed .csv") << 0 << QStringLiteral("/x/a.csv") << kComma;
    QTest::newRow("typed .CSV") << 0 << QStringLiteral("a.CSV") << kComma;
    QTest::newRow("typed .Csv") << 0 << QStringLiteral("a.Csv") << kComma;
    QTest::newRow("typed .txt") << 0 << QStringLiteral("a.txt") << kTab;
    QTest::newRow("typed without extension") << 0 << QStringLiteral("csv") << kTab;
    QTest::newRow("typed .csv.txt") << 0 << QStringLiteral("a.csv.txt") << kTab;
    QTest::newRow("unknown format counts as none") << 7 << QStringLiteral("a.csv") << kComma;
}

void TestTextExport::delimiterForTargetFormat() {
    QFETCH(int, format);
    QFETCH(QString, target);
    QFETCH(QString, delimiter);
    QCOMPARE(TextExport::DelimiterFor(quint8(format), target), delimiter);
}

// No GUI application is created: the tests use no widgets, and the scripted recorder takes the
// place of real message boxes.
QTEST_GUILESS_MAIN(TestTextExport)
#include "test_TextExport.moc"
