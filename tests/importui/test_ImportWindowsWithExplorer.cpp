// The import and new-database windows in the main window beside real explorer windows: a new
// table of every type opens in an explorer that shows its schema, and a database an explorer
// shows is refused as a target, whichever name or link leads to it.
#include "explorer/frmMantenimiento.h"
#include "fixtures/TempDir.h"
#include "import/NewDatabase.h"
#include "importui/frmImportar.h"
#include "importui/frmNuevaBase.h"
#include "pdb/format/FieldTypes.h"
#include "pdb/format/PdbTable.h"
#include "platform/AppContext.h"
#include "platform/FileDialogs.h"
#include "platform/MessageBox.h"
#include "platform/widgets/GridControl.h"
#include "platform/widgets/ToolbarControl.h"
#include "safefile/TargetRules.h"
#include "shell/frmInicio.h"
#include "support/ScriptedFileDialogs.h"
#include "support/ScriptedMessageBox.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

#include <unistd.h>

// Drives a real main window through simulated keys and clicks and checks what the new-database and
// import windows do to files and explorers. Before each data row init puts scripted message boxes
// and file dialogs into the application context and builds the main window, and cleanup takes it
// all down again. A test opens a window with Open, fills its boxes, presses Aceptar with Accept
// and then judges the result by the recorded messages, the bytes on disk and the explorers found
// in the document area. Answers to questions have to be queued before Accept, because the
// questions come up inside that call.
class TestImportWindowsWithExplorer : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void newTableOpensInExplorer_data();
    void newTableOpensInExplorer();
    void targetShownInExplorer_data();
    void targetShownInExplorer();

private:
    QList<frmMantenimiento*> Explorers() const;
    QMdiSubWindow* Open(const QString& xKey) const;
    // Triggers the toolbar's action directly, so the whole reaction to it has run by the time this
    // returns and the caller can check messages and files at once.
    static void Accept(QMdiSubWindow* xForm) {
        xForm->findChild<platform::ToolbarControl*>(QStringLiteral("tlbOpciones"))
            ->Button(QStringLiteral("Aceptar"))
            ->trigger();
    }

    // Created anew in init and deleted in cleanup, so no test may keep a pointer to it or to its
    // windows.
    TempDir* tmp = nullptr;
    frmInicio* main = nullptr;
    platform::ScriptedMessageBox boxes;
    platform::ScriptedFileDialogs dialogs;
};

void TestImportWindowsWithExplorer::init() {
    tmp = new TempDir;
    // Fresh objects drop the calls and unused answers of the previous row. The pointers set below
    // stay valid because only the contents of the members are replaced.
    boxes = platform::ScriptedMessageBox();
    dialogs = platform::ScriptedFileDialogs();
    platform::App().messageBox = &boxes;
    platform::App().fileDialogs = &dialogs;
    // Built after the scripted services are in place, so a box or dialog it might raise already
    // goes to them.
    main = new frmInicio;
    main->resize(1100, 800);
    main->show();
    QVERIFY(QTest::qWaitForWindowExposed(main));
}

void TestImportWindowsWithExplorer::cleanup() {
    // The main window goes first, while the scripted services and the folder that its windows work
    // on still exist.
    delete main;
    platform::App().messageBox = nullptr;
    platform::App().fileDialogs = nullptr;
    delete tmp;
}

QList<frmMantenimiento*> TestImportWindowsWithExplorer::Explorers() const {
    QList<frmMantenimiento*> explorers;
    // An explorer is the widget inside its subwindow, whereas the new-database and import windows
    // are subwindows themselves, which is why Open's result is cast directly and this one is not.
    for (QMdiSubWindow* child : main->mdiArea->subWindowList())
        if (auto* explorer = qobject_cast<frmMantenimiento*>(child->widget()))
            explorers << explorer;
    return explorers;
}

// The window that the File menu's "&New Database..." or the toolbar's "Importar" key opens:
// the newest child of the document area.
QMdiSubWindow* TestImportWindowsWithExplorer::Open(const QString& xKey) const {
    const qsizetype before = main->mdiArea->subWindowList().size();
    if (xKey == QLatin1String("Nueva"))
        main->mnufileNueva->trigger();
    else
        main->tlbOpciones->Click(xKey);
    const QList<QMdiSubWindow*> children = main->mdiArea->subWindowList();
    // The list comes in creation order, so the last child is the newest. Null means that the count
    // did not grow by exactly one, and callers check for that before they use the window.
    return children.size() == before + 1 ? children.constLast() : nullptr;
}

void TestImportWindowsWithExplorer::newTableOpensInExplorer_data() {
    QTest::addColumn<QList<int>>("types"); // positions in the type lists
    // Used for the row labels alone; their order has to match kOrder in the test, as the position
    // is what is passed on.
    const QStringList names{QStringLiteral("String"),  QStringLiteral("Date"), QStringLiteral("Byte"),
                            QStringLiteral("Boolean"), QStringLiteral("Int"),  QStringLiteral("Long"),
                            QStringLiteral("Single")};
    for (int t = 0; t < names.size(); ++t)
        QTest::newRow(qPrintable(names[t])) << QList<int>{t};
    // Several fields in reversed order show up a type that lands on the wrong field, which a table
    // of one field cannot.
    QTest::newRow("all seven, last first") << QList<int>{6, 5, 4, 3, 2, 1, 0};
}

void TestImportWindowsWithExplorer::newTableOpensInExplorer() {
    QFETCH(QList<int>, types);
    auto* form = qobject_cast<frmNuevaBase*>(Open(QStringLiteral("Nueva")));
    QVERIFY(form);
    const QString target = tmp->Path(QStringLiteral("new.pdb"));
    QTest::keyClicks(form->findChild<QLineEdit*>(QStringLiteral("txtArchivoDestino")), target);
    auto* grid = form->findChild<QTableWidget*>(QStringLiteral("grdCampos"));
    // Each click on cmdAgregar adds a row, and the type list of field i sits in column 1 of that
    // row.
    for (int i = 0; i < types.size(); ++i) {
        QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("cmdAgregar")), Qt::LeftButton);
        auto* type = qobject_cast<QComboBox*>(grid->cellWidget(i, 1));
        type->setFocus();
        // Home goes to the first type whatever was selected, so the number of Down keys is the
        // position: two of them reach Byte.
        QTest::keyClick(type, Qt::Key_Home);
        for (int k = 0; k < types[i]; ++k)
            QTest::keyClick(type, Qt::Key_Down);
    }
    Accept(form);
    // A new file name raises no question and no error; the table is written and shown straight
    // away.
    QCOMPARE(boxes.calls.size(), 0);

    const QList<frmMantenimiento*> explorers = Explorers();
    QCOMPARE(explorers.size(), 1);
    frmMantenimiento* explorer = explorers.constFirst();
    QVERIFY(explorer->isVisible());
    QVERIFY(safefile::SameFile(explorer->FileShown(), target));
    QCOMPARE(explorer->windowTitle(), QStringLiteral("new"));
    const platform::GridControl& schema = *explorer->grdCampos;
    QCOMPARE(schema.Rows(), int(types.size()));
    QCOMPARE(schema.Cols(), 2);
    // Written out here instead of read from the window, so a reordered type list fails the test.
    // In the reversed row field 1 has position 6 and must show the name of ftSingle.
    constexpr quint8 kOrder[] = {pdb::ftString, pdb::ftDate, pdb::ftByte,  pdb::ftBoolean,
                                 pdb::ftInt,    pdb::ftLong, pdb::ftSingle};
    for (int r = 0; r < types.size(); ++r) {
        QCOMPARE(schema.TextMatrix(r, 0), QStringLiteral("Field%1").arg(r + 1));
        QCOMPARE(schema.TextMatrix(r, 1), pdb::TypeName(kOrder[types[r]]));
    }
    QCOMPARE(explorer->grdPDB->Rows(), 1); // the captions' row, no records
}

void TestImportWindowsWithExplorer::targetShownInExplorer_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("named"); // how the target names the file the explorer shows
    QTest::addColumn<bool>("refused");
    // Two windows by three ways to name the target make six rows, and only the copies are let
    // through.
    for (const char* key : {"Nueva", "Importar"}) {
        QTest::addRow("%s, the same name", key) << QString::fromLatin1(key) << QStringLiteral("same") << true;
        QTest::addRow("%s, a symbolic link", key) << QString::fromLatin1(key) << QStringLiteral("link") << true;
        QTest::addRow("%s, a copy", key) << QString::fromLatin1(key) << QStringLiteral("copy") << false;
    }
}

// Refused with a message and nothing written; a copy with the same bytes is another file and
// is replaced after the usual question.
void TestImportWindowsWithExplorer::targetShownInExplorer() {
    QFETCH(QString, key);
    QFETCH(QString, named);
    QFETCH(bool, refused);
    const QString shown = tmp->Path(QStringLiteral("shown.pdb"));
    QString error;
    // The fixture is a valid database with a single Long field, so the explorer can open it.
    QVERIFY2(
        textimport::NewDatabase::Write(pdb::PdbTable::New({{QStringLiteral("Old"), pdb::ftLong}}), shown, false, error),
        qPrintable(error));
    // Serves both outcomes: a refused target must still have these bytes, and the copy, which
    // starts with the same ones, must have others once it is replaced.
    const QByteArray before = TempDir::ReadAll(shown);
    QString target = shown;
    if (named == QLatin1String("link")) {
        target = tmp->Path(QStringLiteral("link.pdb"));
        QVERIFY(::symlink(QFile::encodeName(shown).constData(), QFile::encodeName(target).constData()) == 0);
    } else if (named == QLatin1String("copy")) {
        target = tmp->Path(QStringLiteral("copy.pdb"));
        QVERIFY(QFile::copy(shown, target));
    }
    // The explorer has to be open before the target is accepted. No message may have come up by
    // then, or the first one examined below would not be Accept's.
    main->MantenimientoPDB(shown);
    QCOMPARE(Explorers().size(), 1);
    QCOMPARE(boxes.calls.size(), 0);

    QMdiSubWindow* form = Open(key);
    QVERIFY(form);
    QVERIFY(qobject_cast<frmNuevaBase*>(form) || qobject_cast<frmImportar*>(form));
    // Each window gets the least it needs to have something to write: a text with one name and one
    // value, or one added field.
    if (key == QLatin1String("Importar")) {
        const QString source = tmp->Path(QStringLiteral("new.csv"));
        QVERIFY(TempDir::WriteAll(source, "New\r\n\r\n1\r\n"));
        QTest::keyClicks(form->findChild<QLineEdit*>(QStringLiteral("txtArchivoOrigen")), source);
    } else {
        QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("cmdAgregar")), Qt::LeftButton);
    }
    QTest::keyClicks(form->findChild<QLineEdit*>(QStringLiteral("txtArchivoDestino")), target);
    // Queued for the refused rows too, where the single message counted below shows that no
    // question followed.
    boxes.answers << platform::vbYes << platform::vbNo; // replace it; do not open the import
    Accept(form);
    QVERIFY(!boxes.calls.isEmpty());
    const QString first = boxes.calls.constFirst().text;
    QCOMPARE(first.contains(QStringLiteral("is open in an explorer window")), refused);
    if (refused) {
        QCOMPARE(boxes.calls.size(), 1);
        // The message gives the name as typed, so for the link it is link.pdb and not the file it
        // leads to.
        QCOMPARE(first, target + QStringLiteral(" is open in an explorer window; close it there or give the "
                                                "database another name"));
        QCOMPARE(TempDir::ReadAll(shown), before);
        QCOMPARE(Explorers().size(), 1);
    } else {
        QCOMPARE(first, QStringLiteral("The target file already exist, replace it?"));
        QVERIFY(TempDir::ReadAll(target) != before);
        // Replacing the copy must leave the database in the explorer as it was.
        QCOMPARE(TempDir::ReadAll(shown), before);
    }
}

QTEST_MAIN(TestImportWindowsWithExplorer)
#include "test_ImportWindowsWithExplorer.moc"
