// The access layer on real files: opening, record lines, typed writes from text, messages.
#include "fixtures/PdbFixture.h"
#include "fixtures/TempDir.h"
#include "pdb/TextForms.h"
#include "pdb/modDB.h"
#include "platform/AppContext.h"
#include "platform/MessageBox.h"
#include "platform/RuntimeError.h"
#include "support/ScriptedMessageBox.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTest>

#include <string>

// Each test writes a small database into a temporary folder, drives it through the modDB functions
// and compares record lines, return values and, where a write is refused or dropped, the bytes of
// the file. The modDB functions work on one current database, so a test opens it, acts, and closes
// it, often opening it again to see what reached the disk. That current database, the
// application's message box pointer and the default locale are global state, which init and
// cleanup set and put back around each test. The folder lasts as long as the test object, so tests
// that save under the same default name replace each other's file.
class TestModDB : public QObject {
    Q_OBJECT

    TempDir temp;
    // Records the messages instead of showing them. The application holds a plain pointer to this
    // member during a test, so it has to stay at the same address; init assigns a fresh value to
    // it rather than creating another object.
    platform::ScriptedMessageBox boxes;

    // Writes a fixture as <name>.pdb and returns the name without the extension.
    QString Make(const PdbFixture& xFixture, const QString& xName = QStringLiteral("table")) {
        const QString path = temp.Path(xName + QStringLiteral(".pdb"));
        // QVERIFY returns without a value and so does not fit a function that returns a string;
        // qFatal ends the whole run instead, since no test means anything without its file.
        if (!xFixture.Save(path))
            qFatal("cannot write fixture");
        // Without the extension, opening the result also exercises the step that adds ".pdb".
        // Tests that read the bytes of the file append the extension themselves.
        return temp.Path(xName);
    }

    // String "  abc  ", Int 42, Boolean true, and a second record.
    static PdbFixture ThreeFields() {
        PdbFixture f;
        f.AddField(QStringLiteral("Name"), PdbFixture::String)
            .AddField(QStringLiteral("Qty"), PdbFixture::Int)
            .AddField(QStringLiteral("Ok"), PdbFixture::Boolean);
        f.AddRecord({QStringLiteral("  abc  "), 42, 1});
        // A null text, a negative number and false: the opposite of the first record in each
        // column. Sorting by Qty has to move this record to the front, because -5 is below 42.
        f.AddRecord({QString(), -5, 0});
        return f;
    }

    // Joins the lines of the current database with line feeds. The flag starts at -1 to ask for
    // the first record, and the same variable goes into each later call, which moves on by one
    // record until the result is -1. Setting it back to -1 inside the loop would read the first
    // record forever.
    QString ReadAllLines(const QString& xDelimiter) {
        QStringList lines;
        qint16 first = -1;
        QString line;
        while (modDB::ReadRecordLine(first, line, xDelimiter) != -1)
            lines << line;
        return lines.join(QLatin1Char('\n'));
    }

private slots:
    // Qt Test runs this before each test function and before each row of its data. The new box has
    // no recorded calls, so counts start at zero, and the fixed locale keeps date and number texts
    // independent of the machine's settings.
    void init() {
        boxes = platform::ScriptedMessageBox();
        platform::App().messageBox = &boxes;
        QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    }
    // Runs after a failed test as well, so a database that an early return left open does not
    // carry over into the next one. It is closed while the message box is still installed.
    void cleanup() {
        modDB::CloseDatabase();
        platform::App().messageBox = nullptr;
        QLocale::setDefault(QLocale::c());
    }

    // Covers the full name, the name without its extension, a missing file and a file that is no
    // database. The handle is 0 and the file name empty whenever nothing is open.
    void openTriesNameThenWithExtension() {
        const QString base = Make(ThreeFields());
        QCOMPARE(modDB::OpenDatabase(base), modDB::True);
        QVERIFY(modDB::CurrentHandle() != 0);
        QCOMPARE(modDB::CurrentFileName(), base + QStringLiteral(".pdb")); // the name that opened
        modDB::CloseDatabase();
        QCOMPARE(modDB::CurrentHandle(), 0);
        QCOMPARE(modDB::CurrentFileName(), QString());
        QCOMPARE(modDB::OpenDatabase(base + QStringLiteral(".pdb")), modDB::True);
        QCOMPARE(modDB::CurrentFileName(), base + QStringLiteral(".pdb"));
        modDB::CloseDatabase();
        // A failed open leaves no handle behind, so a caller can rely on either the result or the
        // handle.
        QCOMPARE(modDB::OpenDatabase(temp.Path(QStringLiteral("missing"))), modDB::False);
        QCOMPARE(modDB::CurrentHandle(), 0);
        // An extension in capitals opens from the name cut before it.
        QVERIFY(ThreeFields().Save(temp.Path(QStringLiteral("LOUD.PDB"))));
        QCOMPARE(modDB::OpenDatabase(temp.Path(QStringLiteral("LOUD"))), modDB::True);
        QCOMPARE(modDB::CurrentFileName(), temp.Path(QStringLiteral("LOUD.PDB")));
        QCOMPARE(modDB::RecordCount(), 2);
        modDB::CloseDatabase();
        TempDir::WriteAll(temp.Path(QStringLiteral("junk.pdb")), "not a database at all");
        // The file is found by adding ".pdb" but does not decode, which gives the same False as a
        // missing file.
        QCOMPARE(modDB::OpenDatabase(temp.Path(QStringLiteral("junk"))), modDB::False);
        // None of the failed opens above shows a message; the caller learns of them from the
        // return value alone.
        QVERIFY(boxes.calls.isEmpty());
    }

    // A name that is there is the file opened, whether or not it is a database; the name with
    // ".pdb" added is tried only when nothing (or a folder) is there.
    void nameThatExistsIsTheFileOpened_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("tables"); // databases in the folder, separated by spaces
        QTest::addColumn<QString>("others"); // plain text files; "dir/" a folder, "name>" a dangling link
        QTest::addColumn<QString>("opened"); // empty: nothing opens
        QTest::newRow("bare name beside name.pdb") << "inv"
                                                   << "inv inv.pdb"
                                                   << ""
                                                   << "inv";
        // The text file under the exact name blocks the fallback: the result is False even though
        // inv.pdb beside it would open.
        QTest::newRow("bare name not a database, name.pdb is") << "inv"
                                                               << "inv.pdb"
                                                               << "inv"
                                                               << "";
        QTest::newRow("name.pdb not a database, name.pdb.pdb is") << "inv.pdb"
                                                                  << "inv.pdb.pdb"
                                                                  << "inv.pdb"
                                                                  << "";
        QTest::newRow("only with .pdb added") << "inv"
                                              << "inv.pdb"
                                              << ""
                                              << "inv.pdb";
        QTest::newRow("a folder under the name") << "inv"
                                                 << "inv.pdb"
                                                 << "inv/"
                                                 << "inv.pdb";
        // Qt's exists check follows links and reports false for this one, so such a check alone
        // would fall through to inv.pdb. The expected result counts the link itself as something
        // that is there.
        QTest::newRow("a link leading nowhere under the name") << "inv"
                                                               << "inv.pdb"
                                                               << "inv>"
                                                               << "";
        QTest::newRow("only with the extension in capitals") << "inv"
                                                             << "inv.PDB"
                                                             << ""
                                                             << "inv.PDB";
    }
    void nameThatExistsIsTheFileOpened() {
        QFETCH(QString, name);
        QFETCH(QString, tables);
        QFETCH(QString, others);
        QFETCH(QString, opened);
        // A folder for this row alone; files left by another row would change which names are
        // found.
        TempDir dir;
        // An empty column has to give no names at all. Without SkipEmptyParts it would give one
        // empty name, and the fixture would be saved to the path of the folder itself.
        for (const QString& table : tables.split(u' ', Qt::SkipEmptyParts))
            QVERIFY(ThreeFields().Save(dir.Path(table)));
        // The last character selects what is created and is cut off the name: "inv/" makes a
        // folder inv, "inv>" a link inv to a target that does not exist, and "inv" a text file.
        for (const QString& other : others.split(u' ', Qt::SkipEmptyParts)) {
            if (other.endsWith(u'/'))
                QVERIFY(QDir().mkpath(dir.Path(other.chopped(1))));
            else if (other.endsWith(u'>'))
                QVERIFY(QFile::link(dir.Path(QStringLiteral("nowhere")), dir.Path(other.chopped(1))));
            else
                QVERIFY(TempDir::WriteAll(dir.Path(other), "not a database\n"));
        }
        // One expected name covers both outcomes: when it is empty, the open has to return False
        // and the current file name has to be empty too.
        QCOMPARE(modDB::OpenDatabase(dir.Path(name)), opened.isEmpty() ? modDB::False : modDB::True);
        QCOMPARE(modDB::CurrentFileName(), opened.isEmpty() ? QString() : dir.Path(opened));
        modDB::CloseDatabase();
        QVERIFY(boxes.calls.isEmpty());
    }

    void recordLines_data() {
        QTest::addColumn<QString>("delimiter");
        QTest::addColumn<QString>("names");
        QTest::addColumn<QString>("lines");
        // With a tab, strings are trimmed and not quoted, so "  abc  " shows as abc. The second
        // record has an empty name, and its line therefore starts with the delimiter.
        QTest::newRow("tab") << "\t"
                             << "Name\tQty\tOk"
                             << "abc\t42\tTrue\n\t-5\tFalse";
        // The comma changes the strings, not just the separator: they are quoted and keep their
        // outer spaces, and an empty one becomes a pair of quotes. Numbers and Booleans stay bare,
        // as do the field names.
        QTest::newRow("comma quotes strings") << ","
                                              << "Name,Qty,Ok"
                                              << "\"  abc  \",42,True\n\"\",-5,False";
        // An empty delimiter is accepted and runs the values together, still with the trimmed,
        // unquoted strings of the tab form.
        QTest::newRow("empty delimiter") << ""
                                         << "NameQtyOk"
                                         << "abc42True\n-5False";
        QTest::newRow("two-character delimiter") << "; "
                                                 << "Name; Qty; Ok"
                                                 << "abc; 42; True\n; -5; False";
    }
    void recordLines() {
        QFETCH(QString, delimiter);
        QFETCH(QString, names);
        QFETCH(QString, lines);
        QVERIFY(modDB::OpenDatabase(Make(ThreeFields())));
        QCOMPARE(modDB::FieldNamesLine(delimiter), names);
        QCOMPARE(ReadAllLines(delimiter), lines);
    }

    void recordLineKeepsDelimitersAndQuotesInside() {
        PdbFixture f;
        f.AddField(QStringLiteral("Text"), PdbFixture::String).AddField(QStringLiteral("N"), PdbFixture::Long);
        f.AddRecord({QStringLiteral("say \"hi\", then go"), 7});
        QVERIFY(modDB::OpenDatabase(Make(f)));
        // Quotes inside the text are not doubled in this form, so the line cannot be split
        // reliably as CSV. The UTF-8 writer tested further down can double them.
        QCOMPARE(ReadAllLines(QStringLiteral(",")), QStringLiteral("\"say \"hi\", then go\",7"));
        QCOMPARE(ReadAllLines(QStringLiteral("\t")), QStringLiteral("say \"hi\", then go\t7"));
    }

    // Texts beyond ASCII in every line form: two-, three- and four-byte UTF-8, a leading U+FEFF
    // (part of the text), spaces and quotes around them.
    void textsBeyondAscii_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("trimmed");
        QTest::newRow("accents") << QStringLiteral("Zo\u00EB \u00C4ndersson")
                                 << QStringLiteral("Zo\u00EB \u00C4ndersson");
        QTest::newRow("ascii then CJK") << QStringLiteral("Tokyo \u6771\u4EAC") << QStringLiteral("Tokyo \u6771\u4EAC");
        // Characters above U+FFFF take two UTF-16 units in a QString and four bytes in UTF-8, so a
        // conversion that works on single units would break them. The outer spaces show that
        // trimming leaves the pairs whole.
        QTest::newRow("outside the BMP, spaced")
            << QStringLiteral("  \U0001F600 ok \U00010348  ") << QStringLiteral("\U0001F600 ok \U00010348");
        QTest::newRow("leading U+FEFF") << QStringLiteral("\uFEFFmark") << QStringLiteral("\uFEFFmark");
        QTest::newRow("quote and comma") << QStringLiteral("\u00AB\"a\", b\u00BB")
                                         << QStringLiteral("\u00AB\"a\", b\u00BB");
    }
    // Sends one text through four outputs that have to agree on its characters: the tab line, the
    // comma line, the UTF-8 writer in both forms, and the text of a single field. They differ only
    // in trimming, quoting and line ends.
    void textsBeyondAscii() {
        QFETCH(QString, text);
        QFETCH(QString, trimmed);
        PdbFixture f;
        f.AddField(QStringLiteral("T"), PdbFixture::String).AddField(QStringLiteral("N"), PdbFixture::Int);
        f.AddRecord({text, 3});
        QVERIFY(modDB::OpenDatabase(Make(f)));
        QCOMPARE(ReadAllLines(QStringLiteral("\t")), trimmed + QStringLiteral("\t3"));
        QCOMPARE(ReadAllLines(QStringLiteral(",")), QLatin1Char('"') + text + QStringLiteral("\",3"));
        std::string out;
        // Appends what it is given, so the checks hold however many blocks the output arrives in.
        // It also means the string has to be cleared between two runs.
        auto collect = [&out](std::string_view xBlock, qint64) {
            out += xBlock;
            return true;
        };
        // The reader opens the file by name for itself, while the same file is still the current
        // database.
        modDB::RecordReader reader;
        QVERIFY(reader.Open(modDB::CurrentFileName(), true));
        QCOMPARE(reader.WriteLinesUtf8('\t', false, collect), 1);
        QCOMPARE(QByteArray::fromStdString(out), (trimmed + QStringLiteral("\t3\r\n")).toUtf8());
        // With its second argument true, the writer doubles inner quotes, unlike ReadRecordLine: a
        // text holding "a" with its quotes comes out as ""a"" inside the outer pair. The expected
        // text is built the same way.
        QString quoted = text;
        quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        out.clear();
        QCOMPARE(reader.WriteLinesUtf8(',', true, collect), 1);
        QCOMPARE(QByteArray::fromStdString(out), (QLatin1Char('"') + quoted + QStringLiteral("\",3\r\n")).toUtf8());
        // FieldText takes a record ID, and reading the first line again is how the test gets one.
        qint16 again = -1;
        QString line;
        const qint32 id = modDB::ReadRecordLine(again, line, QStringLiteral("\t"));
        QCOMPARE(modDB::FieldText(id, 0), trimmed);
    }

    // The locale changes the date and the decimal sign only. True is not translated, and
    // 2147483647 gets no grouping marks in either row.
    void everyTypeText_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("line");
        QTest::newRow("en_US") << "en_US"
                               << "x\t12/17/2026 2:05:09 PM\t255\tTrue\t-32768\t2147483647\t1.5\t3.25";
        QTest::newRow("de_DE") << "de_DE"
                               << "x\t17.12.2026 14:05:09\t255\tTrue\t-32768\t2147483647\t1,5\t3,25";
    }
    void everyTypeText() {
        QFETCH(QString, locale);
        QFETCH(QString, line);
        // Has to come before the lines are read, because their texts are made with the default
        // locale.
        QLocale::setDefault(QLocale(locale));
        PdbFixture f;
        f.AddField(QStringLiteral("S"), PdbFixture::String)
            .AddField(QStringLiteral("D"), PdbFixture::Date)
            .AddField(QStringLiteral("B"), PdbFixture::Byte)
            .AddField(QStringLiteral("F"), PdbFixture::Boolean)
            .AddField(QStringLiteral("I"), PdbFixture::Int)
            .AddField(QStringLiteral("L"), PdbFixture::Long)
            .AddField(QStringLiteral("G"), PdbFixture::Single)
            .AddField(QStringLiteral("X"), PdbFixture::Double);
        // The integer values sit at the ends of their ranges: 255 for Byte, -32768 for Int and
        // 2147483647 for Long. A wrong width or sign would show at once.
        f.AddRecord(
            {QStringLiteral("x"), textforms::MakeDate(2026, 12, 17, 14, 5, 9), 255, 1, -32768, 2147483647, 1.5, 3.25});
        QVERIFY(modDB::OpenDatabase(Make(f)));
        QString got = ReadAllLines(QStringLiteral("\t"));
        // Newer locale data puts a narrow no-break space, U+202F, before AM and PM where older
        // data has a plain space. Replacing it lets one expected text serve both.
        got.replace(QChar(0x202F), QLatin1Char(' '));
        QCOMPARE(got, line);
        // The engine's Double type is none of the seven: empty text, left unchanged, alignment 0.
        QCOMPARE(modDB::FieldTypeName(7), QStringLiteral("Double"));
        // The arguments are column positions counted from 0, not type numbers: 7 is the Double
        // column X, 0 the String column S and 1 the Date column D. Of these, only the String
        // column has alignment 1.
        QCOMPARE(modDB::FieldAlignment(7), 0);
        QCOMPARE(modDB::FieldAlignment(0), 1);
        QCOMPARE(modDB::FieldAlignment(1), 0);
        QCOMPARE(modDB::FieldName(6), QStringLiteral("G"));
        QCOMPARE(modDB::FieldCount(), 8);
        QCOMPARE(modDB::RecordCount(), 1);
    }

    // With no records, the read returns -1 but still writes both output arguments: the flag goes
    // from -1 to 0 and the old line is cleared. A caller's loop therefore ends without showing
    // stale text.
    void emptyTableResetsFirstFlag() {
        PdbFixture f;
        f.AddField(QStringLiteral("A"), PdbFixture::String);
        QVERIFY(modDB::OpenDatabase(Make(f)));
        qint16 first = -1;
        QString line = QStringLiteral("stale");
        QCOMPARE(modDB::ReadRecordLine(first, line, QStringLiteral("\t")), -1);
        QCOMPARE(first, qint16(0));
        QVERIFY(line.isEmpty());
        modDB::DeleteAllRecords(); // nothing to delete, and it returns
        QCOMPARE(modDB::RecordCount(), 0);
    }

    // Without a database the calls return -1 or an empty text, and together they leave exactly two
    // messages. The two wordings differ slightly and use the acute accent U+00B4 instead of an
    // apostrophe, so they have to match to the character.
    void messagesWithoutDatabase() {
        qint16 first = -1;
        QString line;
        QCOMPARE(modDB::ReadRecordLine(first, line, QStringLiteral("\t")), -1);
        QCOMPARE(modDB::WriteFieldValue(1, 0, QStringLiteral("x")), -1);
        QCOMPARE(modDB::FieldNamesLine(QStringLiteral("\t")), QString());
        modDB::CloseDatabase(); // closing with no handle is accepted
        QCOMPARE(modDB::CurrentHandle(), 0);
        QCOMPARE(boxes.calls.size(), 2);
        QCOMPARE(boxes.calls[0].text, QStringLiteral("The PDB isn\u00B4t open"));
        QCOMPARE(boxes.calls[1].text, QStringLiteral("The PDB file isn\u00B4t open"));
        for (const auto& call : boxes.calls) {
            QCOMPARE(call.title, QStringLiteral("Error"));
            QCOMPARE(call.icon, int(platform::vbExclamation));
            QCOMPARE(call.buttons, int(platform::vbOKOnly));
        }
    }

    // Writing to an ID that is not in the table shows a message and returns -1, whereas deleting
    // one only returns False. The count therefore stays at 1 after the second call.
    void unknownRecordIdentifier() {
        QVERIFY(modDB::OpenDatabase(Make(ThreeFields())));
        QCOMPARE(modDB::WriteFieldValue(0xABCDE, 0, QStringLiteral("x")), -1);
        QCOMPARE(boxes.calls.size(), 1);
        QCOMPARE(boxes.calls[0].text, QStringLiteral("The specified index isn\u00B4t valid"));
        QCOMPARE(modDB::DeleteRecord(0xABCDE), modDB::False);
        QCOMPARE(boxes.calls.size(), 1);
    }

    void writeFieldValue_data() {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("shown");
        QTest::newRow("string keeps spaces") << 0 << "  padded  " << true << "padded";
        QTest::newRow("int") << 1 << "-7" << true << "-7";
        // Halves go to the even neighbour: 12.5 becomes 12, where ordinary rounding up would give
        // 13.
        QTest::newRow("int half to even") << 1 << "12.5" << true << "12";
        // Int is a signed 16-bit number that ends at 32767, so 40000 is refused instead of
        // wrapping to a negative value.
        QTest::newRow("int above range") << 1 << "40000" << false << "";
        QTest::newRow("int not a number") << 1 << "many" << false << "";
        // A Boolean field takes any of these texts without an error. Only the word true, in any
        // case and with spaces around it, stores True; "1", "yes" and an empty text store False.
        QTest::newRow("boolean true any case") << 2 << " tRUe " << true << "True";
        QTest::newRow("boolean 1 is false") << 2 << "1" << true << "False";
        QTest::newRow("boolean yes is false") << 2 << "yes" << true << "False";
        QTest::newRow("boolean empty is false") << 2 << "" << true << "False";
        QTest::newRow("byte 256") << 3 << "256" << false << "";
        QTest::newRow("byte 255") << 3 << "255" << true << "255";
        QTest::newRow("date no date") << 4 << "someday" << false << "";
        QTest::newRow("date iso") << 4 << "2026-12-17 14:05:00" << true << "12/17/2026 2:05:00 PM";
        // The nearest Single is about 1.00000012. The line shows the shorter 1.0000001, which
        // still reads back as the same stored value.
        QTest::newRow("single") << 5 << "1.0000001" << true << "1.0000001";
        QTest::newRow("long") << 6 << "-2147483648" << true << "-2147483648";
        // One more than the largest Long, 2147483647; the row before it is the smallest Long and
        // is accepted.
        QTest::newRow("long too big") << 6 << "2147483648" << false << "";
    }
    // Writes one value, closes, and judges the result from a fresh open, so that what is checked
    // comes from the file and not from memory. None of the rows may show a message, refused ones
    // included.
    void writeFieldValue() {
        QFETCH(int, field);
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(QString, shown);
        PdbFixture f;
        f.AddField(QStringLiteral("S"), PdbFixture::String)
            .AddField(QStringLiteral("I"), PdbFixture::Int)
            .AddField(QStringLiteral("F"), PdbFixture::Boolean)
            .AddField(QStringLiteral("B"), PdbFixture::Byte)
            .AddField(QStringLiteral("D"), PdbFixture::Date)
            .AddField(QStringLiteral("G"), PdbFixture::Single)
            .AddField(QStringLiteral("L"), PdbFixture::Long);
        f.AddRecord({QStringLiteral("old"), 1, 1, 1, 1.0, 1.0, 1});
        f.AddRecord({QStringLiteral("other"), 2, 0, 2, 2.0, 2.0, 2});
        const QString base = Make(f);
        // Taken before the database is opened, so that even a change made by opening or closing
        // would show in a refused row.
        const QByteArray before = TempDir::ReadAll(base + QStringLiteral(".pdb"));

        QVERIFY(modDB::OpenDatabase(base));
        qint16 first = -1;
        QString line, original;
        const qint32 id = modDB::ReadRecordLine(first, original, QStringLiteral("\t"));
        const qint32 result = modDB::WriteFieldValue(id, field, text);
        modDB::CloseDatabase();
        QVERIFY(boxes.calls.isEmpty());

        // A refused value returns -1 and leaves the file identical to the byte, header included.
        if (!ok) {
            QCOMPARE(result, -1);
            QCOMPARE(TempDir::ReadAll(base + QStringLiteral(".pdb")), before);
            return;
        }
        QCOMPARE(result, id);
        QVERIFY(modDB::OpenDatabase(base));
        first = -1;
        // The record keeps its ID when the file is written and opened again; a caller may hold on
        // to it.
        QCOMPARE(modDB::ReadRecordLine(first, line, QStringLiteral("\t")), id);
        line.replace(QChar(0x202F), QLatin1Char(' '));
        QCOMPARE(line.split(QLatin1Char('\t'))[field], shown);
        // Only that field changed, and the other record is untouched.
        QStringList expected = original.split(QLatin1Char('\t'));
        // The expected line is the original with one column replaced, so a change in any other
        // column fails the comparison. The original may hold U+202F in its date, which is why the
        // replacement is applied to the joined text.
        expected[field] = shown;
        QCOMPARE(line, expected.join(QLatin1Char('\t')).replace(QChar(0x202F), QLatin1Char(' ')));
        // The flag was changed by the read before, so this call moves on to the second record.
        QCOMPARE(modDB::ReadRecordLine(first, line, QStringLiteral("\t")) != -1, true);
        QVERIFY(line.startsWith(QStringLiteral("other\t2\tFalse\t2\t")));
        if (field == 0) {
            // The stored text keeps its spaces; only the shown form is trimmed.
            modDB::CloseDatabase();
            QVERIFY(modDB::OpenDatabase(base));
            first = -1;
            // The comma form is the one that quotes strings without trimming them, and so the one
            // that reveals the stored spaces.
            modDB::ReadRecordLine(first, line, QStringLiteral(","));
            QVERIFY(line.startsWith(QStringLiteral("\"  padded  \",")));
        }
    }

    void numberTextOneReadingForEveryType_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown"); // in the Int, Long and Single fields alike; empty: refused
        // In German the dot groups thousands, so this is 1500 and not one and a half. A parser
        // that fell back to the C locale would put 1.5 in the Single field.
        QTest::newRow("de_DE grouping") << "de_DE"
                                        << "1.500"
                                        << "1500";
        QTest::newRow("de_DE decimal comma") << "de_DE"
                                             << "1.500,0"
                                             << "1500";
        // The dot is no decimal sign here, and a single digit after it is no group of three.
        // Refusing the text in all three fields avoids storing 1 in one and 0.1 in another.
        QTest::newRow("de_DE 0.1 refused by all") << "de_DE"
                                                  << "0.1"
                                                  << "";
        QTest::newRow("en_US grouping") << "en_US"
                                        << "1,500"
                                        << "1500";
        QTest::newRow("fr_FR grouping") << "fr_FR"
                                        << "1\u202F500"
                                        << "1500";
    }
    // One text typed into the Int, Long and Single fields of one record is one number in each.
    void numberTextOneReadingForEveryType() {
        QFETCH(QString, locale);
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QLocale::setDefault(QLocale(locale));
        PdbFixture f;
        f.AddField(QStringLiteral("I"), PdbFixture::Int)
            .AddField(QStringLiteral("L"), PdbFixture::Long)
            .AddField(QStringLiteral("G"), PdbFixture::Single);
        f.AddRecord({1, 1, 1.0});
        const QString base = Make(f);
        QVERIFY(modDB::OpenDatabase(base));
        qint16 first = -1;
        QString line;
        const qint32 id = modDB::ReadRecordLine(first, line, QStringLiteral("\t"));
        // All three writes have to succeed or all three have to fail. A mixed result would mean
        // that the types read the same text differently.
        for (qint32 field = 0; field < 3; ++field)
            QCOMPARE(modDB::WriteFieldValue(id, field, text) != -1, !shown.isEmpty());
        first = -1;
        modDB::ReadRecordLine(first, line, QStringLiteral("\t"));
        modDB::CloseDatabase();
        // After a refusal the fields still hold the 1 they were created with, and the Single shows
        // it as "1" as well.
        const QString same = shown.isEmpty() ? QStringLiteral("1") : shown;
        QCOMPARE(line, QStringList({same, same, same}).join(QLatin1Char('\t')));
    }

    // Whatever a record line shows, writing it back changes no stored value.
    void shownTextWritesBackUnchanged() {
        // The two locales differ in the order of the date, the clock and the decimal sign, so the
        // round trip is tested with two different sets of texts.
        for (const char* name : {"en_US", "de_DE"}) {
            QLocale::setDefault(QLocale(QString::fromLatin1(name)));
            PdbFixture f;
            f.AddField(QStringLiteral("D"), PdbFixture::Date).AddField(QStringLiteral("G"), PdbFixture::Single);
            // The seconds matter: a line that showed only hours and minutes would write back
            // 23:59:00. The Single values are equally sensitive, as 0.1 has no exact binary form
            // and -3.4e38 lies near the end of the range.
            f.AddRecord({textforms::MakeDate(1850, 3, 4, 23, 59, 58), 0.1});
            f.AddRecord({textforms::MakeDate(1899, 12, 30, 12, 0, 1), -3.4e38});
            f.AddRecord({textforms::MakeDate(2030, 1, 1, 0, 0, 0), 1.0000001});
            const QString base = Make(f, QStringLiteral("roundtrip"));
            const QByteArray before = TempDir::ReadAll(base + QStringLiteral(".pdb"));
            QVERIFY(modDB::OpenDatabase(base));
            qint16 first = -1;
            QString line;
            qint32 id;
            // Records are written while the same loop is still reading, so a write must not
            // disturb the position of the next read.
            while ((id = modDB::ReadRecordLine(first, line, QStringLiteral("\t"))) != -1) {
                const QStringList parts = line.split(QLatin1Char('\t'));
                QCOMPARE(modDB::WriteFieldValue(id, 0, parts[0]), id);
                QCOMPARE(modDB::WriteFieldValue(id, 1, parts[1]), id);
            }
            modDB::CloseDatabase();
            const QByteArray after = TempDir::ReadAll(base + QStringLiteral(".pdb"));
            // Equal but for the modification date and number (header bytes 40..51) and dirty bits.
            QCOMPARE(after.size(), before.size());
            // The comparison starts at the schema and so leaves out the parts that may differ. The
            // offset is worked out for each file from its own bytes.
            QCOMPARE(after.mid(PdbFixture::SchemaOffset(after)), before.mid(PdbFixture::SchemaOffset(before)));
        }
    }

    // Closes and opens the file between the steps, so that additions, sorting and deletions are
    // checked as they were stored.
    void addDeleteSort() {
        const QString base = Make(ThreeFields());
        QVERIFY(modDB::OpenDatabase(base));
        // The default record has an empty text, 0 and False. By Qty it belongs between -5 and 42,
        // which the lines after the sort confirm.
        modDB::AddDefaultRecord();
        QCOMPARE(modDB::RecordCount(), 3);
        QCOMPARE(modDB::SortDatabase(QStringLiteral("Qty, Name")), modDB::True);
        // An unknown field name gives False and leaves the order of the successful sort in place,
        // as the lines read after reopening show.
        QCOMPARE(modDB::SortDatabase(QStringLiteral("Nope")), modDB::False);
        modDB::CloseDatabase();

        QVERIFY(modDB::OpenDatabase(base));
        QCOMPARE(ReadAllLines(QStringLiteral("\t")), QStringLiteral("\t-5\tFalse\n\t0\tFalse\nabc\t42\tTrue"));
        qint16 first = -1;
        QString line;
        const qint32 id = modDB::ReadRecordLine(first, line, QStringLiteral("\t"));
        QCOMPARE(modDB::DeleteRecord(id), modDB::True);
        // The ID is gone after the first call, so deleting it again reports False and the count
        // drops by one only.
        QCOMPARE(modDB::DeleteRecord(id), modDB::False);
        QCOMPARE(modDB::RecordCount(), 2);
        modDB::CloseDatabase();

        QVERIFY(modDB::OpenDatabase(base));
        QCOMPARE(ReadAllLines(QStringLiteral("\t")), QStringLiteral("\t0\tFalse\nabc\t42\tTrue"));
        modDB::DeleteAllRecords();
        QCOMPARE(modDB::RecordCount(), 0);
        modDB::CloseDatabase();
        QVERIFY(modDB::OpenDatabase(base));
        QCOMPARE(modDB::RecordCount(), 0);
        // Deleting all records keeps the fields: the table can still be opened and used.
        QCOMPARE(modDB::FieldNamesLine(QStringLiteral("\t")), QStringLiteral("Name\tQty\tOk"));
    }

    // A command that ends in an error leaves its handle current; the next open drops it
    // with its changes, so the file stays as it was.
    void replacedHandleDropsChanges() {
        const QString base = Make(ThreeFields());
        const QByteArray before = TempDir::ReadAll(base + QStringLiteral(".pdb"));
        QVERIFY(modDB::OpenDatabase(base));
        // The deletion is held in memory until the close. Opening the same file again without
        // closing discards it, so the count is back at 2.
        modDB::DeleteAllRecords();
        QVERIFY(modDB::OpenDatabase(base));
        QCOMPARE(modDB::RecordCount(), 2);
        modDB::CloseDatabase();
        QCOMPARE(TempDir::ReadAll(base + QStringLiteral(".pdb")), before);
    }

    // A write that cannot happen at close is an error, and no handle stays current.
    void failedWriteAtCloseRaises() {
        const QString base = Make(ThreeFields());
        QVERIFY(modDB::OpenDatabase(base));
        // Leaves a change waiting, so that the close has something to write. Without one there
        // would be no write to fail.
        modDB::AddDefaultRecord();
        // Someone else rewrites the file meanwhile.
        PdbFixture other = ThreeFields();
        other.modificationNumber = 7;
        other.AddRecord({QStringLiteral("theirs"), 1, 1});
        QVERIFY(other.Save(base + QStringLiteral(".pdb")));
        bool raised = false;
        // The exception is caught here so that the checks after it can run; the flag makes the
        // test fail if the close succeeds quietly.
        try {
            modDB::CloseDatabase();
        } catch (const platform::RuntimeError& e) {
            raised = true;
            QVERIFY(!e.description.isEmpty());
        }
        QVERIFY(raised);
        // The handle is dropped even though the close raised an error, which also lets cleanup
        // close again without a second exception.
        QCOMPARE(modDB::CurrentHandle(), 0);
        // The other writer's version stays whole: the waiting record is neither merged into it nor
        // written over it.
        QCOMPARE(TempDir::ReadAll(base + QStringLiteral(".pdb")), other.Build());
    }

    // Why a write was refused: the file's reason in the library's words, or nothing when the
    // value was at fault. The file is unchanged either way.
    void writeFailureSaysWhy_data() {
        QTest::addColumn<QString>("cause");
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("failure");
        QTest::newRow("value does not convert") << "" << 1 << "forty" << QString();
        QTest::newRow("value out of range") << "" << 1 << "40000" << QString();
        QTest::newRow("read-only file") << "read-only" << 1 << "5"
                                        << QStringLiteral("The database file or its folder is read-only.");
        QTest::newRow("changed since open")
            << "changed" << 1 << "5"
            << QStringLiteral("The database file was changed by someone else since it was opened.");
        // The text alone is 65,534 bytes, which leaves one byte below the limit, and the 16-bit
        // Int needs two.
        QTest::newRow("record too long") << "" << 0 << QString(65534, u'x')
                                         << QStringLiteral("The record would be longer than 65,535 bytes.");
    }
    void writeFailureSaysWhy() {
        QFETCH(QString, cause);
        QFETCH(int, field);
        QFETCH(QString, value);
        QFETCH(QString, failure);
        const QString base = Make(ThreeFields());
        const QString file = base + QStringLiteral(".pdb");
        QVERIFY(modDB::OpenDatabase(base));
        QCOMPARE(modDB::CurrentFileName(), file);
        qint16 first = -1;
        QString line;
        const qint32 id = modDB::ReadRecordLine(first, line, QStringLiteral("\t"));
        // What the file has to hold in the end. When someone else changes it, that version takes
        // the place of this one, because the refused write must not overwrite it.
        QByteArray expected = TempDir::ReadAll(file);
        if (cause == u"read-only") {
            QVERIFY(QFile::setPermissions(file, QFile::ReadOwner));
        } else if (cause == u"changed") {
            PdbFixture other = ThreeFields();
            other.AddRecord({QStringLiteral("theirs"), 1, 1});
            QVERIFY(other.Save(file));
            expected = other.Build();
        }
        // The refusal comes from this call and not from the later close, so the reason is read
        // while the database is still open.
        QCOMPARE(modDB::WriteFieldValue(id, field, value), -1);
        QCOMPARE(modDB::WriteFailure(), failure);
        modDB::CloseDatabase();
        // Gives back the write permission, since later tests save their fixture under the same
        // name.
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        QCOMPARE(TempDir::ReadAll(file), expected);
        // The reason is handed to the caller as text only; no message is shown for it.
        QCOMPARE(boxes.calls.size(), 0);
    }
};

// Runs the tests with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestModDB)
#include "test_modDB.moc"
