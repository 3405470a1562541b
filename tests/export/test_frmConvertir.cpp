// Tests of the export window: the "Aceptar" rules, the two file choosers, the checks and
// questions before an export, the delimiter choice and "Volver", with scripted boxes and dialogs.
#include "ExportTestSupport.h"
#include "export/frmConvertir.h"
#include "fixtures/TempDir.h"
#include "pdb/modDB.h"
#include "platform/AppContext.h"
#include "platform/FileDialogs.h"
#include "platform/MessageBox.h"
#include "platform/widgets/QtFileDialogs.h"
#include "platform/widgets/ToolbarControl.h"
#include "support/ModalDialogs.h"
#include "support/ScriptedFileDialogs.h"
#include "support/ScriptedMessageBox.h"

#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QtTest>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace exporttest;

namespace {

// The tests compare every box and label text character by character, so these strings must match
// the window's own wording exactly, spelling included.
const QString kCaption = QStringLiteral("PDB Convertion to CSV Format");
const QString kDone = QStringLiteral("The convertion was sucessfull");
const QString kNotConverted = QStringLiteral(u"The PDB file couldn\u00B4t be converted");
// This is the complete export of the table from SaveSmallTable: header, an empty line, then one
// row, each line ended by CR LF. Tab output leaves the text value a unquoted, while the comma
// output in typedTargetFollowsExtension_data wraps it in quotes.
const QByteArray kTabExport("Name\tQty\tOk\r\n\r\na\t1\tTrue\r\n");

// A message box as "text|title|buttons|icon".
QString Box(const QString& xText, const QString& xTitle = kCaption, int xButtons = platform::vbOKOnly,
            int xIcon = platform::vbExclamation) {
    // The numbers are filled in after the texts, so a text must not still hold a marker such as %1
    // or it would swallow the button value. The markers %R and %T pass through untouched, because
    // arg only replaces a percent sign followed by a digit.
    return QStringLiteral("%1|%2|%3|%4").arg(xText, xTitle).arg(xButtons).arg(xIcon);
}

// Every name in a folder, dangling links, pipes and devices included.
QStringList Entries(const QString& xFolder) {
    // QDir::System is what brings dangling links, pipes and devices into the list; without it a
    // stray one would go unnoticed. Sorting by name lets two listings be compared directly.
    return QDir(xFolder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

QString Question(const QString& xText) {
    return Box(xText, kCaption, platform::vbYesNo, platform::vbQuestion);
}

} // namespace

// Each test row runs against its own temporary folder, MDI area and window, with message boxes and
// file dialogs replaced by scripted ones. A test queues its answers first, drives the window, then
// compares the recorded boxes and the bytes on disk. Qt Test finds the tests by their private
// slots, and a slot ending in _data supplies the rows for the slot of the same name without that
// ending.
class TestFrmConvertir : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls init and cleanup around every data row, not just once per test function, so no
    // row sees the files or answers of another.
    void init();
    void cleanup();
    void windowAndControls();
    void acceptEnabling_data();
    void acceptEnabling();
    void acceptFollowsEveryChange();
    void sourceChooser();
    void targetChooserSetsDelimiter_data();
    void targetChooserSetsDelimiter();
    void saveDialogLeavesTheReplaceQuestionToTheWindow();
    void typedTargetFollowsExtension_data();
    void typedTargetFollowsExtension();
    void checksAndQuestions_data();
    void checksAndQuestions();
    void targetThatIsTheSource_data();
    void targetThatIsTheSource();
    void targetLinkOrSpecialFile_data();
    void targetLinkOrSpecialFile();
    void staysOpenForAnotherExport();
    void shortSourceNameIsPassedWhole();
    void sourcePickedIsTheFileRead_data();
    void sourcePickedIsTheFileRead();
    void volverClosesTheWindow();

private:
    frmConvertir* Open();
    // The name x is only a way to get at the folder: the file part is dropped again, so
    // /some/dir/x gives /some/dir/. The trailing slash matters, because the expected folder
    // messages continue straight after it, as in %Rnew/.
    QString Root() const { return QFileInfo(tmp->Path(QStringLiteral("x"))).absolutePath() + QLatin1Char('/'); }
    QString SaveSmallTable(const QString& xName = QStringLiteral("table.pdb"));
    // The controls are looked up by object name on every call, always in the window held by form.
    // Renaming one in the window makes the lookup return null and the tests crash on it.
    QLineEdit* Source() const { return form->findChild<QLineEdit*>(QStringLiteral("txtArchivoOrigen")); }
    QLineEdit* Target() const { return form->findChild<QLineEdit*>(QStringLiteral("txtArchivoDestino")); }
    platform::ToolbarControl* Toolbar() const {
        return form->findChild<platform::ToolbarControl*>(QStringLiteral("tlbOpciones"));
    }
    QStringList Boxes() const;

    // The test owns tmp and area and frees both in cleanup; form belongs to area and must not be
    // deleted separately.
    TempDir* tmp = nullptr;
    QMdiArea* area = nullptr;
    frmConvertir* form = nullptr;
    // The application context holds the addresses of these two members, so they are reset by
    // assignment and stay in the same place for the whole run.
    platform::ScriptedMessageBox boxes;
    platform::ScriptedFileDialogs dialogs;
};

void TestFrmConvertir::init() {
    tmp = new TempDir;
    // Assigning fresh objects drops the recorded calls and any unused answers of the previous row,
    // which would otherwise shift the answers of this one.
    boxes = platform::ScriptedMessageBox();
    dialogs = platform::ScriptedFileDialogs();
    // The scripted boxes and dialogs go in before the window opens, so nothing the window does can
    // bring up a real modal box and block the run.
    platform::App().messageBox = &boxes;
    platform::App().fileDialogs = &dialogs;
    area = new QMdiArea;
    area->resize(800, 600);
    area->show();
    form = Open();
}

void TestFrmConvertir::cleanup() {
    // Deleting the area destroys every window still open in it. It goes first, while the scripted
    // boxes are still installed, in case a window shows something as it closes.
    delete area;
    platform::App().messageBox = nullptr;
    platform::App().fileDialogs = nullptr;
    // No database may remain open after a test. This is checked once the windows are gone, so that
    // anything they close on destruction counts too.
    QCOMPARE(modDB::CurrentHandle(), 0);
    delete tmp;
}

// The form is itself an MDI subwindow, so the area takes it over as it is and deletes it with the
// rest; callers must not free it.
frmConvertir* TestFrmConvertir::Open() {
    auto* window = new frmConvertir;
    area->addSubWindow(window);
    window->show();
    return window;
}

// The table has one column each of text, integer and boolean and a single row. kTabExport and the
// headers and bytes in the data rows are written for exactly this content, so any change here has
// to be made there as well.
QString TestFrmConvertir::SaveSmallTable(const QString& xName) {
    const QString path = tmp->Path(xName);
    // A failure ends the whole run through qFatal, because QVERIFY returns without a value and so
    // cannot be used in a function that returns a string.
    if (!SaveTable(path,
                   {{QStringLiteral("Name"), PdbFixture::String},
                    {QStringLiteral("Qty"), PdbFixture::Int},
                    {QStringLiteral("Ok"), PdbFixture::Boolean}},
                   {{QStringLiteral("a"), 1, true}}))
        qFatal("cannot write a fixture");
    return path;
}

// Boxes are listed in the order they were shown, so comparing the list checks the sequence of
// questions and results as well as their wording.
QStringList TestFrmConvertir::Boxes() const {
    QStringList shown;
    for (const platform::MessageBoxCall& call : boxes.calls)
        shown << Box(call.text, call.title, call.buttons, call.icon);
    return shown;
}

void TestFrmConvertir::windowAndControls() {
    QCOMPARE(form->windowTitle(), kCaption);
    // Equal minimum and maximum sizes mean that the user cannot resize the window.
    QCOMPARE(form->minimumSize(), form->maximumSize());
    QVERIFY(!(form->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QCOMPARE(Toolbar()->Keys(), QStringList({QStringLiteral("Aceptar"), QStringLiteral("Volver")}));
    QCOMPARE(Toolbar()->ButtonToolTip(QStringLiteral("Aceptar")), QStringLiteral("Sort"));
    QCOMPARE(Toolbar()->ButtonToolTip(QStringLiteral("Volver")), QStringLiteral("Close"));
    QCOMPARE(form->findChild<QGroupBox*>(QStringLiteral("fraConvertir"))->title(), QStringLiteral("File"));
    QStringList labels;
    for (const QLabel* label : form->findChildren<QLabel*>())
        labels << label->text();
    // The order in which child labels are found follows the widget tree, not the layout, so they
    // are sorted first. The search covers all nested widgets, so one more label anywhere in the
    // window makes this comparison fail.
    labels.sort();
    QCOMPARE(labels, QStringList({QStringLiteral("&Source:"), QStringLiteral("&Target:")}));
    for (const char* name : {"cmdSeleccionarOrigen", "cmdSeleccionarDestino"})
        QCOMPARE(form->findChild<QPushButton*>(QLatin1String(name))->text(), QStringLiteral("..."));
    QVERIFY(Source()->text().isEmpty());
    QVERIFY(Target()->text().isEmpty());
}

// A name counts only if something other than spaces is left in it: three spaces leave the button
// off, while "  a " with " b  " turns it on.
void TestFrmConvertir::acceptEnabling_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("both empty") << QString() << QString() << false;
    QTest::newRow("source alone") << QStringLiteral("a.pdb") << QString() << false;
    QTest::newRow("target alone") << QString() << QStringLiteral("a.txt") << false;
    QTest::newRow("both") << QStringLiteral("a.pdb") << QStringLiteral("a.txt") << true;
    QTest::newRow("source only spaces") << QStringLiteral("   ") << QStringLiteral("a.txt") << false;
    QTest::newRow("target only spaces") << QStringLiteral("a.pdb") << QStringLiteral(" ") << false;
    QTest::newRow("spaces around names") << QStringLiteral("  a ") << QStringLiteral(" b  ") << true;
}

void TestFrmConvertir::acceptEnabling() {
    QFETCH(QString, source);
    QFETCH(QString, target);
    QFETCH(bool, enabled);
    // The text arrives one key at a time, so the rule is applied after each character and the
    // check sees the state after the last one. An empty string types nothing and leaves the field
    // in its initial state.
    QTest::keyClicks(Source(), source);
    QTest::keyClicks(Target(), target);
    QCOMPARE(Toolbar()->ButtonEnabled(QStringLiteral("Aceptar")), enabled);
}

// The fields are changed here by setText, by the chooser and by clear instead of by typing, and
// the button must follow each of these ways.
void TestFrmConvertir::acceptFollowsEveryChange() {
    const QString aceptar = QStringLiteral("Aceptar");
    QVERIFY(!Toolbar()->ButtonEnabled(aceptar));
    Source()->setText(QStringLiteral("a.pdb"));
    QVERIFY(!Toolbar()->ButtonEnabled(aceptar));
    // A queued answer carries the chosen path and, last, the number of the file type picked in the
    // dialog.
    dialogs.answers.append({false, tmp->Path(QStringLiteral("b.txt")), 1});
    QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("cmdSeleccionarDestino")), Qt::LeftButton);
    QVERIFY(Toolbar()->ButtonEnabled(aceptar));
    Source()->clear();
    QVERIFY(!Toolbar()->ButtonEnabled(aceptar));
    Source()->setText(QStringLiteral("a.pdb"));
    // Both fields now hold text, but the target is only spaces, so the button has to go off again.
    Target()->setText(QStringLiteral("  "));
    QVERIFY(!Toolbar()->ButtonEnabled(aceptar));
    // A click on the disabled button runs nothing.
    Toolbar()->Click(aceptar);
    // An attempted export ends in a box, even one with a blank name, so an empty list shows that
    // the click did not start one.
    QCOMPARE(boxes.calls.size(), 0);
}

void TestFrmConvertir::sourceChooser() {
    auto* button = form->findChild<QPushButton*>(QStringLiteral("cmdSeleccionarOrigen"));
    Source()->setText(QStringLiteral("typed.pdb"));
    QTest::mouseClick(button, Qt::LeftButton); // no answer queued: cancelled
    QCOMPARE(Source()->text(), QStringLiteral("typed.pdb"));
    QCOMPARE(dialogs.requests.size(), 1);
    // This reference points into the list of requests, so all its checks come before the next
    // click, which adds an entry and may move the list in memory.
    const platform::FileDialogRequest& request = dialogs.requests[0];
    QVERIFY(!request.save);
    QCOMPARE(request.title, QStringLiteral("Select PDB to be converted"));
    QCOMPARE(request.filter, QStringLiteral("*.pdb"));
    QCOMPARE(request.defaultExt, QStringLiteral("*.pdb"));
    // What already stands in the field is offered to the dialog as the starting name.
    QCOMPARE(request.fileName, QStringLiteral("typed.pdb"));

    // The path does not need to exist, because choosing a file only fills the field; the checks on
    // the source come at the export.
    dialogs.answers.append({false, QStringLiteral("/data/chosen.pdb"), 1});
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(Source()->text(), QStringLiteral("/data/chosen.pdb"));
}

void TestFrmConvertir::targetChooserSetsDelimiter_data() {
    QTest::addColumn<int>("fileType");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<int>("offered"); // the type the next dialog shows first
    // The rows pair each file type with matching, contrary and unrelated names. For type 2 with
    // out.txt the name wins: the header has tabs and the next dialog starts on type 1. With
    // out.dat the name decides nothing, so type 2 stays and gives commas.
    const QByteArray tabs("Name\tQty\tOk\r\n"), commas("Name,Qty,Ok\r\n");
    QTest::newRow("Tab Delimited") << 1 << QStringLiteral("out.txt") << tabs << 1;
    QTest::newRow("Comma Delimited") << 2 << QStringLiteral("out.csv") << commas << 2;
    QTest::newRow("Comma Delimited, .txt name") << 2 << QStringLiteral("out.txt") << tabs << 1;
    QTest::newRow("Tab Delimited, .csv name") << 1 << QStringLiteral("out.csv") << commas << 2;
    QTest::newRow("Tab Delimited, .CSV name") << 1 << QStringLiteral("OUT.CSV") << commas << 2;
    QTest::newRow("Comma Delimited, other name") << 2 << QStringLiteral("out.dat") << commas << 2;
    QTest::newRow("Tab Delimited, other name") << 1 << QStringLiteral("out.dat") << tabs << 1;
}

// The chosen name's extension sets the delimiter, whatever type the dialog showed; a name with
// neither extension takes the type chosen. A later cancelled dialog keeps it.
void TestFrmConvertir::targetChooserSetsDelimiter() {
    QFETCH(int, fileType);
    QFETCH(QString, name);
    QFETCH(QByteArray, header);
    QFETCH(int, offered);
    Source()->setText(SaveSmallTable());
    // This text is there to be found again as the starting name in the first request, and to be
    // replaced by the chosen path.
    Target()->setText(QStringLiteral("typed"));
    auto* button = form->findChild<QPushButton*>(QStringLiteral("cmdSeleccionarDestino"));
    const QString target = tmp->Path(name);
    dialogs.answers.append({false, target, fileType});
    QTest::mouseClick(button, Qt::LeftButton);
    // The second dialog serves two checks: cancelling must leave the chosen path alone, and its
    // request reveals which type the window now remembers.
    QTest::mouseClick(button, Qt::LeftButton); // cancelled
    QCOMPARE(Target()->text(), target);

    const platform::FileDialogRequest& request = dialogs.requests[0];
    QVERIFY(request.save);
    QVERIFY(request.title.isEmpty());
    QCOMPARE(request.defaultExt, QStringLiteral("*.txt"));
    QCOMPARE(request.filter, QStringLiteral("Tab Delimited (*.txt)|*.txt|Comma Delimited(*.csv)|*.csv"));
    QCOMPARE(request.fileName, QStringLiteral("typed"));
    // The type offered follows the delimiter in force, not the type last picked: type 1 with
    // out.csv makes the next dialog start on 2.
    QCOMPARE(dialogs.requests[1].filterIndex, offered);

    Toolbar()->Click(QStringLiteral("Aceptar"));
    QCOMPARE(Boxes(), QStringList{Box(kDone)});
    // The header constant already ends with CR LF, so the added pair checks the empty line that
    // separates it from the rows.
    QVERIFY(ReadBytes(target).startsWith(header + "\r\n"));
}

// The system's save dialog takes an existing name without a question of its own: the window
// asks once, at the export.
void TestFrmConvertir::saveDialogLeavesTheReplaceQuestionToTheWindow() {
    // This object lives only in this function, so the scripted dialogs are put back as soon as the
    // real dialog has closed.
    platform::QtFileDialogs system;
    platform::App().fileDialogs = &system;
    Source()->setText(SaveSmallTable());
    const QString target = tmp->Path(QStringLiteral("there.csv"));
    // The target has to exist beforehand, since a save dialog has reason to ask about replacing
    // only then.
    QVERIFY(TempDir::WriteAll(target, "old\n"));
    auto* button = form->findChild<QPushButton*>(QStringLiteral("cmdSeleccionarDestino"));
    // A single handler is supplied for a single expected dialog. If the save dialog raised its own
    // replace question, the count checked below would no longer be 1.
    const int shown =
        support::RunWithDialogs([button] { QTest::mouseClick(button, Qt::LeftButton); }, {[&target](QDialog* xDialog) {
                                    // Until the dialog is the active window there is no reliable
                                    // focus widget, and the next line would find nothing or the
                                    // wrong control.
                                    QVERIFY(QTest::qWaitForWindowActive(xDialog));
                                    // The dialog is expected to open with the cursor in its file
                                    // name field; the cast gives null if the focus is on anything
                                    // but a line edit.
                                    auto* name = qobject_cast<QLineEdit*>(QApplication::focusWidget());
                                    QVERIFY(name);
                                    name->selectAll();
                                    QTest::keyClicks(name, target);
                                    QTest::keyClick(name, Qt::Key_Return);
                                }});
    platform::App().fileDialogs = &dialogs;
    QCOMPARE(shown, 1);
    QCOMPARE(Target()->text(), target);
    // The one Yes is for the window's own replace question; the closing box has only an OK button
    // and needs no answer.
    boxes.answers = {platform::vbYes};
    Toolbar()->Click(QStringLiteral("Aceptar"));
    QCOMPARE(Boxes(),
             QStringList({Question(QStringLiteral("The target file already exist, replace it?")), Box(kDone)}));
    QVERIFY(ReadBytes(target).startsWith("Name,Qty,Ok\r\n"));
}

// With no dialog involved, the extension alone decides, in either letter case, and a name without
// one gets tabs. In the comma rows only the text value is quoted, not the header, the number or
// the boolean.
void TestFrmConvertir::typedTargetFollowsExtension_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray comma("Name,Qty,Ok\r\n\r\n\"a\",1,True\r\n");
    QTest::newRow(".csv") << QStringLiteral("out.csv") << comma;
    QTest::newRow(".CSV") << QStringLiteral("OUT.CSV") << comma;
    QTest::newRow(".txt") << QStringLiteral("out.txt") << kTabExport;
    QTest::newRow("no extension") << QStringLiteral("out") << kTabExport;
}

void TestFrmConvertir::typedTargetFollowsExtension() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    Source()->setText(SaveSmallTable());
    Target()->setText(tmp->Path(name));
    // The export is called directly instead of through the toolbar, so the result does not depend
    // on the button being enabled.
    form->ConvertFile();
    QCOMPARE(Boxes(), QStringList{Box(kDone)});
    QCOMPARE(ReadBytes(tmp->Path(name)), bytes);
}

void TestFrmConvertir::checksAndQuestions_data() {
    QTest::addColumn<QString>("source");   // "table", "missing", "text", "nofields", or a literal
    QTest::addColumn<QString>("target");   // relative to the test folder; "%" makes it blank
    QTest::addColumn<QString>("existing"); // "file" (old target), "folder" (empty target folder), ""
    // Answers are used up in order by the yes/no questions, so a row needs one per question and
    // none for the boxes that only inform.
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<QStringList>("shown"); // "%R" stands for the test folder, a final "*" for any rest
    QTest::addColumn<QString>("left");      // the target afterwards: "new", "old", "none"

    const QString replace = Question(QStringLiteral("The target file already exist, replace it?"));
    // The folder is named with its trailing slash, and %R is filled in later because the temporary
    // folder does not exist yet while the rows are built.
    const QString createFolder =
        Question(QStringLiteral("The Folder %Rnew/ not exist.\r\nDo you want to create this Folder?"));
    const int yes = platform::vbYes;
    const int no = platform::vbNo;

    // Blank names cannot get past the disabled button, but the export checks them again itself,
    // which the direct call in the test reaches.
    QTest::newRow("source blank") << QStringLiteral("   ") << QStringLiteral("out.txt") << QString() << QList<int>{}
                                  << QStringList{Box(QStringLiteral("Invalid Source file name"))} << "none";
    QTest::newRow("target blank") << "table" << QStringLiteral("%") << QString() << QList<int>{}
                                  << QStringList{Box(QStringLiteral("Invalid Target file name"))} << "none";
    // This box differs from the others in title and icon, so all four of its parts are spelled
    // out.
    QTest::newRow("source missing") << "missing" << QStringLiteral("out.txt") << QString() << QList<int>{}
                                    << QStringList{Box(QStringLiteral(u"The source file doesn\u00B4t exist"),
                                                       QStringLiteral("Quillmark"), platform::vbOKOnly,
                                                       platform::vbNoIcon)}
                                    << "none";
    QTest::newRow("target exists, No") << "table" << QStringLiteral("out.txt") << "file" << QList<int>{no}
                                       << QStringList{replace} << "old";
    QTest::newRow("target exists, Yes") << "table" << QStringLiteral("out.txt") << "file" << QList<int>{yes}
                                        << QStringList{replace, Box(kDone)} << "new";
    QTest::newRow("folder missing, No") << "table" << QStringLiteral("new/out.txt") << QString() << QList<int>{no}
                                        << QStringList{createFolder} << "none";
    QTest::newRow("folder missing, Yes") << "table" << QStringLiteral("new/out.txt") << QString() << QList<int>{yes}
                                         << QStringList{createFolder, Box(kDone)} << "new";
    QTest::newRow("empty folder exists") << "table" << QStringLiteral("new/out.txt") << "folder" << QList<int>{}
                                         << QStringList{Box(kDone)} << "new";
    // Only the last folder of the path is created. Here its parent lost is missing as well, so
    // even a Yes ends in a failure, and nothing is exported. The reason that follows is left open
    // by the star.
    QTest::newRow("folder cannot be created")
        << "table" << QStringLiteral("lost/new/out.txt") << QString() << QList<int>{yes}
        << QStringList{Question(
                           QStringLiteral("The Folder %Rlost/new/ not exist.\r\nDo you want to create this Folder?")),
                       Box(QStringLiteral("The Folder %Rlost/new/ could not be created: *"))}
        << "none";
    // What stands at the source's name, or why it is no table, is told after the refusal.
    const auto notPdb = [](const char16_t* xWhy) {
        return Box(QStringLiteral(u"The file selected isn\u00B4t a PDB\r\n") + QString::fromUtf16(xWhy));
    };
    // The 12 bytes in the message are the length of the text the test writes, "not a table" plus
    // its line feed. Changing that text changes both numbers.
    QTest::newRow("source is no PDB")
        << "text" << QStringLiteral("out.txt") << QString() << QList<int>{}
        << QStringList{notPdb(u"Invalid at offset 12: the file ends after 12 bytes, inside the 78-byte header."),
                       Box(kNotConverted)}
        << "none";
    QTest::newRow("source is empty") << "empty" << QStringLiteral("out.txt") << QString() << QList<int>{}
                                     << QStringList{notPdb(u"Invalid at offset 0: *"), Box(kNotConverted)} << "none";
    QTest::newRow("source is a folder") << "folder" << QStringLiteral("out.txt") << QString() << QList<int>{}
                                        << QStringList{notPdb(u"It is a folder, not a regular file."),
                                                       Box(kNotConverted)}
                                        << "none";
    QTest::newRow("source is a named pipe")
        << "pipe" << QStringLiteral("out.txt") << QString() << QList<int>{}
        << QStringList{notPdb(u"It is a named pipe, not a regular file."), Box(kNotConverted)} << "none";
    // The replace question comes before the table is examined, so the user has already said Yes
    // when the export fails. The old target must survive that, hence "old" at the end.
    QTest::newRow("table without fields") << "nofields" << QStringLiteral("out.txt") << "file" << QList<int>{yes}
                                          << QStringList{replace, Box(kNotConverted)} << "old";
    QTest::newRow("export done") << "table" << QStringLiteral("out.txt") << QString() << QList<int>{}
                                 << QStringList{Box(kDone)} << "new";
}

void TestFrmConvertir::checksAndQuestions() {
    QFETCH(QString, source);
    QFETCH(QString, target);
    QFETCH(QString, existing);
    QFETCH(QList<int>, answers);
    QFETCH(QStringList, shown);
    QFETCH(QString, left);

    // The words used in the rows are turned into real paths below; anything else, such as the
    // blank name, goes into the field as it stands.
    QString sourcePath = source;
    if (source == QLatin1String("table")) {
        sourcePath = SaveSmallTable();
    } else if (source == QLatin1String("missing")) {
        sourcePath = tmp->Path(QStringLiteral("missing.pdb"));
    } else if (source == QLatin1String("text")) {
        sourcePath = tmp->Path(QStringLiteral("notes.pdb"));
        QVERIFY(TempDir::WriteAll(sourcePath, "not a table\n"));
    } else if (source == QLatin1String("empty")) {
        sourcePath = tmp->Path(QStringLiteral("zero.pdb"));
        QVERIFY(TempDir::WriteAll(sourcePath, QByteArray()));
    } else if (source == QLatin1String("folder")) {
        sourcePath = tmp->Path(QStringLiteral("photos.pdb"));
        QVERIFY(QDir().mkdir(sourcePath));
    } else if (source == QLatin1String("pipe")) {
        sourcePath = tmp->Path(QStringLiteral("pipe.pdb"));
        // Opening a pipe that nobody writes to blocks the reader, so the window has to recognise
        // it without opening it for reading, or this row would hang.
        QCOMPARE(::mkfifo(QFile::encodeName(sourcePath).constData(), 0600), 0);
    } else if (source == QLatin1String("nofields")) {
        sourcePath = tmp->Path(QStringLiteral("empty.pdb"));
        QVERIFY(SaveTable(sourcePath, {}, {}));
    }
    // A blank target is put in as two spaces, not as an empty string, so the check has to ignore
    // spaces to catch it.
    const QString targetPath = target == QLatin1String("%") ? QStringLiteral("  ") : tmp->Path(target);
    if (existing == QLatin1String("file"))
        QVERIFY(TempDir::WriteAll(targetPath, "old"));
    if (existing == QLatin1String("folder"))
        QVERIFY(QDir().mkpath(QFileInfo(targetPath).absolutePath()));

    Source()->setText(sourcePath);
    Target()->setText(targetPath);
    boxes.answers = answers;
    form->ConvertFile();

    const QStringList got = Boxes();
    // The counts are compared first, which keeps the index into got valid in the loop below.
    QCOMPARE(got.size(), shown.size());
    for (qsizetype i = 0; i < shown.size(); ++i) {
        QString want = shown[i];
        want.replace(QStringLiteral("%R"), QDir::toNativeSeparators(Root()));
        if (want.contains(QLatin1Char('*'))) {
            const QString prefix = want.section(QLatin1Char('*'), 0, 0);
            // The text up to the star has to match, and the star must stand for at least five
            // characters: with the rest of the line the same, four would make the result exactly
            // three longer than the pattern, which is not enough. An empty or token reason
            // therefore fails.
            QVERIFY2(got[i].startsWith(prefix) && got[i].size() > want.size() + 3, qPrintable(got[i]));
        } else {
            QCOMPARE(got[i], want);
        }
    }
    if (left == QLatin1String("new"))
        QCOMPARE(ReadBytes(targetPath), kTabExport);
    else if (left == QLatin1String("old"))
        QCOMPARE(ReadBytes(targetPath), QByteArray("old"));
    else if (target != QLatin1String("%"))
        QVERIFY(!QFileInfo::exists(targetPath));
    // The texts stay for another attempt.
    QCOMPARE(Source()->text(), sourcePath);
    QCOMPARE(Target()->text(), targetPath);
    // A folder is created only on Yes.
    if (target.startsWith(QLatin1String("new/")) && existing.isEmpty())
        QCOMPARE(QFileInfo(Root() + QStringLiteral("new")).isDir(), answers == QList<int>{platform::vbYes});
}

// Every row expects the refusal alone, with no answer queued: the target exists in each case, yet
// the replace question must not come up.
void TestFrmConvertir::targetThatIsTheSource_data() {
    QTest::addColumn<QString>("target"); // in the test folder; made to lead to the source UP.PDB
    QTest::addColumn<QString>("how");
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<QStringList>("shown"); // "%T" stands for the target's path
    const QString refused = Box(QStringLiteral("The target file %T is the source database itself."));
    QTest::newRow("the same name") << "UP.PDB"
                                   << "" << QList<int>{} << QStringList{refused};
    // The system resolves this path step by step, so it leads to the source only because the test
    // creates the folder sub first.
    QTest::newRow("another spelling") << "sub/../UP.PDB"
                                      << "" << QList<int>{} << QStringList{refused};
    QTest::newRow("a symbolic link") << "link.txt"
                                     << "symlink" << QList<int>{} << QStringList{refused};
    // A hard link shares nothing with the source in its name or path, and resolving links does not
    // help either. Only the identity of the file itself gives it away.
    QTest::newRow("a hard link") << "hard.txt"
                                 << "hardlink" << QList<int>{} << QStringList{refused};
}

// No name or link of the database being exported is written over, and the database is left as it was.
void TestFrmConvertir::targetThatIsTheSource() {
    QFETCH(QString, target);
    QFETCH(QString, how);
    QFETCH(QList<int>, answers);
    QFETCH(QStringList, shown);
    const QString source = SaveSmallTable(QStringLiteral("UP.PDB"));
    QVERIFY(QDir().mkdir(tmp->Path(QStringLiteral("sub"))));
    const QString path = tmp->Path(target);
    // Both kinds of link are made at the target's path and lead to the source, so writing through
    // either one would destroy the database being read.
    if (how == QLatin1String("symlink"))
        QVERIFY(QFile::link(source, path));
    else if (how == QLatin1String("hardlink"))
        QCOMPARE(::link(QFile::encodeName(source).constData(), QFile::encodeName(path).constData()), 0);
    else if (how == QLatin1String("table"))
        SaveSmallTable(target);
    // The contents are taken before the export and compared afterwards, because a refusal on
    // screen does not by itself prove that nothing was written.
    const QByteArray before = ReadBytes(source);
    const QByteArray targetBefore = ReadBytes(path);

    Source()->setText(source);
    Target()->setText(path);
    boxes.answers = answers;
    // The click goes to the button's own widget, so the path from the mouse through the toolbar to
    // the export is tested too. Both names are filled, so the button has to be enabled by now.
    QWidget* aceptar = Toolbar()->widgetForAction(Toolbar()->Button(QStringLiteral("Aceptar")));
    QVERIFY(aceptar && aceptar->isEnabled());
    QTest::mouseClick(aceptar, Qt::LeftButton);

    // The path is known only now that the temporary folder exists, so the marker is filled in here
    // instead of in the rows.
    shown.replaceInStrings(QStringLiteral("%T"), QDir::toNativeSeparators(path));
    QCOMPARE(Boxes(), shown);
    QCOMPARE(ReadBytes(source), before);
    QCOMPARE(ReadBytes(path), targetBefore);
}

void TestFrmConvertir::targetLinkOrSpecialFile_data() {
    QTest::addColumn<QString>("kind"); // what stands at the target's name: see MakeTarget below
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<QStringList>("shown"); // "%T" stands for the target's path
    QTest::addColumn<bool>("replaced");     // the target is now a regular file with the export
    const QString replace = Question(QStringLiteral("The target file already exist, replace it?"));
    const int yes = platform::vbYes;
    const int no = platform::vbNo;
    // Here %1 is filled for each row before the text goes into Box, while %T stays until the test
    // runs.
    const QString cannot = QStringLiteral("The file %T could not be written: it is %1, not a regular file");
    QTest::newRow("regular file, Yes") << "file" << QList<int>{yes} << QStringList{replace, Box(kDone)} << true;
    QTest::newRow("link to a file, Yes") << "link" << QList<int>{yes} << QStringList{replace, Box(kDone)} << true;
    QTest::newRow("link to a file, No") << "link" << QList<int>{no} << QStringList{replace} << false;
    QTest::newRow("dangling link, Yes") << "dangling" << QList<int>{yes} << QStringList{replace, Box(kDone)} << true;
    QTest::newRow("dangling link, No") << "dangling" << QList<int>{no} << QStringList{replace} << false;
    // A link to a folder counts as a link and can be replaced, unlike the real folder in the next
    // row, which is refused.
    QTest::newRow("link to a folder, Yes")
        << "folderlink" << QList<int>{yes} << QStringList{replace, Box(kDone)} << true;
    // These refusals come without a question first: the user is not asked to replace something
    // that cannot be replaced.
    QTest::newRow("folder") << "folder" << QList<int>{} << QStringList{Box(cannot.arg(QStringLiteral("a folder")))}
                            << false;
    QTest::newRow("named pipe") << "pipe" << QList<int>{}
                                << QStringList{Box(cannot.arg(QStringLiteral("a named pipe")))} << false;
    QTest::newRow("device") << "device" << QList<int>{} << QStringList{Box(cannot.arg(QStringLiteral("a device")))}
                            << false;
    QTest::newRow("read-only file") << "readonly" << QList<int>{}
                                    << QStringList{Box(
                                           QStringLiteral("The file %T could not be written: it is read-only"))}
                                    << false;
}

// A link at the target's name is replaced by the export, never written through, whether it leads
// to a file, a folder or nowhere; a folder, a named pipe, a device or a read-only file is told as
// what it is and left alone. Nothing else appears in the folders.
void TestFrmConvertir::targetLinkOrSpecialFile() {
    QFETCH(QString, kind);
    QFETCH(QList<int>, answers);
    QFETCH(QStringList, shown);
    QFETCH(bool, replaced);
    const QString source = SaveSmallTable();
    // This folder holds whatever the links lead to, apart from the target, so that a write that
    // followed a link can be seen there.
    const QString elsewhere = tmp->Path(QStringLiteral("elsewhere"));
    QVERIFY(QDir().mkdir(elsewhere));
    const QString victim = elsewhere + QStringLiteral("/victim.txt");
    const QString path = tmp->Path(QStringLiteral("out.txt"));
    // The old text goes to the target itself or, for a link, to the file it leads to. For a
    // dangling link nothing is written, so victim.txt stays absent.
    if (kind == QLatin1String("file") || kind == QLatin1String("link"))
        QVERIFY(TempDir::WriteAll(kind == QLatin1String("file") ? path : victim, "old"));
    else if (kind == QLatin1String("readonly"))
        QVERIFY(TempDir::WriteAll(path, "old") && QFile::setPermissions(path, QFile::ReadOwner));
    if (kind == QLatin1String("link") || kind == QLatin1String("dangling"))
        QVERIFY(QFile::link(victim, path));
    else if (kind == QLatin1String("folderlink"))
        QVERIFY(QFile::link(elsewhere, path));
    else if (kind == QLatin1String("folder"))
        QVERIFY(QDir().mkdir(path));
    else if (kind == QLatin1String("pipe"))
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else if (kind == QLatin1String("device") &&
             ::mknod(QFile::encodeName(path).constData(), S_IFCHR | 0600, makedev(1, 3)) != 0)
        QSKIP("no device node can be made here (not root)");
    const QFileInfo before(path);
    // The listings are taken after the target is set up. Since out.txt is already there in every
    // row, a successful replacement leaves the names unchanged, and a leftover temporary file
    // would show up.
    const QStringList folderBefore = Entries(Root());
    const QStringList elsewhereBefore = Entries(elsewhere);
    const QByteArray victimBefore = ReadBytes(victim);

    Source()->setText(source);
    Target()->setText(path);
    boxes.answers = answers;
    QWidget* aceptar = Toolbar()->widgetForAction(Toolbar()->Button(QStringLiteral("Aceptar")));
    QVERIFY(aceptar && aceptar->isEnabled());
    QTest::mouseClick(aceptar, Qt::LeftButton);

    shown.replaceInStrings(QStringLiteral("%T"), QDir::toNativeSeparators(path));
    QCOMPARE(Boxes(), shown);
    const QFileInfo after(path);
    // After a replacement the name must no longer be a link. Reading the contents alone could not
    // tell, because reading follows links and would find the export in either case.
    QCOMPARE(after.isSymLink(), !replaced && before.isSymLink());
    if (replaced)
        QCOMPARE(ReadBytes(path), kTabExport);
    else
        QCOMPARE(after.isDir(), before.isDir());
    if (kind == QLatin1String("readonly"))
        QCOMPARE(ReadBytes(path), QByteArray("old"));
    // The file behind the link keeps its bytes, which would differ if the export had been written
    // through the link.
    QCOMPARE(ReadBytes(victim), victimBefore);
    // For a dangling link this is the telling check: writing through it would create victim.txt in
    // this folder.
    QCOMPARE(Entries(elsewhere), elsewhereBefore);
    QCOMPARE(Entries(Root()), folderBefore);
}

void TestFrmConvertir::staysOpenForAnotherExport() {
    Source()->setText(SaveSmallTable());
    Target()->setText(tmp->Path(QStringLiteral("one.txt")));
    Toolbar()->Click(QStringLiteral("Aceptar"));
    // The second export starts from the same window with only the target changed, so the first one
    // must have released the source and left its name in place.
    Target()->setText(tmp->Path(QStringLiteral("two.txt")));
    Toolbar()->Click(QStringLiteral("Aceptar"));
    QCOMPARE(Boxes(), QStringList({Box(kDone), Box(kDone)}));
    QCOMPARE(ReadBytes(tmp->Path(QStringLiteral("one.txt"))), kTabExport);
    QCOMPARE(ReadBytes(tmp->Path(QStringLiteral("two.txt"))), kTabExport);
    // The window must not close itself after a successful export.
    QCOMPARE(area->subWindowList().size(), 1);
}

// A source name of fewer than four characters has no extension to cut.
void TestFrmConvertir::shortSourceNameIsPassedWhole() {
    // The current folder belongs to the whole process. It is changed so that the source can be
    // given as the bare name t, since a full path would be longer than four characters.
    const QString saved = QDir::currentPath();
    SaveSmallTable(QStringLiteral("t"));
    QVERIFY(QDir::setCurrent(Root()));
    Source()->setText(QStringLiteral("t"));
    Target()->setText(QStringLiteral("out.txt"));
    form->ConvertFile();
    // The folder is restored before the checks, because a failed comparison returns at once and
    // would leave later tests running in the wrong place.
    QDir::setCurrent(saved);
    QCOMPARE(Boxes(), QStringList{Box(kDone)});
    QCOMPARE(ReadBytes(tmp->Path(QStringLiteral("out.txt"))), kTabExport);
}

// In each row the second name is what the first becomes if its ending is cut or swapped. For
// example, inventory without its last four letters is inven, and adding .pdb gives inven.pdb.
void TestFrmConvertir::sourcePickedIsTheFileRead_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("beside"); // another table, under another spelling of the name
    QTest::newRow("inv.pdb beside inv") << "inv.pdb"
                                        << "inv";
    QTest::newRow("UP.PDB beside UP") << "UP.PDB"
                                      << "UP";
    QTest::newRow("inv.pdb.pdb beside inv.pdb") << "inv.pdb.pdb"
                                                << "inv.pdb";
    QTest::newRow("no extension beside its name cut by four") << "inventory"
                                                              << "inven.pdb";
}

// The source exported is the file named, never a file beside it that another spelling names.
void TestFrmConvertir::sourcePickedIsTheFileRead() {
    QFETCH(QString, source);
    QFETCH(QString, beside);
    // The decoy has another column and two rows, 7 and 8, so reading it by mistake cannot produce
    // the bytes of kTabExport.
    QVERIFY(SaveTable(tmp->Path(beside), {{QStringLiteral("Item"), PdbFixture::Long}}, {{7}, {8}}));
    Source()->setText(SaveSmallTable(source));
    Target()->setText(tmp->Path(QStringLiteral("out.txt")));
    form->ConvertFile();
    QCOMPARE(Boxes(), QStringList{Box(kDone)});
    QCOMPARE(ReadBytes(tmp->Path(QStringLiteral("out.txt"))), kTabExport);
}

void TestFrmConvertir::volverClosesTheWindow() {
    // A second window shows that the button closes only the one it belongs to, not the whole area.
    frmConvertir* second = Open();
    QCOMPARE(area->subWindowList().size(), 2);
    // QPointer turns null when the window is destroyed, whereas form would keep the stale address
    // and must not be used after the click.
    QPointer<frmConvertir> first = form;
    Toolbar()->Click(QStringLiteral("Volver"));
    // The check is retried while events are processed, so it also holds if the window is destroyed
    // only after the click has returned.
    QTRY_VERIFY(first.isNull());
    QCOMPARE(area->subWindowList(), QList<QMdiSubWindow*>{second});
    // Closing is expected to happen without any question or message.
    QCOMPARE(boxes.calls.size(), 0);
}

// The macro supplies main with a QApplication, which the widgets need. The moc output is included
// after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestFrmConvertir)
#include "test_frmConvertir.moc"
