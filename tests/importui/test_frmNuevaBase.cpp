// Tests of the new-database window: a table of every type made and opened, the order changed
// with Up and Down, a field removed, names the format refuses and the replace question.
#include "fixtures/TempDir.h"
#include "importui/frmNuevaBase.h"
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

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

#include <sys/stat.h>

// Each test drives a live form as a user would, with key presses and button clicks, then judges
// the result from outside: the file on disk, the message boxes recorded in boxes and the paths
// recorded in opened. init shows a new window before each test and cleanup closes it, so no test
// sees the rows of another. Answers to dialogs and boxes are queued before the click that asks for
// them. Schema decodes the written file again, so the checks do not rest on what the grid shows.
class TestFrmNuevaBase : public QObject, support::ToolWindowCase<frmNuevaBase> {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void everyTypeMadeAndOpened();
    void upDownAndRemove();
    void refusedNames();
    void existingTargetAsksFirst();
    void acceptWaitsForTarget();
    void targetLockedOrNoFileIsKept_data();
    void targetLockedOrNoFileIsKept();

private:
    // The button is looked up by object name at run time, so a rename in the form breaks these
    // tests without a compile error.
    void Click(const char* xName) {
        QTest::mouseClick(form->findChild<QPushButton*>(QLatin1String(xName)), Qt::LeftButton);
    }
    void SetType(int xRow, int xIndex);
    void Accept() {
        form->findChild<platform::ToolbarControl*>(QStringLiteral("tlbOpciones"))
            ->Button(QStringLiteral("Aceptar"))
            ->trigger();
    }
    QTableWidget* Grid() const { return form->findChild<QTableWidget*>(QStringLiteral("grdCampos")); }
    QStringList Schema(const QString& xPath) const;
};

void TestFrmNuevaBase::init() {
    ShowWindow();
}

void TestFrmNuevaBase::cleanup() {
    CloseWindow();
}

// The type list of a row, moved by keys from its first entry.
void TestFrmNuevaBase::SetType(int xRow, int xIndex) {
    // Column 1 of the grid holds the type list as a cell widget, while column 0 holds the field
    // name as a plain item.
    auto* type = qobject_cast<QComboBox*>(Grid()->cellWidget(xRow, 1));
    type->setFocus();
    // Home comes first so that xIndex counts from the top whatever entry was chosen before: index
    // 5 is Home and five Downs, which gives Long.
    QTest::keyClick(type, Qt::Key_Home);
    for (int i = 0; i < xIndex; ++i)
        QTest::keyClick(type, Qt::Key_Down);
}

// Gives "name:type" for each field in file order. A file that cannot be opened or decoded gives an
// empty list, which differs from the non-empty list a test expects.
QStringList TestFrmNuevaBase::Schema(const QString& xPath) const {
    QFile file(xPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const auto table = pdb::PdbDecoder::Decode(file.readAll());
    QStringList schema;
    if (table)
        for (const pdb::PdbField& f : table->fields)
            schema << f.name + QLatin1Char(':') + pdb::TypeName(f.type);
    return schema;
}

void TestFrmNuevaBase::everyTypeMadeAndOpened() {
    const QString target = tmp->Path(QStringLiteral("all.pdb"));
    dialogs.answers << platform::FileDialogResult{false, target, 1};
    Click("cmdSeleccionarDestino");
    // Row i gets type i, so the expected list below fixes both the order of the type list and the
    // names given to new rows.
    for (int i = 0; i < 7; ++i) {
        Click("cmdAgregar");
        SetType(i, i);
    }
    Accept();
    QVERIFY(boxes.calls.isEmpty());
    QCOMPARE(opened, QStringList{target});
    QCOMPARE(Schema(target),
             QStringList({QStringLiteral("Field1:String"), QStringLiteral("Field2:Date"), QStringLiteral("Field3:Byte"),
                          QStringLiteral("Field4:Boolean"), QStringLiteral("Field5:Int"), QStringLiteral("Field6:Long"),
                          QStringLiteral("Field7:Single")}));
}

void TestFrmNuevaBase::upDownAndRemove() {
    const QString target = tmp->Path(QStringLiteral("order.pdb"));
    QTest::keyClicks(form->findChild<QLineEdit*>(QStringLiteral("txtArchivoDestino")), target);
    // New rows start as String, the first type, which is why Field2 is expected as String below
    // without being set.
    for (int i = 0; i < 3; ++i)
        Click("cmdAgregar");
    SetType(2, 5); // Field3:Long
    // The buttons act on the current row, so it is set before each move or removal. Field3 goes up
    // from row 2 to row 1 here.
    Grid()->setCurrentCell(2, 0);
    Click("cmdSubir"); // Field1, Field3, Field2
    Grid()->setCurrentCell(0, 0);
    Click("cmdQuitar"); // Field3, Field2
    Click("cmdBajar");  // current row is Field3 again: Field2, Field3
    Accept();
    // Long has stayed with Field3 through both moves, so a move carries the type along with the
    // name.
    QCOMPARE(Schema(target), QStringList({QStringLiteral("Field2:String"), QStringLiteral("Field3:Long")}));
}

void TestFrmNuevaBase::refusedNames() {
    const QString target = tmp->Path(QStringLiteral("bad.pdb"));
    QTest::keyClicks(form->findChild<QLineEdit*>(QStringLiteral("txtArchivoDestino")), target);
    Accept(); // no fields
    Click("cmdAgregar");
    Click("cmdAgregar");
    Grid()->item(1, 0)->setText(QStringLiteral("Field1")); // two fields share a name
    Accept();
    // One box for the empty table and one for the repeated name; neither attempt may create the
    // file or open anything.
    QCOMPARE(boxes.calls.size(), 2);
    QVERIFY(!QFileInfo::exists(target));
    QVERIFY(opened.isEmpty());
}

void TestFrmNuevaBase::existingTargetAsksFirst() {
    const QString target = tmp->Path(QStringLiteral("old.pdb"));
    {
        // The inner block closes the file, so its three bytes are on disk before the window looks
        // at the target.
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("old");
    }
    QTest::keyClicks(form->findChild<QLineEdit*>(QStringLiteral("txtArchivoDestino")), target);
    Click("cmdAgregar");
    Accept(); // no answer queued: No
    QCOMPARE(boxes.calls.size(), 1);
    QCOMPARE(boxes.calls[0].text, QStringLiteral("The target file already exist, replace it?"));
    QCOMPARE(TempDir::ReadAll(target), QByteArray("old"));
    boxes.answers << platform::vbYes;
    Accept();
    QCOMPARE(Schema(target), QStringList{QStringLiteral("Field1:String")});
    // A single entry shows that the attempt answered No opened nothing and the one answered Yes
    // opened the new file once.
    QCOMPARE(opened, QStringList{target});
}

// "Aceptar" is off until the target has a name other than spaces, and off again when cleared.
void TestFrmNuevaBase::acceptWaitsForTarget() {
    auto* toolbar = form->findChild<platform::ToolbarControl*>(QStringLiteral("tlbOpciones"));
    auto* target = form->findChild<QLineEdit*>(QStringLiteral("txtArchivoDestino"));
    QVERIFY(!toolbar->ButtonEnabled(QStringLiteral("Aceptar")));
    QTest::keyClicks(target, QStringLiteral("  "));
    QVERIFY(!toolbar->ButtonEnabled(QStringLiteral("Aceptar")));
    QTest::keyClicks(target, QStringLiteral("a.pdb"));
    QVERIFY(toolbar->ButtonEnabled(QStringLiteral("Aceptar")));
    target->selectAll();
    QTest::keyClick(target, Qt::Key_Backspace);
    QVERIFY(!toolbar->ButtonEnabled(QStringLiteral("Aceptar")));
    // With a field present the missing target is the one thing left to stop the window, so a box
    // about an empty table cannot be what is seen.
    Click("cmdAgregar");
    Accept();
    QVERIFY(boxes.calls.isEmpty());
    QVERIFY(opened.isEmpty());
}

void TestFrmNuevaBase::targetLockedOrNoFileIsKept_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("told");
    // The expected text comes from the status table itself, so rewording the lock message does not
    // break this row.
    QTest::newRow("another writer holds the lock") << "lock" << pdb::DbStatusText(pdb::dbErrLocked);
    QTest::newRow("a named pipe") << "pipe" << QStringLiteral("it is a named pipe, not a regular file");
}

// The new database waits for the database's lock as every writer does and, refused it, writes
// nothing; a target that is no regular file is never replaced.
void TestFrmNuevaBase::targetLockedOrNoFileIsKept() {
    QFETCH(QString, kind);
    QFETCH(QString, told);
    const QString target = tmp->Path(QStringLiteral("held.pdb"));
    // Declared outside the branch so that the lock is still held when Accept runs; in the pipe
    // case it stays null, and the check near the end uses that to tell the cases apart.
    std::unique_ptr<pdb::os::FileLock> held;
    if (kind == QLatin1String("lock")) {
        QVERIFY(TempDir::WriteAll(target, "old"));
        // Starts as Failed so that the comparison with Held passes only if Take has reported it.
        pdb::os::FileLock::Status status = pdb::os::FileLock::Status::Failed;
        held = pdb::os::FileLock::Take(target, 0, status);
        QCOMPARE(status, pdb::os::FileLock::Status::Held);
    } else {
        QCOMPARE(::mkfifo(QFile::encodeName(target).constData(), 0600), 0);
    }
    QTest::keyClicks(form->findChild<QLineEdit*>(QStringLiteral("txtArchivoDestino")), target);
    Click("cmdAgregar");
    boxes.answers << platform::vbYes; // replace it
    Accept();
    // The first box is the replace question and the second the refusal, hence index 1 below.
    QCOMPARE(boxes.calls.size(), 2);
    QVERIFY2(boxes.calls[1].text.contains(told), qPrintable(boxes.calls[1].text));
    QVERIFY(opened.isEmpty());
    struct stat st {};
    // lstat looks at the directory entry without opening it; opening a pipe for reading would wait
    // for a writer.
    QCOMPARE(::lstat(QFile::encodeName(target).constData(), &st), 0);
    if (held)
        QCOMPARE(TempDir::ReadAll(target), QByteArray("old"));
    else
        QVERIFY(S_ISFIFO(st.st_mode));
    // The lock is released before the folder is listed. The list must hold the target alone, so a
    // leftover temporary file fails the test; QDir::System is needed for the pipe to be listed at
    // all.
    held.reset();
    QCOMPARE(
        QDir(tmp->Path(QString())).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList{QStringLiteral("held.pdb")});
}

QTEST_MAIN(TestFrmNuevaBase)
#include "test_frmNuevaBase.moc"
