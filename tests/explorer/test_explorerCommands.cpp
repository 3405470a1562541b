// The explorer's record commands on real files, driven as the user drives them: through the
// toolbar dispatcher with scripted answers and the dialogs run modal.
#include "explorer/frmActualizarValor.h"
#include "explorer/frmBuscarRegistro.h"
#include "explorer/frmMantenimiento.h"
#include "explorer/frmOrdenar.h"

#include "explorer/FileChangeBar.h"
#include "fixtures/PdbFixture.h"
#include "fixtures/TempDir.h"
#include "pdb/modDB.h"
#include "pdb/os/PdbOs.h"
#include "platform/AppContext.h"
#include "platform/MessageBox.h"
#include "platform/widgets/GridControl.h"
#include "platform/widgets/StatusBarControl.h"
#include "platform/widgets/ToolbarControl.h"
#include "support/MemorySettingsStore.h"
#include "support/ModalDialogs.h"
#include "support/ScriptedMessageBox.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <memory>

namespace {

// Builds small tables in a temporary directory, issues a command on a window that shows one, and
// then compares two views of the result: the rows in the grid and the records modDB reads back
// from the file. Both are turned into the same "name/qty#id" texts, so a mismatch in content,
// order or identifier shows up in one list comparison. Where nothing may change, the file's bytes
// are compared as well. Message boxes go to a scripted box that records the calls, and
// RunWithDialogs hands the dialogs that open to the given handlers and returns how many there
// were. The box is shared by the tests, so init() empties it before each run.
const QString kAddQuestion = QStringLiteral("Do you want to create a new record using Default Values?");
const QString kDeleteQuestion = QStringLiteral("Do you want to delete the current record?");
const QString kDeleteAllQuestion = QStringLiteral("Are you sure you want to delete all  Records in this table?");
const QString kNotExist = QStringLiteral("The selected file does not exist");
const QString kRecordGone = QStringLiteral("The record is no longer in the file.");

// Fields Name (String) and Qty (Int); record i (1-based) holds "r<i>" and 11 - i.
bool WriteTable(const QString& xPath, int xRecords) {
    // Names rise while quantities fall, so a sort by Qty is visible as a reversal: four records
    // hold r1/10, r2/9, r3/8 and r4/7. Quantities pass zero at record 11 and turn negative after
    // it.
    PdbFixture fixture;
    fixture.AddField(QStringLiteral("Name"), PdbFixture::String).AddField(QStringLiteral("Qty"), PdbFixture::Int);
    for (int i = 1; i <= xRecords; ++i)
        fixture.AddRecord({QStringLiteral("r%1").arg(i), 11 - i});
    return fixture.Save(xPath);
}

// Another table beside the one picked: other fields, other records.
bool WriteOtherTable(const QString& xPath) {
    // The field names, the value type and the number of records differ from those of WriteTable,
    // so a window that opened this file by mistake would show the wrong headings and row count.
    PdbFixture fixture;
    fixture.AddField(QStringLiteral("Item"), PdbFixture::String).AddField(QStringLiteral("Stock"), PdbFixture::Long);
    for (int i = 1; i <= 5; ++i)
        fixture.AddRecord({QStringLiteral("o%1").arg(i), 100 * i});
    return fixture.Save(xPath);
}

// The record rows as "name/qty#id" texts, and the file's records read the same way.
QStringList GridRows(const platform::GridControl& xGrid) {
    // Row 0 is the header, so records start at row 1 and a grid with one row gives an empty list.
    // RowData carries the record's identifier, which ties a row to its record even when the grid
    // is in another order than the file.
    QStringList rows;
    for (int r = 1; r < xGrid.Rows(); ++r)
        rows.append(xGrid.TextMatrix(r, 0) + u'/' + xGrid.TextMatrix(r, 1) + u'#' + QString::number(xGrid.RowData(r)));
    return rows;
}

QStringList FileRows(const QString& xPDB) {
    // A file that cannot be opened gives an empty list, as a table without records does.
    QStringList rows;
    if (!modDB::OpenDatabase(xPDB))
        return rows;
    // The same variable is passed through the whole loop, from its starting value of -1. The loop
    // ends on an identifier of -1, so an identifier of 0 would still count as a record.
    qint16 first = -1;
    QString line;
    for (qint32 id; (id = modDB::ReadRecordLine(first, line, QStringLiteral("\t"))) != -1;)
        rows.append(line.section(u'\t', 0, 0) + u'/' + line.section(u'\t', 1, 1) + u'#' + QString::number(id));
    // Closing here leaves modDB with no current database, which several tests check for after a
    // command.
    modDB::CloseDatabase();
    return rows;
}

using support::RunWithDialogs;

// A real click on a toolbar button, or a double click on the current cell.
void Click(frmMantenimiento& xWindow, const QString& xKey) {
    // This key stands for no toolbar button. The event goes to the viewport because item views
    // take their mouse input there and visualRect() is in its coordinates. The window must be
    // shown and laid out first, otherwise the cell has no useful position to aim at.
    if (xKey == u"double click") {
        platform::GridControl* grid = xWindow.grdPDB;
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->currentIndex()).center());
        return;
    }
    // widgetForAction() gives null for an action that is not on the toolbar. A failed QVERIFY
    // marks the test as failed but returns only from this helper, not from the test that called
    // it. Unlike a direct call of tlbOpciones_ButtonClick, the click goes through the button, so a
    // disabled one would not react.
    QWidget* button = xWindow.tlbOpciones->widgetForAction(xWindow.tlbOpciones->Button(xKey));
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton);
}

// Deletes a record as another program would, between two commands of the explorer.
void DeleteElsewhere(const QString& xPDB, qint32 xRecordID) {
    // The delete goes straight through modDB and the window is not told, so its grid still lists
    // the identifier that has just left the file.
    QVERIFY(modDB::OpenDatabase(xPDB));
    QCOMPARE(modDB::DeleteRecord(xRecordID), modDB::True);
    modDB::CloseDatabase();
}

} // namespace

// Qt Test calls initTestCase() once, then init() and cleanup() around every data row of a test, so
// each row gets a new directory and an empty message box. A slot named like a test with _data at
// the end supplies that test's rows.
class TestExplorerCommands : public QObject {
    Q_OBJECT

private slots:
    // The application context keeps a pointer to this member for the whole run, so box_ has to
    // live as long as the test object does.
    void initTestCase() { platform::App().messageBox = &box_; }
    void init() {
        // Calls and unused answers left by the previous row would otherwise spoil the counts and
        // answer the wrong question.
        box_.calls.clear();
        box_.answers.clear();
        dir_ = std::make_unique<TempDir>();
        QVERIFY(dir_->IsValid());
        path_ = dir_->Path(QStringLiteral("table.pdb"));
        // Drops the four characters of ".pdb", so "table.pdb" becomes "table". The helpers hand
        // modDB this shorter form, except in pickedFileIsTheFileChanged(), which hands it the full
        // name.
        pdb_ = path_.chopped(4);
    }
    void cleanup() {
        // Runs after a failed test too, which matters because a failed check leaves the test at
        // once. A hook left in place would make writes of later tests fail, and on Windows a file
        // left read-only could not be deleted with its directory. For a test that wrote or left no
        // file the permission call simply fails and its result is ignored.
        pdb::os::SetFaultHook({});
        QFile::setPermissions(path_, QFile::ReadOwner | QFile::WriteOwner);
    }

    // Before a file is shown every command but close does nothing, double click included.
    void nothingBeforeAFile_data() {
        QTest::addColumn<QString>("key");
        for (const char* key : {"Agregar", "Modificar", "Eliminar", "Buscar", "Ordenar", "EliminarTodos"})
            QTest::newRow(key) << key;
    }
    void nothingBeforeAFile() {
        QFETCH(QString, key);
        frmMantenimiento window;
        // A Yes stands ready although no question may come; the empty call list below is what
        // proves that none was asked.
        box_.answers = {platform::vbYes};
        QCOMPARE(RunWithDialogs([&] { window.tlbOpciones_ButtonClick(key); }), 0);
        QCOMPARE(RunWithDialogs([&] { window.grdPDB_DblClick(); }), 0);
        QCOMPARE(box_.calls.size(), 0);
        // No rows at all, not even a header. A table that was opened but holds no records has one
        // row.
        QCOMPARE(window.grdPDB->Rows(), 0);
    }

    // With the header row current, modify, delete and delete all do nothing.
    void headerRowRefused_data() {
        QTest::addColumn<QString>("key");
        QTest::newRow("Modificar") << "Modificar";
        QTest::newRow("Eliminar") << "Eliminar";
        QTest::newRow("EliminarTodos") << "EliminarTodos";
    }
    void headerRowRefused() {
        QFETCH(QString, key);
        QVERIFY(WriteTable(path_, 3));
        const QByteArray before = TempDir::ReadAll(path_);
        frmMantenimiento window;
        window.OpenPDB(path_);
        // The check that follows makes sure the grid really accepts the header as its current row;
        // if it moved to a record instead, the test would exercise the wrong case.
        window.grdPDB->SetRow(0);
        QCOMPARE(window.grdPDB->Row(), 0);
        box_.answers = {platform::vbYes};
        QCOMPARE(RunWithDialogs([&] { window.tlbOpciones_ButtonClick(key); }), 0);
        QCOMPARE(box_.calls.size(), 0);
        // The header and the three records.
        QCOMPARE(window.grdPDB->Rows(), 4);
        QCOMPARE(TempDir::ReadAll(path_), before);
    }

    void emptyFileGetsAdd() {
        QVERIFY(WriteTable(path_, 0));
        frmMantenimiento window;
        window.OpenPDB(path_);
        QCOMPARE(window.grdPDB->Rows(), 1);
        // With only a header in the grid there is no record to delete, so both commands must end
        // before they ask anything.
        window.tlbOpciones_ButtonClick(QStringLiteral("Eliminar"));
        window.tlbOpciones_ButtonClick(QStringLiteral("EliminarTodos"));
        QCOMPARE(box_.calls.size(), 0);

        box_.answers = {platform::vbYes};
        window.tlbOpciones_ButtonClick(QStringLiteral("Agregar"));
        QCOMPARE(box_.calls.size(), 1);
        QCOMPARE(box_.calls[0].text, kAddQuestion);
        QCOMPARE(box_.calls[0].title, QStringLiteral("frmMantenimiento"));
        QCOMPARE(box_.calls[0].buttons, int(platform::vbYesNo));
        QCOMPARE(box_.calls[0].icon, int(platform::vbQuestion));
        // The header and the new record, which also becomes the current one: the status bar counts
        // records from 1, so its number equals the grid row.
        QCOMPARE(window.grdPDB->Rows(), 2);
        QCOMPARE(window.sbarEstado->PanelText(QStringLiteral("Registro")), QStringLiteral("Num: 1"));
        QCOMPARE(window.sbarEstado->PanelText(QStringLiteral("Total")), QStringLiteral("1 Records"));
        QCOMPARE(GridRows(*window.grdPDB), FileRows(pdb_));
        // A handle of 0 means the command closed the database again and did not keep the file open
        // between commands.
        QCOMPARE(modDB::CurrentHandle(), 0);
    }

    // Each question, and No to it changing nothing.
    void noChangesNothing_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("title");
        QTest::newRow("add") << "Agregar" << kAddQuestion << "frmMantenimiento";
        QTest::newRow("delete") << "Eliminar" << kDeleteQuestion << "Quillmark";
        QTest::newRow("delete all") << "EliminarTodos" << kDeleteAllQuestion << "Quillmark";
    }
    void noChangesNothing() {
        QFETCH(QString, key);
        QFETCH(QString, question);
        QFETCH(QString, title);
        QVERIFY(WriteTable(path_, 3));
        const QByteArray before = TempDir::ReadAll(path_);
        frmMantenimiento window;
        window.OpenPDB(path_);
        // A record row has to be current, because the delete commands do nothing on the header and
        // the question would not appear.
        window.grdPDB->SetRow(2);
        const QStringList shown = GridRows(*window.grdPDB);
        box_.answers = {platform::vbNo};
        window.tlbOpciones_ButtonClick(key);
        QCOMPARE(box_.calls.size(), 1);
        QCOMPARE(box_.calls[0].text, question);
        QCOMPARE(box_.calls[0].title, title);
        QCOMPARE(box_.calls[0].icon, int(platform::vbQuestion));
        QCOMPARE(GridRows(*window.grdPDB), shown);
        QCOMPARE(TempDir::ReadAll(path_), before);
    }

    void deleteRowFiveOfTen() {
        QVERIFY(WriteTable(path_, 10));
        frmMantenimiento window;
        window.OpenPDB(path_);
        // Taken before the delete with the identifiers included, so the comparison also proves
        // that the remaining records keep theirs.
        QStringList expected = GridRows(*window.grdPDB);
        // The list has no header and starts at 0, so grid row 5 is entry 4, the record r5 with
        // quantity 6.
        expected.removeAt(4);
        window.grdPDB->SetRow(5);
        box_.answers = {platform::vbYes};
        window.tlbOpciones_ButtonClick(QStringLiteral("Eliminar"));
        QCOMPARE(GridRows(*window.grdPDB), expected);
        QCOMPARE(FileRows(pdb_), expected);
        // The record that took the deleted one's place is current.
        QCOMPARE(window.grdPDB->Row(), 5);
        QCOMPARE(window.grdPDB->TextMatrix(5, 0), QStringLiteral("r6"));
        QCOMPARE(window.sbarEstado->PanelText(QStringLiteral("Registro")), QStringLiteral("Num: 5"));
        QCOMPARE(window.sbarEstado->PanelText(QStringLiteral("Total")), QStringLiteral("9 Records"));
    }

    void deleteAll() {
        QVERIFY(WriteTable(path_, 4));
        frmMantenimiento window;
        window.OpenPDB(path_);
        // No row is set here: the test relies on OpenPDB making a record current, since delete all
        // is refused on the header.
        box_.answers = {platform::vbYes};
        window.tlbOpciones_ButtonClick(QStringLiteral("EliminarTodos"));
        QCOMPARE(window.grdPDB->Rows(), 1);
        QCOMPARE(FileRows(pdb_), QStringList());
        // With no record left there is no current number, so the panel is empty instead of showing
        // a zero.
        QCOMPARE(window.sbarEstado->PanelText(QStringLiteral("Registro")), QString());
        QCOMPARE(window.sbarEstado->PanelText(QStringLiteral("Total")), QStringLiteral("0 Records"));
    }

    // Modify replaces one cell with the value as the file holds it and the row's identifier; a
    // later delete of that row deletes that record.
    void modifyThenDelete() {
        QVERIFY(WriteTable(path_, 3));
        frmMantenimiento window;
        window.OpenPDB(path_);
        // Row 2 and column 1 select the quantity of r2, which is 11 - 2 = 9. The dialog must offer
        // exactly this as the old value.
        window.grdPDB->SetRow(2);
        window.grdPDB->SetCol(1);
        QStringList expected = GridRows(*window.grdPDB);
        const int opened =
            RunWithDialogs([&] { window.tlbOpciones_ButtonClick(QStringLiteral("Modificar")); }, {[](QDialog* xDialog) {
                               auto* d = qobject_cast<frmActualizarValor*>(xDialog);
                               QVERIFY(d);
                               QCOMPARE(d->lblValorAnterior->text(), QStringLiteral("9"));
                               // A fraction typed into an Int field shows whether the grid repeats
                               // the typed text or the stored value: 12.6 is stored rounded, as
                               // 13.
                               d->txtValorNuevo->setText(QStringLiteral("12.6"));
                               d->ButtonClick(QStringLiteral("Aceptar"));
                           }});
        QCOMPARE(opened, 1);
        QCOMPARE(window.grdPDB->TextMatrix(2, 1), QStringLiteral("13")); // stored, not the 12.6 typed
        QCOMPARE(window.grdPDB->Col(), 1);
        // The identifier is read from the grid after the change, so the test does not demand that
        // it stays the same. It must be the one in the file, though, because the same list is
        // compared with FileRows() below.
        expected[1] = QStringLiteral("r2/13#") + QString::number(window.grdPDB->RowData(2));
        QCOMPARE(GridRows(*window.grdPDB), expected);
        QCOMPARE(FileRows(pdb_), expected);

        // The delete works with the identifier the modify left in the row. If that were stale, r2
        // would survive or another record would go, which the two names left in the file would
        // reveal.
        box_.answers = {platform::vbYes};
        window.tlbOpciones_ButtonClick(QStringLiteral("Eliminar"));
        const QStringList left = FileRows(pdb_);
        QCOMPARE(left.size(), 2);
        QCOMPARE(left.at(0).section(u'/', 0, 0), QStringLiteral("r1"));
        QCOMPARE(left.at(1).section(u'/', 0, 0), QStringLiteral("r3"));
    }

    // The find reorders the grid, makes the match current and top, and a delete of that row
    // deletes the record found.
    void findThenDelete() {
        // Quantities run from 10 down to -189, and the one searched for belongs to r161, as 11 -
        // 161 = -150. Enough rows follow the match for the grid to be able to scroll it to the
        // top.
        QVERIFY(WriteTable(path_, 200));
        frmMantenimiento window;
        // The check of the top row needs a laid-out viewport of known size, so the window is given
        // one and shown before the file is opened.
        window.resize(800, 600);
        window.show();
        window.OpenPDB(path_);
        const int opened =
            RunWithDialogs([&] { window.tlbOpciones_ButtonClick(QStringLiteral("Buscar")); }, {[](QDialog* xDialog) {
                               auto* d = qobject_cast<frmBuscarRegistro*>(xDialog);
                               QVERIFY(d);
                               d->Cmb_Columnas->setCurrentIndex(1);
                               d->Txt_Valor->setText(QStringLiteral("-150"));
                               d->ButtonClick(QStringLiteral("Buscar"));
                           }});
        QCOMPARE(opened, 1);
        // Qty -189..10 ascending: the record holding -150 (r161) is now row 40.
        QCOMPARE(window.grdPDB->Row(), 40);
        QCOMPARE(window.grdPDB->TextMatrix(40, 0), QStringLiteral("r161"));
        QCOMPARE(window.grdPDB->TopRow(), 40);
        QCOMPARE(window.grdPDB->Col(), 1);
        QCOMPARE(window.sbarEstado->PanelText(QStringLiteral("Registro")), QStringLiteral("Num: 40"));

        // Grid and file are in different order now: the file's 40th record is r40 with -29. The
        // delete therefore has to go by the row's identifier and not by its position.
        box_.answers = {platform::vbYes};
        window.tlbOpciones_ButtonClick(QStringLiteral("Eliminar"));
        const QStringList left = FileRows(pdb_);
        QCOMPARE(left.size(), 199);
        for (const QString& row : left)
            QVERIFY2(!row.startsWith(u"r161/"), qPrintable(row));
        // The reload restores the file's order.
        QCOMPARE(GridRows(*window.grdPDB), left);
    }

    // A miss keeps the grid sorted by the searched column and changes no current row.
    void findMiss() {
        QVERIFY(WriteTable(path_, 5));
        frmMantenimiento window;
        window.OpenPDB(path_);
        RunWithDialogs([&] { window.tlbOpciones_ButtonClick(QStringLiteral("Buscar")); }, {[](QDialog* xDialog) {
                           auto* d = qobject_cast<frmBuscarRegistro*>(xDialog);
                           QVERIFY(d);
                           d->Cmb_Columnas->setCurrentIndex(1);
                           d->Txt_Valor->setText(QStringLiteral("99"));
                           d->ButtonClick(QStringLiteral("Buscar"));
                           // The message about the miss has been answered by now and the dialog is
                           // still open for another try, so the handler has to leave it through
                           // Volver.
                           QVERIFY(d->isVisible());
                           d->ButtonClick(QStringLiteral("Volver"));
                       }});
        QCOMPARE(box_.calls.size(), 1);
        QCOMPARE(box_.calls[0].text, QStringLiteral("Text not found"));
        // The quantities 10 to 6 are now ascending by number. As text, "10" would have come first
        // and not last.
        QCOMPARE(window.grdPDB->TextMatrix(1, 1), QStringLiteral("6"));
        QCOMPARE(window.grdPDB->TextMatrix(5, 1), QStringLiteral("10"));
        QCOMPARE(window.sbarEstado->PanelText(QStringLiteral("Registro")), QStringLiteral("Num: 1"));
    }

    void sort_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("names");
        // The sort key is Qty, whose ascending order 7, 8, 9, 10 is the reverse of the order in
        // which the records were written.
        QTest::newRow("Yes reloads sorted")
            << int(platform::vbYes)
            << QStringList{QStringLiteral("r4"), QStringLiteral("r3"), QStringLiteral("r2"), QStringLiteral("r1")};
        QTest::newRow("No sorts nothing")
            << int(platform::vbNo)
            << QStringList{QStringLiteral("r1"), QStringLiteral("r2"), QStringLiteral("r3"), QStringLiteral("r4")};
    }
    void sort() {
        QFETCH(int, answer);
        QFETCH(QStringList, names);
        QVERIFY(WriteTable(path_, 4));
        frmMantenimiento window;
        window.OpenPDB(path_);
        box_.answers = {answer};
        RunWithDialogs([&] { window.tlbOpciones_ButtonClick(QStringLiteral("Ordenar")); }, {[](QDialog* xDialog) {
                           auto* d = qobject_cast<frmOrdenar*>(xDialog);
                           QVERIFY(d);
                           // Entry 1 of the available fields is Qty; cmdAgregar picks it as a sort
                           // key before the sort is started.
                           d->lstDisponibles->setCurrentRow(1);
                           d->cmdAgregar->click();
                           d->ButtonClick(QStringLiteral("Ordenar"));
                       }});
        QStringList shown;
        for (int r = 1; r < window.grdPDB->Rows(); ++r)
            shown.append(window.grdPDB->TextMatrix(r, 0));
        QCOMPARE(shown, names);
        // Holds for both answers. After a Yes it proves that the new order was written to the
        // file, unlike a find, which reorders the grid alone.
        QCOMPARE(GridRows(*window.grdPDB), FileRows(pdb_));
    }

    // A write the file cannot take: the command reports the error instead of success, and the
    // grid shows what the file holds, which is what it held before.
    void failedWrite_data() {
        // Each command meets two kinds of failure: a file without write permission, and a write
        // that gets as far as the rename step and fails there.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("fault");
        for (const char* key : {"Agregar", "Eliminar", "EliminarTodos", "Ordenar", "Modificar"})
            for (const char* fault : {"read-only", "rename"})
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(key), QLatin1String(fault))))
                    << key << fault;
    }
    void failedWrite() {
        QFETCH(QString, key);
        QFETCH(QString, fault);
        QVERIFY(WriteTable(path_, 4));
        const QByteArray before = TempDir::ReadAll(path_);
        frmMantenimiento window;
        window.OpenPDB(path_);
        // A record row and the Qty column are chosen so that the delete and modify commands have
        // something to act on and get as far as writing.
        window.grdPDB->SetRow(2);
        window.grdPDB->SetCol(1);
        const QStringList shown = GridRows(*window.grdPDB);
        if (fault == u"read-only")
            QVERIFY(QFile::setPermissions(path_, QFile::ReadOwner));
        else
            pdb::os::SetFaultHook([](pdb::os::WriteStep xStep) { return xStep == pdb::os::WriteStep::Rename; });
        box_.answers = {platform::vbYes, platform::vbYes};
        // One handler serves all five commands and tells by the dialog's type what to fill in. For
        // the commands that open no dialog it is not needed.
        RunWithDialogs([&] { window.tlbOpciones_ButtonClick(key); }, {[](QDialog* xDialog) {
                           if (auto* sort = qobject_cast<frmOrdenar*>(xDialog)) {
                               sort->lstDisponibles->setCurrentRow(1);
                               sort->cmdAgregar->click();
                               sort->ButtonClick(QStringLiteral("Ordenar"));
                           } else if (auto* update = qobject_cast<frmActualizarValor*>(xDialog)) {
                               update->txtValorNuevo->setText(QStringLiteral("5"));
                               update->ButtonClick(QStringLiteral("Aceptar"));
                           }
                       }});
        // The fault is meant for the command alone. cleanup() clears the hook again for a run that
        // ends before this line.
        pdb::os::SetFaultHook({});
        // The failure path, too, has to close the database before it returns.
        QCOMPARE(modDB::CurrentHandle(), 0);
        QCOMPARE(TempDir::ReadAll(path_), before);
        QCOMPARE(GridRows(*window.grdPDB), shown);
        // The last box is the failure, never a question or nothing at all.
        QVERIFY(!box_.calls.isEmpty());
        // A command that asks first has its question earlier in the list, so the failure is looked
        // for in the last call and not in the first.
        const platform::MessageBoxCall failure = box_.calls.last();
        QCOMPARE(failure.icon, int(platform::vbExclamation));
        QCOMPARE(failure.buttons, int(platform::vbOKOnly));
        QVERIFY(!failure.text.isEmpty());
    }

    // The file shown was deleted: every command says so before any question or dialog, and
    // nothing is written (no file appears) and the grid stays.
    void fileGone_data() {
        QTest::addColumn<QString>("key");
        for (const char* key :
             {"Agregar", "Modificar", "Eliminar", "Imprimir", "Buscar", "Ordenar", "EliminarTodos", "double click"})
            QTest::newRow(key) << key;
    }
    void fileGone() {
        QFETCH(QString, key);
        QVERIFY(WriteTable(path_, 3));
        frmMantenimiento window;
        // Click() sends real mouse events, for which the window has to be on screen.
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.OpenPDB(path_);
        window.grdPDB->SetRow(2);
        const QStringList shown = GridRows(*window.grdPDB);
        QVERIFY(QFile::remove(path_));
        box_.answers = {platform::vbYes, platform::vbYes};
        QCOMPARE(RunWithDialogs([&] { Click(window, key); }), 0);
        // Exactly one box and no dialog: the missing file is noticed before the command asks
        // anything, although Yes answers are waiting.
        QCOMPARE(box_.calls.size(), 1);
        QCOMPARE(box_.calls[0].text, kNotExist);
        // The title is the name of the file without its directory and extension.
        QCOMPARE(box_.calls[0].title, QStringLiteral("table"));
        QCOMPARE(box_.calls[0].icon, int(platform::vbExclamation));
        QVERIFY(!QFile::exists(path_));
        QCOMPARE(GridRows(*window.grdPDB), shown);
        QCOMPARE(modDB::CurrentHandle(), 0);
    }

    // A record another program deleted: modify and delete say it is no longer in the file and
    // reread the grid, which then shows the file's records; nothing else is written.
    void recordGone_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<int>("dialogs");
        // The dialogs column also sets the moment of the outside delete: 0 puts it before the
        // command, 1 inside the open dialog. Delete shows two boxes because it asks first and only
        // then finds the record gone.
        QTest::newRow("modify") << "Modificar" << QStringList{kRecordGone} << 0;
        QTest::newRow("double click") << "double click" << QStringList{kRecordGone} << 0;
        QTest::newRow("delete") << "Eliminar" << QStringList{kDeleteQuestion, kRecordGone} << 0;
        QTest::newRow("modify, gone while the dialog is open") << "Modificar" << QStringList{kRecordGone} << 1;
    }
    void recordGone() {
        QFETCH(QString, key);
        QFETCH(QStringList, boxes);
        QFETCH(int, dialogs);
        QVERIFY(WriteTable(path_, 4));
        frmMantenimiento window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.OpenPDB(path_);
        window.grdPDB->SetRow(3);
        window.grdPDB->SetCol(1);
        const qint32 id = window.grdPDB->RowData(3);
        // A local copy lets the handler below capture plain values and not the test object.
        const QString pdb = pdb_;
        if (dialogs == 0)
            DeleteElsewhere(pdb_, id);
        // The bytes are read after the outside delete, so the later comparison covers only what
        // the explorer itself did. When the delete happens inside the dialog there is no such
        // moment, and the bytes are not compared.
        const QByteArray left = dialogs == 0 ? TempDir::ReadAll(path_) : QByteArray();
        box_.answers = {platform::vbYes};
        // The handler runs only if the modify dialog opens. It removes the record before it
        // presses Aceptar, so the dialog was opened for a record that still existed and the write
        // then finds it missing.
        const int opened = RunWithDialogs([&] { Click(window, key); }, {[pdb, id](QDialog* xDialog) {
                                              auto* d = qobject_cast<frmActualizarValor*>(xDialog);
                                              QVERIFY(d);
                                              DeleteElsewhere(pdb, id);
                                              d->txtValorNuevo->setText(QStringLiteral("5"));
                                              d->ButtonClick(QStringLiteral("Aceptar"));
                                          }});
        QCOMPARE(opened, dialogs);
        QStringList texts;
        for (const platform::MessageBoxCall& call : box_.calls)
            texts.append(call.text);
        QCOMPARE(texts, boxes);
        // The header and the three records left of four, so the grid was reread and no longer
        // shows the deleted one.
        QCOMPARE(window.grdPDB->Rows(), 4);
        QCOMPARE(GridRows(*window.grdPDB), FileRows(pdb_));
        if (dialogs == 0)
            QCOMPARE(TempDir::ReadAll(path_), left);
        QCOMPARE(modDB::CurrentHandle(), 0);
    }

    // The file picked is the file shown and the only file any command changes, also when a
    // file under another spelling of its name lies beside it, and when it is reopened from the
    // recent-files list.
    void pickedFileIsTheFileChanged_data() {
        QTest::addColumn<QString>("picked");
        QTest::addColumn<QString>("beside"); // empty: nothing beside it
        QTest::addColumn<bool>("fromRecents");
        // The neighbours are names that adding, removing or changing the case of an extension
        // could lead to. For "inventory", cutting four characters and adding ".pdb" gives
        // "inven.pdb", so that file lies beside it.
        const struct {
            const char* name;
            const char* picked;
            const char* beside;
        } cases[] = {
            {"inv.pdb beside inv", "inv.pdb", "inv"},
            {"inv.pdb beside INV.PDB", "inv.pdb", "INV.PDB"},
            {"INV.PDB beside inv.pdb", "INV.PDB", "inv.pdb"},
            {"inv.pdb beside inv.pdb.pdb", "inv.pdb", "inv.pdb.pdb"},
            {"inv.pdb.pdb beside inv.pdb", "inv.pdb.pdb", "inv.pdb"},
            {"no extension", "inventory", ""},
            {"no extension beside its name cut by four", "inventory", "inven.pdb"},
        };
        for (const auto& c : cases)
            for (bool recents : {false, true})
                QTest::newRow(
                    qPrintable(QLatin1String(c.name) + (recents ? QStringLiteral(", recent files") : QString())))
                    << c.picked << c.beside << recents;
    }
    void pickedFileIsTheFileChanged() {
        QFETCH(QString, picked);
        QFETCH(QString, beside);
        QFETCH(bool, fromRecents);
        const QString path = dir_->Path(picked);
        const QString other = beside.isEmpty() ? QString() : dir_->Path(beside);
        QVERIFY(WriteTable(path, 4));
        if (!other.isEmpty())
            QVERIFY(WriteOtherTable(other));
        const QByteArray otherBytes = other.isEmpty() ? QByteArray() : TempDir::ReadAll(other);
        platform::MemorySettingsStore store;
        platform::App().settings = &store;
        // Resets the pointer on each way out, including a failed check. It is declared after the
        // store and so destroyed before it, which keeps the context from pointing at a dead store;
        // the windows are declared later still and go first, while the settings are in place.
        struct Restore {
            ~Restore() { platform::App().settings = nullptr; }
        } restore;

        // The first window exists only to store the entry and is gone before the second one is
        // built, so the second has to get its list from the settings.
        if (fromRecents) {
            frmMantenimiento first;
            first.OpenPDB(path);
        }
        frmMantenimiento window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        if (fromRecents) {
            // The entry the first open stored, picked from the list of a new window.
            QCOMPARE(window.mnufileRecents.size(), 2);
            window.mnufileRecents[1]->trigger();
        } else {
            window.OpenPDB(path);
        }
        QCOMPARE(box_.calls.size(), 0);
        QCOMPARE(window.FileShown(), path);
        // These headings and the five rows belong to WriteTable's file; the other table would show
        // Item, Stock and six rows. Row 1 of grdCampos is the second field.
        QCOMPARE(window.grdPDB->TextMatrix(0, 0), QStringLiteral("Name"));
        QCOMPARE(window.grdCampos->TextMatrix(1, 0), QStringLiteral("Qty"));
        // The full name with its extension is passed here, since dropping four characters would
        // make different files of these cases look alike.
        QCOMPARE(GridRows(*window.grdPDB), FileRows(path));
        QCOMPARE(window.grdPDB->Rows(), 5);

        // Every command, in turn; after each the grid shows the file picked.
        box_.answers = {platform::vbYes};
        Click(window, QStringLiteral("Agregar"));
        QCOMPARE(FileRows(path).size(), 5);
        // Sets the name of the first record as the cell to edit, because the add has moved the
        // current row.
        window.grdPDB->SetRow(1);
        window.grdPDB->SetCol(0);
        RunWithDialogs([&] { Click(window, QStringLiteral("Modificar")); }, {[](QDialog* xDialog) {
                           auto* d = qobject_cast<frmActualizarValor*>(xDialog);
                           QVERIFY(d);
                           QCOMPARE(d->fraValores->title(), QStringLiteral("Name"));
                           d->txtValorNuevo->setText(QStringLiteral("edited"));
                           d->ButtonClick(QStringLiteral("Aceptar"));
                       }});
        QVERIFY(FileRows(path).at(0).startsWith(u"edited/"));
        // The file now holds the quantities 10, 9, 8, 7 and the new record's 0, so an ascending
        // sort must bring that record to the front; its empty name makes the row begin with a
        // slash.
        box_.answers = {platform::vbYes};
        RunWithDialogs([&] { Click(window, QStringLiteral("Ordenar")); }, {[](QDialog* xDialog) {
                           auto* d = qobject_cast<frmOrdenar*>(xDialog);
                           QVERIFY(d);
                           QCOMPARE(d->lstDisponibles->item(1)->text(), QStringLiteral("Qty"));
                           d->lstDisponibles->setCurrentRow(1);
                           d->cmdAgregar->click();
                           d->ButtonClick(QStringLiteral("Ordenar"));
                       }});
        QVERIFY(FileRows(path).at(0).startsWith(u"/0#")); // the new record (Qty 0) first
        QCOMPARE(GridRows(*window.grdPDB), FileRows(path));
        box_.answers = {platform::vbYes};
        Click(window, QStringLiteral("Eliminar"));
        // Only the count and the match with the grid are checked, not which record went. The find
        // below does need r3 to be still there.
        QCOMPARE(FileRows(path).size(), 4);
        QCOMPARE(GridRows(*window.grdPDB), FileRows(path));
        RunWithDialogs([&] { Click(window, QStringLiteral("Buscar")); }, {[](QDialog* xDialog) {
                           auto* d = qobject_cast<frmBuscarRegistro*>(xDialog);
                           QVERIFY(d);
                           d->Cmb_Columnas->setCurrentIndex(0);
                           d->Txt_Valor->setText(QStringLiteral("r3"));
                           d->ButtonClick(QStringLiteral("Buscar"));
                       }});
        QCOMPARE(window.grdPDB->TextMatrix(window.grdPDB->Row(), 0), QStringLiteral("r3"));
        // The find has left the grid sorted by name, so it need not match the file's order. The
        // refresh must bring that order back.
        window.mnutabRefresh->trigger();
        QCOMPARE(GridRows(*window.grdPDB), FileRows(path));
        // click() is called on the button directly, so the bar that holds it need not be visible
        // for the reread to run.
        window.fraArchivoCambiado->cmdReleer->click();
        QCOMPARE(GridRows(*window.grdPDB), FileRows(path));
        box_.answers = {platform::vbYes};
        Click(window, QStringLiteral("EliminarTodos"));
        QCOMPARE(FileRows(path), QStringList());
        QCOMPARE(window.grdPDB->Rows(), 1);

        for (const platform::MessageBoxCall& call : box_.calls) // questions only, no failure
            QVERIFY2(call.icon == int(platform::vbQuestion), qPrintable(call.text));
        // None of the commands above may have touched the neighbour, down to the last byte.
        if (!other.isEmpty())
            QCOMPARE(TempDir::ReadAll(other), otherBytes);
        QCOMPARE(window.FileShown(), path);
        // The recent-files entry keeps the full path as it was picked, extension and case
        // included.
        QCOMPARE(
            store.GetSetting(QStringLiteral("Quillmark"), QStringLiteral("Recents"), QStringLiteral("PDB1"), QString()),
            path);
    }

private:
    // Answers go in through this object and the record of calls comes out of it; the application
    // context points at it during the run.
    platform::ScriptedMessageBox box_;
    // Held by pointer so that init() can replace the directory for each run.
    std::unique_ptr<TempDir> dir_;
    QString path_;
    // The path of the table without its extension, as the helpers pass it to modDB.
    QString pdb_;
};

// Creates the QApplication that the windows and dialogs need and then runs the slots above.
QTEST_MAIN(TestExplorerCommands)
#include "test_explorerCommands.moc"
