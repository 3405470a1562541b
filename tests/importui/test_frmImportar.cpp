// Tests of the import window: exports that import back to the same table, the first line read as
// names or as data, a type changed in the preview, a value that does not convert, Cancel in the middle, the replace
// question and a target that is the text itself, with scripted boxes and dialogs.
#include "export/TextExport.h"
#include "fixtures/TempDir.h"
#include "importui/frmImportar.h"
#include "pdb/PdbStatus.h"
#include "pdb/format/FieldTypes.h"
#include "pdb/format/PdbDecoder.h"
#include "pdb/format/PdbFormat.h"
#include "pdb/os/FileLock.h"
#include "platform/AppContext.h"
#include "platform/FileDialogs.h"
#include "platform/MessageBox.h"
#include "platform/widgets/ToolbarControl.h"
#include "support/ScriptedFileDialogs.h"
#include "support/ScriptedMessageBox.h"
#include "support/ToolWindowCase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A file that cannot be opened gives the same empty array as an empty file, so tests that care
// about the difference ask QFileInfo as well.
QByteArray ReadBytes(const QString& xPath) {
    QFile file(xPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Ends the program on failure, because a QVERIFY in a helper would only return from the helper and
// let the test go on with a bad fixture.
void WriteBytes(const QString& xPath, const QByteArray& xBytes) {
    QFile file(xPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(xBytes) != xBytes.size())
        qFatal("cannot write a fixture");
}

} // namespace

// Each test fills the window, presses Aceptar and compares the messages, the preview and the file
// made. The members form, area, tmp, boxes, dialogs and opened come from ToolWindowCase, and
// QObject has to stay the first base for moc.
class TestFrmImportar : public QObject, support::ToolWindowCase<frmImportar> {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void exportImportsBack_data();
    void exportImportsBack();
    void firstLineNamesOrData_data();
    void firstLineNamesOrData();
    void namesChoiceFollowedByPreviewAndImport();
    void shortRowWithoutNames();
    void typeChangedInPreview();
    void valueThatDoesNotConvert();
    void cancelLeavesNoFile();
    void existingTargetAsksFirst();
    void targetThatIsTheSource();
    void sourceThatIsNoFileIsNamed_data();
    void sourceThatIsNoFileIsNamed();
    void targetLockedOrNoFileIsKept_data();
    void targetLockedOrNoFileIsKept();
    void typedSourceNotReadOnClose_data();
    void typedSourceNotReadOnClose();

private:
    void Fill(const QString& xSource, const QString& xTarget);
    void Accept();
    QStringList Texts() const;
    QStringList Headers() const;
    // Gives the fields as "name:type" and sets xRecords on the way, so the count may be read only
    // after the call.
    QStringList Schema(const QString& xPath, qsizetype& xRecords) const;
    // The type list the preview shows now for a column (a reread replaces the lists).
    QComboBox* TypeOf(int xColumn) const {
        // Row 0 of the preview holds the type lists and the records start at row 1. The result is
        // null when the cell holds no list, as in an empty preview.
        return qobject_cast<QComboBox*>(
            form->findChild<QTableWidget*>(QStringLiteral("grdVista"))->cellWidget(0, xColumn));
    }
};

void TestFrmImportar::init() {
    ShowWindow();
}

void TestFrmImportar::cleanup() {
    CloseWindow();
    // exportImportsBack changes the default locale of the whole process; without this the tests
    // after it would run with the last one it set.
    QLocale::setDefault(QLocale::system());
}

// The source through its "..." dialog (which reads the preview), the target typed.
void TestFrmImportar::Fill(const QString& xSource, const QString& xTarget) {
    // The answer must be waiting before the click, since the dialog is asked for within it.
    dialogs.answers << platform::FileDialogResult{false, xSource, 1};
    QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("cmdSeleccionarOrigen")), Qt::LeftButton);
    // Keys add to what the box already holds, so this is meant for a window whose target is still
    // empty.
    QTest::keyClicks(form->findChild<QLineEdit*>(QStringLiteral("txtArchivoDestino")), xTarget);
}

void TestFrmImportar::Accept() {
    auto* toolbar = form->findChild<platform::ToolbarControl*>(QStringLiteral("tlbOpciones"));
    toolbar->Button(QStringLiteral("Aceptar"))->trigger();
}

// Gives the texts in the order they were shown, so a comparison checks number, order and wording
// at once.
QStringList TestFrmImportar::Texts() const {
    QStringList texts;
    for (const platform::MessageBoxCall& call : boxes.calls)
        texts << call.text;
    return texts;
}

// The preview's column captions, each with the type its list shows.
QStringList TestFrmImportar::Headers() const {
    // Builds the same "name:type" form as Schema, so one expected list can be held against both
    // the preview and the file.
    auto* grid = form->findChild<QTableWidget*>(QStringLiteral("grdVista"));
    QStringList headers;
    for (int c = 0; c < grid->columnCount(); ++c)
        headers << grid->horizontalHeaderItem(c)->text() + QLatin1Char(':') + TypeOf(c)->currentText();
    return headers;
}

QStringList TestFrmImportar::Schema(const QString& xPath, qsizetype& xRecords) const {
    const auto table = pdb::PdbDecoder::Decode(ReadBytes(xPath));
    QStringList schema;
    // -1 marks a file that does not decode and keeps it apart from a table with no records, which
    // gives 0.
    xRecords = table ? qsizetype(table->records.size()) : -1;
    if (table)
        for (const pdb::PdbField& f : table->fields)
            schema << f.name + QLatin1Char(':') + pdb::TypeName(f.type);
    return schema;
}

void TestFrmImportar::exportImportsBack_data() {
    QTest::addColumn<QString>("sample");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("extension");
    // Two samples, two locales and two extensions make eight rows.
    for (const char* sample : {"customers", "inventory"})
        for (const char* locale : {"en_US", "de_DE"})
            for (const char* extension : {"txt", "csv"})
                QTest::addRow("%s %s %s", sample, locale, extension)
                    << QString::fromLatin1(sample) << QString::fromLatin1(locale) << QString::fromLatin1(extension);
}

// Exports a sample, imports the text through the window and exports the result again. Equal texts
// mean that the import lost nothing the export can express, without a look into the database
// itself.
void TestFrmImportar::exportImportsBack() {
    QFETCH(QString, sample);
    QFETCH(QString, locale);
    QFETCH(QString, extension);
    // Set before the first export and kept through the second, so that both texts are written
    // under one locale. German uses the comma as its decimal sign, which is also the delimiter of
    // the csv rows.
    QLocale::setDefault(QLocale(locale));
    const QString first = tmp->Path(QStringLiteral("first.") + extension);
    const QString delimiter = extension == QLatin1String("csv") ? QStringLiteral(",") : QStringLiteral("\t");
    QVERIFY(TextExport::ExportToText(QStringLiteral(QM_SAMPLES_DIR "/") + sample, first, delimiter, QStringLiteral("t"))
                .ok);

    const QString imported = tmp->Path(QStringLiteral("imported.pdb"));
    Fill(first, imported);
    // Yes to the offer to open the new database, which is why its path is expected in opened.
    boxes.answers << platform::vbYes;
    Accept();
    QCOMPARE(boxes.calls.size(), 1); // only the offer to open it
    QCOMPARE(opened, QStringList{imported});

    const QString second = tmp->Path(QStringLiteral("second.") + extension);
    QVERIFY(TextExport::ExportToText(imported, second, delimiter, QStringLiteral("t")).ok);
    // Compared byte for byte, so line ends, quoting and number forms count as well as the values.
    QCOMPARE(ReadBytes(second), ReadBytes(first));
}

void TestFrmImportar::firstLineNamesOrData_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("names");
    QTest::addColumn<QStringList>("schema");
    QTest::addColumn<int>("records");
    const QStringList nameQty{QStringLiteral("Name:String"), QStringLiteral("Qty:Long")};
    const QStringList plain{QStringLiteral("Field1:String"), QStringLiteral("Field2:Long")};
    // The blank line between the names and the records is neither a record nor a reason to read
    // the names as data, so two records remain.
    QTest::newRow("the export's shape") << QByteArray("Name,Qty\r\n\r\nA,1\r\nB,2\r\n") << true << nameQty << 2;
    QTest::newRow("words over values") << QByteArray("Name,Qty\r\nA,1\r\nB,2\r\n") << true << nameQty << 2;
    // The 1 is a value and not a word, so the whole line counts as data and the columns get the
    // names Field1 and Field2.
    QTest::newRow("a number on the first line") << QByteArray("A,1\r\nB,2\r\n") << false << plain << 2;
    QTest::newRow("a Boolean on the first line")
        << QByteArray("A,True\r\nB,False\r\n") << false
        << QStringList{QStringLiteral("Field1:String"), QStringLiteral("Field2:Boolean")} << 2;
    // Names have to differ from each other, so a line that repeats a text is taken as data.
    QTest::newRow("the same text twice") << QByteArray("A,A\r\nB,C\r\n") << false
                                         << QStringList{QStringLiteral("Field1:String"),
                                                        QStringLiteral("Field2:String")}
                                         << 2;
    // An empty name makes the line data too. The second column then holds an empty value and a 1
    // and comes out as String, not Long.
    QTest::newRow("an empty value") << QByteArray("Name,\r\nA,1\r\n") << false
                                    << QStringList{QStringLiteral("Field1:String"), QStringLiteral("Field2:String")}
                                    << 2;
    // With a single line there is nothing below for names to head; the 7 becomes the one record of
    // a Long column.
    QTest::newRow("one line of data") << QByteArray("7\r\n") << false << QStringList{QStringLiteral("Field1:Long")}
                                      << 1;
}

// The box starts as the first line suggests, and the preview and the import follow it.
void TestFrmImportar::firstLineNamesOrData() {
    QFETCH(QByteArray, text);
    QFETCH(bool, names);
    QFETCH(QStringList, schema);
    QFETCH(int, records);
    const QString source = tmp->Path(QStringLiteral("first.csv"));
    WriteBytes(source, text);
    const QString target = tmp->Path(QStringLiteral("first.pdb"));
    Fill(source, target);
    QCOMPARE(form->findChild<QCheckBox*>(QStringLiteral("chkNombres"))->isChecked(), names);
    QCOMPARE(Headers(), schema);
    // The extra row is the one with the type lists: two records make three rows.
    QCOMPARE(form->findChild<QTableWidget*>(QStringLiteral("grdVista"))->rowCount(), records + 1);
    boxes.answers << platform::vbNo;
    Accept();
    QCOMPARE(boxes.calls.size(), 1);
    // The message has a singular form, which the row with one record checks.
    const QString told = records == 1 ? QStringLiteral("1 record was") : QStringLiteral("%1 records were").arg(records);
    QCOMPARE(boxes.calls[0].text, told + QStringLiteral(" imported into ") + target + QStringLiteral(". Open it now?"));
    qsizetype made = 0;
    // The file is held against the same list as the preview was, so what the user saw is what was
    // written. The call also sets made for the next line.
    QCOMPARE(Schema(target, made), schema);
    QCOMPARE(made, qsizetype(records));
}

// Cleared by the user, the first line becomes a record and the names a plain series; set
// again, the names come back. The choice holds when the same source is read again.
void TestFrmImportar::namesChoiceFollowedByPreviewAndImport() {
    const QString source = tmp->Path(QStringLiteral("stock.txt"));
    WriteBytes(source, "Name\tQty\r\nA\t1\r\nB\t2\r\n");
    const QString target = tmp->Path(QStringLiteral("stock.pdb"));
    Fill(source, target);
    auto* names = form->findChild<QCheckBox*>(QStringLiteral("chkNombres"));
    QVERIFY(names->isChecked());
    // The space key toggles the box as a user would, and it needs the focus for that.
    names->setFocus();
    QTest::keyClick(names, Qt::Key_Space);
    QVERIFY(!names->isChecked());
    // The second column turns from Long to String because "Qty" is now one of its values, next to
    // 1 and 2.
    QCOMPARE(Headers(), QStringList({QStringLiteral("Field1:String"), QStringLiteral("Field2:String")}));
    auto* grid = form->findChild<QTableWidget*>(QStringLiteral("grdVista"));
    // Row 0 holds the lists, so row 1 is the former line of names, and its caption counts it as
    // record 1.
    QCOMPARE(grid->item(1, 1)->text(), QStringLiteral("Qty"));
    QCOMPARE(grid->verticalHeaderItem(1)->text(), QStringLiteral("1"));

    // The first line still looks like names, so a box set afresh by this second reading would be
    // checked again; that it stays clear shows the user's choice was kept.
    dialogs.answers << platform::FileDialogResult{false, source, 1};
    QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("cmdSeleccionarOrigen")), Qt::LeftButton);
    QVERIFY(!names->isChecked());
    boxes.answers << platform::vbNo;
    Accept();
    qsizetype made = 0;
    QCOMPARE(Schema(target, made), QStringList({QStringLiteral("Field1:String"), QStringLiteral("Field2:String")}));
    // The line of names counts as a record here, with A and B after it.
    QCOMPARE(made, qsizetype(3));

    QTest::keyClick(names, Qt::Key_Space);
    QCOMPARE(Headers(), QStringList({QStringLiteral("Name:String"), QStringLiteral("Qty:Long")}));
    // Back to two records and the row of lists, as when the source was first read.
    QCOMPARE(grid->rowCount(), 3);
}

// With the first line as data its values set the row width, and a shorter row names its line.
void TestFrmImportar::shortRowWithoutNames() {
    const QString source = tmp->Path(QStringLiteral("short.csv"));
    WriteBytes(source, "A,1\r\nB,2\r\nC\r\n");
    const QString target = tmp->Path(QStringLiteral("short.pdb"));
    Fill(source, target);
    QCOMPARE(Texts(),
             QStringList{source + QStringLiteral(" cannot be imported: line 3: 1 value where the first line has 2")});
    QVERIFY(!form->findChild<QCheckBox*>(QStringLiteral("chkNombres"))->isChecked());
    // A refused text leaves the preview wholly empty, without even the row of type lists.
    QCOMPARE(form->findChild<QTableWidget*>(QStringLiteral("grdVista"))->rowCount(), 0);
    Accept();
    QCOMPARE(boxes.calls.size(), 2); // read again, refused again
    QVERIFY(!QFileInfo::exists(target));
}

void TestFrmImportar::typeChangedInPreview() {
    const QString source = tmp->Path(QStringLiteral("codes.csv"));
    WriteBytes(source, "Code,Qty\r\n\r\n7,1\r\n12,2\r\n");
    const QString target = tmp->Path(QStringLiteral("codes.pdb"));
    Fill(source, target);
    QComboBox* code = TypeOf(0);
    QVERIFY(code);
    // Both codes, 7 and 12, are whole numbers, so Long is what the window suggests until the user
    // changes it.
    QCOMPARE(code->currentText(), QStringLiteral("Long"));
    code->setFocus();
    QTest::keyClick(code, Qt::Key_Home); // String, the first of the list
    QCOMPARE(code->currentText(), QStringLiteral("String"));
    Accept();
    const auto table = pdb::PdbDecoder::Decode(ReadBytes(target));
    QVERIFY(table);
    QCOMPARE(table->fields[0].type, quint8(pdb::ftString));
    // The column left alone keeps its suggested type, so a change in one list does not spread to
    // the next.
    QCOMPARE(table->fields[1].type, quint8(pdb::ftLong));
    QCOMPARE(table->records.size(), size_t(2));
}

void TestFrmImportar::valueThatDoesNotConvert() {
    const QString source = tmp->Path(QStringLiteral("sizes.txt"));
    WriteBytes(source, "Size\r\n\r\n1\r\n2\r\n300\r\n");
    const QString target = tmp->Path(QStringLiteral("sizes.pdb"));
    Fill(source, target);
    QComboBox* size = TypeOf(0);
    size->setFocus();
    // Home selects String, and two steps down pass Date and reach Byte, which ends at 255 and so
    // cannot hold 300.
    QTest::keyClick(size, Qt::Key_Home);
    QTest::keyClick(size, Qt::Key_Down);
    QTest::keyClick(size, Qt::Key_Down); // Byte
    QCOMPARE(size->currentText(), QStringLiteral("Byte"));
    Accept();
    // The failure is the only message: there is no offer to open a database, as none was made.
    QCOMPARE(boxes.calls.size(), 1);
    QVERIFY2(boxes.calls[0].text.contains(QStringLiteral("line 5")), qPrintable(boxes.calls[0].text));
    QVERIFY(!QFileInfo::exists(target));
    QVERIFY(opened.isEmpty());
}

void TestFrmImportar::cancelLeavesNoFile() {
    QByteArray text("N\r\n\r\n");
    // Enough records that the import pauses for events before it is done; with a short text it
    // could end before the timer fires.
    for (int i = 0; i < 20000; ++i)
        text += QByteArray::number(i) + "\r\n";
    const QString source = tmp->Path(QStringLiteral("many.txt"));
    WriteBytes(source, text);
    const QString target = tmp->Path(QStringLiteral("many.pdb"));
    Fill(source, target);
    auto* cancel = form->findChild<QPushButton*>(QStringLiteral("cmdCancelar"));
    // The button is off while nothing runs, is on during the import, as the timer's code checks,
    // and must be off again at the end.
    QVERIFY(!cancel->isEnabled());
    // Clicked while the import runs: the timer fires in the import's first pause for events.
    QTimer::singleShot(0, cancel, [cancel] {
        // A failed check here leaves only this function, so the click is skipped and the import
        // runs to its end; the test then also fails on the target that exists.
        QVERIFY(cancel->isEnabled());
        QTest::mouseClick(cancel, Qt::LeftButton);
    });
    Accept();
    QVERIFY(!QFileInfo::exists(target));
    // Cancelling is the user's own act and is not reported, and no offer to open follows either.
    QVERIFY(boxes.calls.isEmpty());
    QVERIFY(!cancel->isEnabled());
    // Only the source is left in the folder, so a partly written file under another name would be
    // noticed as well.
    QCOMPARE(QDir(tmp->Path(QString())).entryList(QDir::Files), QStringList{QStringLiteral("many.txt")});
}

void TestFrmImportar::existingTargetAsksFirst() {
    const QString source = tmp->Path(QStringLiteral("a.csv"));
    WriteBytes(source, "N\r\n\r\n1\r\n");
    const QString target = tmp->Path(QStringLiteral("a.pdb"));
    // Not a database on purpose: these bytes show whether the file was kept, and a successful
    // decode later shows that it was replaced.
    WriteBytes(target, "old");
    Fill(source, target);
    boxes.answers << platform::vbNo;
    Accept();
    // After No nothing else is said and nothing is written.
    QCOMPARE(Texts(), QStringList{QStringLiteral("The target file already exist, replace it?")});
    QCOMPARE(ReadBytes(target), QByteArray("old"));

    boxes.answers << platform::vbYes << platform::vbNo;
    Accept();
    // The calls add up over both attempts: one question answered No, then the question answered
    // Yes and the offer to open.
    QCOMPARE(boxes.calls.size(), 3);
    QVERIFY(pdb::PdbDecoder::Decode(ReadBytes(target)));
}

void TestFrmImportar::targetThatIsTheSource() {
    const QString source = tmp->Path(QStringLiteral("b.csv"));
    const QByteArray text("N\r\n\r\n1\r\n");
    WriteBytes(source, text);
    const QString link = tmp->Path(QStringLiteral("b.pdb"));
    // The link has another name and extension than the text, so a comparison of the two names
    // would miss that they are one file.
    QVERIFY(::symlink(QFile::encodeName(source).constData(), QFile::encodeName(link).constData()) == 0);
    Fill(source, link);
    boxes.answers << platform::vbYes;
    Accept();
    // One message, and it is the refusal: the target exists, yet the question about replacing it
    // does not come up first.
    QCOMPARE(boxes.calls.size(), 1);
    QVERIFY2(boxes.calls[0].text.contains(QStringLiteral("is the text being imported")),
             qPrintable(boxes.calls[0].text));
    // Writing through the link would have destroyed the text being read, so its bytes are checked
    // too.
    QCOMPARE(ReadBytes(source), text);
}

void TestFrmImportar::sourceThatIsNoFileIsNamed_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("told");
    // The message has an acute accent in place of an apostrophe, so it is written as an escape and
    // has to match exactly.
    QTest::newRow("nothing there") << "none" << QStringLiteral(u"The source file doesn\u00B4t exist");
    QTest::newRow("a folder") << "folder" << QStringLiteral("file to open is a directory");
    QTest::newRow("a named pipe") << "pipe" << QStringLiteral("it is a named pipe, not a regular file");
    QTest::newRow("an empty file") << "empty" << QStringLiteral("the file is empty");
}

// A source that is no regular file is told for what it is, not as a name that does not exist.
void TestFrmImportar::sourceThatIsNoFileIsNamed() {
    QFETCH(QString, kind);
    QFETCH(QString, told);
    const QString source = tmp->Path(QStringLiteral("d.csv"));
    // The kind "none" matches no branch and leaves the path empty. For the pipe, an ordinary open
    // for reading would wait for a writer that never comes, so the window has to tell what it is
    // before reading it.
    if (kind == QLatin1String("folder"))
        QVERIFY(QDir().mkdir(source));
    else if (kind == QLatin1String("pipe"))
        QCOMPARE(::mkfifo(QFile::encodeName(source).constData(), 0600), 0);
    else if (kind == QLatin1String("empty"))
        WriteBytes(source, QByteArray());
    const QString target = tmp->Path(QStringLiteral("d.pdb"));
    // setText moves no focus and does not signal that editing is finished, unlike typing and
    // leaving the box, so the one message counted below belongs to Accept.
    form->findChild<QLineEdit*>(QStringLiteral("txtArchivoOrigen"))->setText(source);
    form->findChild<QLineEdit*>(QStringLiteral("txtArchivoDestino"))->setText(target);
    Accept();
    QCOMPARE(boxes.calls.size(), 1);
    QVERIFY2(boxes.calls[0].text.contains(told), qPrintable(boxes.calls[0].text));
    QVERIFY(!QFileInfo::exists(target));
}

void TestFrmImportar::targetLockedOrNoFileIsKept_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("told");
    // The expected text is taken from the status itself, so the test follows a change in its
    // wording.
    QTest::newRow("another writer holds the lock") << "lock" << pdb::DbStatusText(pdb::dbErrLocked);
    QTest::newRow("a named pipe") << "pipe" << QStringLiteral("it is a named pipe, not a regular file");
}

// The import waits for the database's lock as every writer does and, refused it, writes
// nothing; a target that is no regular file is never replaced.
void TestFrmImportar::targetLockedOrNoFileIsKept() {
    QFETCH(QString, kind);
    QFETCH(QString, told);
    const QString source = tmp->Path(QStringLiteral("c.csv"));
    WriteBytes(source, "N\r\n\r\n1\r\n");
    const QString target = tmp->Path(QStringLiteral("c.pdb"));
    // Holds the lock for as long as the object lives, so it has to outlast Accept; for the pipe it
    // stays null, which later tells the two kinds apart.
    std::unique_ptr<pdb::os::FileLock> held;
    if (kind == QLatin1String("lock")) {
        WriteBytes(target, "old");
        // Starts as Failed, so that Held can only have been set by Take.
        pdb::os::FileLock::Status status = pdb::os::FileLock::Status::Failed;
        held = pdb::os::FileLock::Take(target, 0, status);
        QCOMPARE(status, pdb::os::FileLock::Status::Held);
    } else {
        QCOMPARE(::mkfifo(QFile::encodeName(target).constData(), 0600), 0);
    }
    Fill(source, target);
    boxes.answers << platform::vbYes; // replace it
    Accept();
    // The question about replacing comes first and is answered Yes; the refusal follows as the
    // second message, so consent alone does not get the file written.
    QCOMPARE(boxes.calls.size(), 2);
    QVERIFY2(boxes.calls[1].text.startsWith(QStringLiteral("The text was not imported; no file was written.")) &&
                 boxes.calls[1].text.contains(told),
             qPrintable(boxes.calls[1].text));
    struct stat st {};
    // Looks at the name itself without opening it. Reading the pipe back as the locked file is
    // read could block, so its kind is checked instead of its contents.
    QCOMPARE(::lstat(QFile::encodeName(target).constData(), &st), 0);
    if (held)
        QCOMPARE(ReadBytes(target), QByteArray("old"));
    else
        QVERIFY(S_ISFIFO(st.st_mode));
    // Let go before the folder is listed, so what the test itself holds does not count. The list
    // takes in hidden entries to show any leftover file, and system ones because Qt counts a named
    // pipe among them.
    held.reset();
    QCOMPARE(
        QDir(tmp->Path(QString())).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
        (QStringList{QStringLiteral("c.csv"), QStringLiteral("c.pdb")}));
}

void TestFrmImportar::typedSourceNotReadOnClose_data() {
    QTest::addColumn<bool>("wholeArea");
    QTest::newRow("the import window closed") << false;
    QTest::newRow("the document area closed") << true;
}

// The source box loses the focus as the windows close: the text typed in it is not read then,
// so no message comes up and nothing is shown in a window on its way out.
void TestFrmImportar::typedSourceNotReadOnClose() {
    QFETCH(bool, wholeArea);
    // A box can take the focus only in an active window, and without the focus there would be none
    // to lose on closing.
    QVERIFY(QTest::qWaitForWindowActive(area));
    auto* source = form->findChild<QLineEdit*>(QStringLiteral("txtArchivoOrigen"));
    source->setFocus();
    QTRY_VERIFY(source->hasFocus());
    // This file is never created, so reading the box on the way out would bring up a message about
    // it.
    QTest::keyClicks(source, tmp->Path(QStringLiteral("missing.csv")));
    if (wholeArea) {
        area->close();
    } else {
        form->close();
        // The subwindow leaves the area only once later events are handled, so the test waits; a
        // message raised in that time is still caught below.
        QTRY_VERIFY(area->subWindowList().isEmpty());
    }
    QCOMPARE(Texts(), QStringList());
}

// Supplies main with a QApplication, which the widgets need. The moc output is included after it
// because the class with Q_OBJECT is declared in a source file and not in a header.
QTEST_MAIN(TestFrmImportar)
#include "test_frmImportar.moc"
