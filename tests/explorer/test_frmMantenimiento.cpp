// The explorer window on real files: the open flow and its messages, both grids, the status
// bar, the file chooser, the keys (its open menus' included), the toolbar guard, the layout on
// resize, the refresh and the bar that offers it when the file changes on disk.
#include "explorer/frmMantenimiento.h"

#include "explorer/FileChangeBar.h"
#include "explorer/frmActualizarValor.h"
#include "explorer/frmOrdenar.h"
#include "fixtures/PdbFixture.h"
#include "fixtures/TempDir.h"
#include "pdb/TextForms.h"
#include "pdb/modDB.h"
#include "platform/AppContext.h"
#include "platform/FileDialogs.h"
#include "platform/MessageBox.h"
#include "platform/widgets/GridControl.h"
#include "platform/widgets/StatusBarControl.h"
#include "platform/widgets/ToolbarControl.h"
#include "platform/widgets/Twips.h"
#include "support/ModalDialogs.h"
#include "support/RealKeys.h"
#include "support/ScriptedFileDialogs.h"
#include "support/ScriptedMessageBox.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSaveFile>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <sys/stat.h>

using platform::twips::FromPixelsX;
using platform::twips::ToPixelsX;
using platform::twips::ToPixelsY;

namespace {

using support::PressKey;
using support::ShowActive;

// The window adds a second line with the reason to this kind of message after "\r\n", so the tests
// below either append that line or compare only the first one. The two question texts also serve
// as entries in the effect columns, where a blank in the text is what marks it as a question.
const QString kNotExist = QStringLiteral("The selected file does not exist");
const QString kNotPdb = QStringLiteral("The selected file is not a PDB");
const QString kNoFields = QStringLiteral("The selected PDB has not fields.");
const QString kAddQuestion = QStringLiteral("Do you want to create a new record using Default Values?");
const QString kDeleteQuestion = QStringLiteral("Do you want to delete the current record?");
const QString kChanged = QStringLiteral("The file has changed on disk since it was read.");
const QString kGone = QStringLiteral("The file is no longer on disk.");

// Three fields (text, number, boolean) and two records with known identifiers.
bool WriteThreeByTwo(const QString& xPath) {
    // The identifiers 101 and 202 are a contract with the rest of the tests: ChangeElsewhere
    // deletes by them and the grid's RowData is compared with them. The three types give one
    // left-aligned text column and two right-aligned ones, and the negative Qty covers the sign.
    PdbFixture fixture;
    fixture.AddField(QStringLiteral("Name"), PdbFixture::String)
        .AddField(QStringLiteral("Qty"), PdbFixture::Long)
        .AddField(QStringLiteral("Ok"), PdbFixture::Boolean);
    fixture.AddRecord({QStringLiteral("apple"), 12, true}, 0, 101);
    fixture.AddRecord({QStringLiteral("pear"), -3, false}, 0, 202);
    return fixture.Save(xPath);
}

// Records "r1".."r<n>" with Qty 100 - i, so a sort by Qty reverses them.
bool WriteNumbered(const QString& xPath, int xRecords) {
    // With 60 records Qty runs from 99 for "r1" down to 40 for "r60", so an ascending sort puts
    // "r60" in the first record row and "r<i>" in row 61 - i.
    PdbFixture fixture;
    fixture.AddField(QStringLiteral("Name"), PdbFixture::String).AddField(QStringLiteral("Qty"), PdbFixture::Int);
    for (int i = 1; i <= xRecords; ++i)
        fixture.AddRecord({QStringLiteral("r%1").arg(i), 100 - i});
    return fixture.Save(xPath);
}

// Another table for the same file name: other fields, and records with other identifiers.
bool WriteReplacement(const QString& xPath) {
    PdbFixture fixture;
    // Column 0 changes from text to a date and column 1 from Long to Int compared with
    // WriteThreeByTwo, so a name, type or alignment left over from the old table shows up. The
    // identifiers 501 to 503 match neither 101 nor 202, which makes a command on an old row miss
    // its record.
    fixture.AddField(QStringLiteral("Since"), PdbFixture::Date).AddField(QStringLiteral("Count"), PdbFixture::Int);
    for (int i = 1; i <= 3; ++i)
        fixture.AddRecord({43830.0 + i, 10 * i}, 0, quint32(500 + i)); // days of January 2020
    return fixture.Save(xPath);
}

// The identifiers of the file's records, in the file's order.
QList<qint32> FileIds(const QString& xPath) {
    // A file that does not open gives an empty list, the same as a table without records, so
    // callers that need to tell them apart must check for an identifier they expect, as
    // currentRowInSight does with removeOne.
    QList<qint32> ids;
    if (!modDB::OpenDatabase(xPath))
        return ids;
    // The walk starts with first at -1 and ends when the returned identifier is -1. Only the
    // identifiers are kept; the line text is overwritten on each call.
    qint16 first = -1;
    QString line;
    for (qint32 id; (id = modDB::ReadRecordLine(first, line, QStringLiteral("\t"))) != -1;)
        ids.append(id);
    modDB::CloseDatabase();
    return ids;
}

// Serves both as a table without records and as the new schema that ChangeElsewhere writes over a
// three-field file. Opened, it gives a grid of one heading row and two columns.
bool WriteEmptyTable(const QString& xPath) {
    PdbFixture fixture;
    fixture.AddField(QStringLiteral("Title"), PdbFixture::String).AddField(QStringLiteral("When"), PdbFixture::Date);
    return fixture.Save(xPath);
}

// A fixture saved without AddField, for the case where the file is told apart from one that is not
// a PDB and gets the message kNoFields.
bool WriteNoFields(const QString& xPath) {
    PdbFixture fixture;
    return fixture.Save(xPath);
}

// What another program does to a file while an explorer shows it.
void ChangeElsewhere(const QString& xPath, const QString& xChange) {
    // The path must end in a four-character extension such as ".pdb", which is cut here for modDB.
    // The checks in this helper return only from the helper when they fail: the test is marked as
    // failed, but its caller runs on.
    const QString pdb = xPath.chopped(4);
    if (xChange == u"add a record" || xChange == u"delete the first record") {
        // The change goes through modDB itself, so the file stays a valid table. It must be closed
        // again in each branch, because cleanup() expects no open handle and the window opens the
        // file anew for its reread.
        QVERIFY(modDB::OpenDatabase(pdb));
        if (xChange == u"add a record")
            modDB::AddDefaultRecord();
        else
            QCOMPARE(modDB::DeleteRecord(101), modDB::True);
        modDB::CloseDatabase();
    } else if (xChange == u"delete the second record") {
        QVERIFY(modDB::OpenDatabase(pdb));
        QCOMPARE(modDB::DeleteRecord(202), modDB::True);
        modDB::CloseDatabase();
    } else if (xChange == u"new schema, written in place") {
        QVERIFY(WriteEmptyTable(xPath));
    } else if (xChange == u"not a PDB, replaced by a rename") {
        // QSaveFile writes to a temporary file and commit() renames it over the target, so the
        // path then names another file. A watcher on the old one sees it go, which is a different
        // event from a write in place.
        QSaveFile file(xPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("no table here\n");
        QVERIFY(file.commit());
    } else if (xChange == u"deleted") {
        QVERIFY(QFile::remove(xPath));
    } else if (xChange == u"made read-only") {
        // Only the permissions change here, not a byte of the content. The changeOnDisk test uses
        // it to check that such a notification brings up no bar.
        QVERIFY(QFile::setPermissions(xPath, QFile::ReadOwner));
    } else {
        // An unknown label fails loudly; otherwise a misspelt data row would leave the file alone
        // and test nothing.
        QFAIL(qPrintable(xChange));
    }
}

// Everything the window shows about the file it holds.
struct Shown {
    // The defaulted comparison covers each member, so a field added here is compared by
    // failedOpenChangesNothing without further code, provided ShownBy fills it in.
    QString currentPDB, caption, registro, total;
    int rows = 0, cols = 0, schemaRows = 0;
    QString firstCell;
    bool operator==(const Shown&) const = default;
};

// The values are matched to the members of Shown by position: the strings come first, then rows,
// columns and schema rows, then the first cell. Swapping two of the same type would still compile.
// It is also called on a window that has opened nothing, where the grid has no rows.
Shown ShownBy(const frmMantenimiento& xWindow) {
    return {xWindow.CurrentPDB(),
            xWindow.windowTitle(),
            xWindow.sbarEstado->PanelText(QStringLiteral("Registro")),
            xWindow.sbarEstado->PanelText(QStringLiteral("Total")),
            xWindow.grdPDB->Rows(),
            xWindow.grdPDB->Cols(),
            xWindow.grdCampos->Rows(),
            xWindow.grdPDB->TextMatrix(0, 0)};
}

} // namespace

// Each test builds its own windows, while the folder, the scripted boxes and the scripted choosers
// are shared by all of them. Tests that alter a table work on a file name of their own, because
// the contents of orders.pdb and empty.pdb are relied on throughout. A function ending in _data
// supplies the rows for the test of the same name.
class TestFrmMantenimiento : public QObject {
    Q_OBJECT

private:
    TempDir dir_;
    // Records the boxes the window asks for in calls and takes its replies from answers. A Yes/No
    // question with no scripted answer counts as No, so a test that wants a change made must set
    // vbYes first.
    platform::ScriptedMessageBox boxes_;
    // Records the requests for a file and replies from answers; with an empty list the chooser
    // behaves as cancelled.
    platform::ScriptedFileDialogs dialogs_;
    QString table_;      // 3 fields, 2 records
    QString emptyTable_; // 2 fields, no records

private slots:
    // Runs once, before the other tests. It lays out a sample for each kind of name the open flow
    // must handle and puts the scripted boxes and choosers in place.
    void initTestCase() {
        QVERIFY(dir_.IsValid());
        table_ = dir_.Path(QStringLiteral("orders.pdb"));
        emptyTable_ = dir_.Path(QStringLiteral("empty.pdb"));
        QVERIFY(WriteThreeByTwo(table_));
        QVERIFY(WriteEmptyTable(emptyTable_));
        QVERIFY(WriteNoFields(dir_.Path(QStringLiteral("nofields.pdb"))));
        // The text is exactly 28 bytes long, newline included, and the expected message in
        // failedOpenChangesNothing_data quotes that number, so the two must change together.
        QVERIFY(TempDir::WriteAll(dir_.Path(QStringLiteral("text.pdb")), "just some text, not a table\n"));
        // A file that does exist but has a name shorter than the four characters cut as an
        // extension; nameTooShortToCut opens it.
        QVERIFY(TempDir::WriteAll(dir_.Path(QStringLiteral("abc")), "x"));
        QVERIFY(QDir().mkpath(dir_.Path(QStringLiteral("folder.pdb"))));
        // Opening a named pipe for reading waits until some writer opens it too, and none ever
        // does here. The window therefore has to look at the kind of file before opening it, or
        // the test would hang.
        QCOMPARE(::mkfifo(QFile::encodeName(dir_.Path(QStringLiteral("pipe.pdb"))).constData(), 0600), 0);
        // The windows reach boxes and choosers through platform::App(), so setting the pointers
        // once serves all windows made later. They point to members of this test object, which
        // must outlive those windows.
        platform::App().messageBox = &boxes_;
        platform::App().fileDialogs = &dialogs_;
    }

    // Runs before each data row as well as each plain test. An answer left unused by one test
    // would otherwise reply to the first question of the next.
    void init() {
        boxes_.calls.clear();
        boxes_.answers.clear();
        dialogs_.requests.clear();
        dialogs_.answers.clear();
    }

    // This runs after each data row and counts against it. It also binds the helpers above:
    // whatever FileIds or ChangeElsewhere opens through modDB they must close.
    void cleanup() { QCOMPARE(modDB::CurrentHandle(), 0); } // no file stays open after an action

    void newWindowIsEmpty() {
        frmMantenimiento window;
        QCOMPARE(window.windowTitle(), QStringLiteral("PDB Explorer"));
        QCOMPARE(window.CurrentPDB(), QString());
        QCOMPARE(window.grdPDB->Rows(), 0);
        QCOMPARE(window.grdPDB->Cols(), 0);
        QCOMPARE(window.grdCampos->Rows(), 0);
        QCOMPARE(window.txtArchivoPDB->text(), QString());
        // Before the first open both panels hold their labels without a number, "Records: " with
        // its trailing blank. An opened table without records differs: its record panel is empty.
        QCOMPARE(window.sbarEstado->PanelText(QStringLiteral("Registro")), QStringLiteral("Num:"));
        QCOMPARE(window.sbarEstado->PanelText(QStringLiteral("Total")), QStringLiteral("Records: "));
        // The comparison covers the order of the buttons too. These keys are what the other tests
        // pass to Click, Button and ButtonEnabled.
        QCOMPARE(window.tlbOpciones->Keys(),
                 QStringList({QStringLiteral("Agregar"), QStringLiteral("Modificar"), QStringLiteral("Eliminar"),
                              QStringLiteral("Imprimir"), QStringLiteral("Buscar"), QStringLiteral("Ordenar"),
                              QStringLiteral("EliminarTodos"), QStringLiteral("Volver")}));
        QCOMPARE(window.tlbOpciones->ButtonToolTip(QStringLiteral("Modificar")),
                 QStringLiteral("Modify currente value"));
    }

    void threeFieldsTwoRecords() {
        frmMantenimiento window;
        window.OpenPDB(table_);
        QCOMPARE(boxes_.calls.size(), 0);

        platform::GridControl& grid = *window.grdPDB;
        // Rows() counts the heading, so two records make three rows, with record 1 in row 1. All
        // the row numbers in these tests count this way.
        QCOMPARE(grid.Rows(), 3);
        QCOMPARE(grid.Cols(), 3);
        QCOMPARE(grid.FixedRows(), 1);
        // Row 0 holds the field names and the others the records as the grid writes them, booleans
        // as "True" and "False". The same table later supplies the texts for the width checks and
        // the field names for the schema grid.
        const QList<QStringList> cells = {{QStringLiteral("Name"), QStringLiteral("Qty"), QStringLiteral("Ok")},
                                          {QStringLiteral("apple"), QStringLiteral("12"), QStringLiteral("True")},
                                          {QStringLiteral("pear"), QStringLiteral("-3"), QStringLiteral("False")}};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                QCOMPARE(grid.TextMatrix(r, c), cells[r][c]);
        // A record row carries the identifier of its record as row data. Commands and rereads
        // depend on it to find the record again after rows have moved.
        QCOMPARE(grid.RowData(1), 101);
        QCOMPARE(grid.RowData(2), 202);
        // Each column as wide as its widest text, the heading included, within a third of the grid.
        for (int c = 0; c < 3; ++c) {
            // Column widths are in twips while the font measures pixels, hence the conversion
            // before comparing. The width must be strictly greater than the widest text, since a
            // cell needs some room around it, and must stay within a third of the grid.
            int widest = 0;
            for (int r = 0; r < 3; ++r)
                widest = qMax(widest, qRound(FromPixelsX(grid.fontMetrics().horizontalAdvance(cells[r][c]))));
            QVERIFY(grid.ColWidth(c) > widest);
            QVERIFY(grid.ColWidth(c) <= qRound(FromPixelsX(grid.width() / 3)));
        }
        QCOMPARE(grid.ColAlignment(0), int(platform::flexAlignLeftCenter));
        QCOMPARE(grid.ColAlignment(1), int(platform::flexAlignRightCenter));
        QCOMPARE(grid.ColAlignment(2), int(platform::flexAlignRightCenter));
        // After an open the first record is current, not the heading in row 0, and the view starts
        // at the first column.
        QCOMPARE(grid.Row(), 1);
        QCOMPARE(grid.RowSel(), 1);
        QCOMPARE(grid.Col(), 0);
        QCOMPARE(grid.LeftCol(), 0);

        platform::GridControl& schema = *window.grdCampos;
        QCOMPARE(schema.Rows(), 3);
        QCOMPARE(schema.Cols(), 2);
        QCOMPARE(schema.FixedRows(), 0);
        QCOMPARE(schema.ColWidth(0), 2000);
        // The type column shows "Boolean" whole.
        QVERIFY(schema.ColWidth(1) >=
                qRound(FromPixelsX(schema.fontMetrics().horizontalAdvance(QStringLiteral("Boolean")) + 8)));
        const QStringList types = {QStringLiteral("String"), QStringLiteral("Long"), QStringLiteral("Boolean")};
        // Row r of the schema grid describes column r of the records grid. It has no heading row,
        // so its row 0 matches the first heading.
        for (int r = 0; r < 3; ++r) {
            QCOMPARE(schema.TextMatrix(r, 0), cells[0][r]);
            QCOMPARE(schema.TextMatrix(r, 1), types[r]);
        }

        QCOMPARE(window.sbarEstado->PanelText(QStringLiteral("Registro")), QStringLiteral("Num: 1"));
        QCOMPARE(window.sbarEstado->PanelText(QStringLiteral("Total")), QStringLiteral("2 Records"));
    }

    void tableWithoutRecords() {
        frmMantenimiento window;
        window.OpenPDB(emptyTable_);
        QCOMPARE(boxes_.calls.size(), 0);
        // Only the heading row exists. The current row is then 0, which stands for no record, and
        // there is no record number to show.
        QCOMPARE(window.grdPDB->Rows(), 1);
        QCOMPARE(window.grdPDB->Cols(), 2);
        QCOMPARE(window.grdPDB->FixedRows(), 0); // the header row alone is not made fixed
        QCOMPARE(window.grdPDB->TextMatrix(0, 1), QStringLiteral("When"));
        QCOMPARE(window.grdPDB->Row(), 0);
        QCOMPARE(window.sbarEstado->PanelText(QStringLiteral("Registro")), QString());
        QCOMPARE(window.sbarEstado->PanelText(QStringLiteral("Total")), QStringLiteral("0 Records"));
        QCOMPARE(window.windowTitle(), QStringLiteral("empty"));
    }

    void reopenReplacesEverything() {
        frmMantenimiento window;
        window.OpenPDB(table_);
        // The order matters: the smaller table second shows rows or columns left over from the
        // larger one, and the larger one again shows whether the fixed heading row comes back
        // after a table that had none.
        window.OpenPDB(emptyTable_);
        QCOMPARE(window.CurrentPDB(), emptyTable_.chopped(4));
        QCOMPARE(window.grdPDB->Rows(), 1);
        QCOMPARE(window.grdPDB->Cols(), 2);
        QCOMPARE(window.grdCampos->Rows(), 2);
        QCOMPARE(window.sbarEstado->PanelText(QStringLiteral("Total")), QStringLiteral("0 Records"));
        window.OpenPDB(table_);
        QCOMPARE(window.grdPDB->Rows(), 3);
        QCOMPARE(window.grdPDB->FixedRows(), 1);
        QCOMPARE(window.grdCampos->Rows(), 3);
    }

    void captionAndCurrentPdbFromName_data() {
        // The file is created as fileName in the test folder and opened under typed with its full
        // path put in for %1, so a row can add blanks around the path without knowing the folder.
        QTest::addColumn<QString>("fileName");   // in the test folder
        QTest::addColumn<QString>("typed");      // %1: the file's full path
        QTest::addColumn<QString>("currentPDB"); // in the test folder
        QTest::addColumn<QString>("caption");
        QTest::newRow("full path") << "orders.pdb"
                                   << "%1"
                                   << "orders"
                                   << "orders";
        QTest::newRow("blanks around the name") << "orders.pdb"
                                                << "   %1  "
                                                << "orders"
                                                << "orders";
        // On this platform a backslash is an ordinary character in a file name, so this is one
        // file in the test folder. CurrentPDB keeps the whole name, while the caption takes only
        // what follows the last backslash.
        QTest::newRow("backslashes in the name") << "c:\\data\\stock.pdb"
                                                 << "%1"
                                                 << "c:\\data\\stock"
                                                 << "stock";
        // Four characters go from the name whatever the extension; the file opened is data.db.
        QTest::newRow("short extension cut by four") << "data.db"
                                                     << "%1"
                                                     << "dat"
                                                     << "dat";
    }

    void captionAndCurrentPdbFromName() {
        QFETCH(QString, fileName);
        QFETCH(QString, typed);
        QFETCH(QString, currentPDB);
        QFETCH(QString, caption);
        const QString path = dir_.Path(fileName);
        // The rows for orders.pdb write over the shared table, which is harmless because the same
        // function writes the same three fields and two records.
        QVERIFY(WriteThreeByTwo(path));

        frmMantenimiento window;
        window.OpenPDB(typed.arg(path));
        QCOMPARE(boxes_.calls.size(), 0);
        QCOMPARE(window.CurrentPDB(), dir_.Path(currentPDB));
        QCOMPARE(window.windowTitle(), caption);
        QCOMPARE(window.grdPDB->Rows(), 3);
    }

    void nameTooShortToCut() {
        // A name of four characters or fewer leaves nothing to open once the extension is cut.
        const QString previous = QDir::currentPath();
        // The name has to be given without a folder, since a full path would be longer than four
        // characters. The test folder is made current so that the short name still leads to an
        // existing file and not to the message for a missing one.
        QVERIFY(QDir::setCurrent(QFileInfo(dir_.Path(QStringLiteral("abc"))).absolutePath()));
        frmMantenimiento window;
        window.OpenPDB(QStringLiteral("abc"));
        // Restored before the first check: a failing QCOMPARE leaves the function at once, and the
        // tests after it would then run in the wrong folder.
        QDir::setCurrent(previous);
        QCOMPARE(boxes_.calls.size(), 1);
        QCOMPARE(boxes_.calls[0].text.section(QStringLiteral("\r\n"), 0, 0), kNotPdb);
        QCOMPARE(window.CurrentPDB(), QString());
    }

    void failedOpenChangesNothing_data() {
        // Each case becomes two rows, one on a fresh window and one on a window that already shows
        // orders.pdb, because a failed open must leave either state as it was.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message"); // empty: no message at all
        QTest::addColumn<bool>("afterAnOpen");
        const struct {
            const char* tag;
            QString name;
            QString message;
        } cases[] = {
            {"blank name", QString(), QString()},
            {"only blanks", QStringLiteral("    "), QString()},
            {"missing file", QStringLiteral("missing.pdb"), kNotExist},
            {"a folder", QStringLiteral("."), kNotPdb + QStringLiteral("\r\nIt is a folder, not a regular file.")},
            {"a folder named as a PDB", QStringLiteral("folder.pdb"),
             kNotPdb + QStringLiteral("\r\nIt is a folder, not a regular file.")},
            {"a named pipe", QStringLiteral("pipe.pdb"),
             kNotPdb + QStringLiteral("\r\nIt is a named pipe, not a regular file.")},
            {"not a PDB", QStringLiteral("text.pdb"),
             kNotPdb +
                 QStringLiteral("\r\nInvalid at offset 28: the file ends after 28 bytes, inside the 78-byte header.")},
            {"no fields", QStringLiteral("nofields.pdb"), kNoFields},
        };
        for (const auto& c : cases) {
            // Blank names are kept as they are. Joined to the test folder they would turn into the
            // path of the folder or of a file named with blanks, and the case of an empty name box
            // would be lost.
            const QString name = c.name.trimmed().isEmpty() ? c.name : dir_.Path(c.name);
            QTest::newRow(c.tag) << name << c.message << false;
            QTest::newRow(qPrintable(QStringLiteral("%1, after an open").arg(QLatin1String(c.tag))))
                << name << c.message << true;
        }
    }

    void failedOpenChangesNothing() {
        QFETCH(QString, name);
        QFETCH(QString, message);
        QFETCH(bool, afterAnOpen);
        frmMantenimiento window;
        if (afterAnOpen)
            window.OpenPDB(table_);
        // Taken after the optional first open, so the expected state is either the empty window or
        // the table with its two records.
        const Shown before = ShownBy(window);
        // The box must carry the caption the window had when the open was tried: "PDB Explorer" on
        // a fresh window and "orders" after an open.
        const QString caption = window.windowTitle();

        window.OpenPDB(name);

        QCOMPARE(ShownBy(window), before);
        // The name box is the one thing that does change. It keeps the name just tried exactly as
        // given, blanks included.
        QCOMPARE(window.txtArchivoPDB->text(), name);
        if (message.isEmpty()) {
            QCOMPARE(boxes_.calls.size(), 0);
            return;
        }
        QCOMPARE(boxes_.calls.size(), 1);
        QCOMPARE(boxes_.calls[0].text, message);
        QCOMPARE(boxes_.calls[0].title, caption);
        QCOMPARE(boxes_.calls[0].buttons, int(platform::vbOKOnly));
        QCOMPARE(boxes_.calls[0].icon, int(platform::vbExclamation));
    }

    void toolbarGuardBeforeAnyFile_data() {
        QTest::addColumn<QString>("key");
        for (const char* key : {"Agregar", "Modificar", "Eliminar", "Imprimir", "Buscar", "Ordenar", "EliminarTodos"})
            QTest::newRow(key) << QString::fromLatin1(key);
    }

    void toolbarGuardBeforeAnyFile() {
        // With no rows in the records grid every command but "Volver" does nothing: no question,
        // no dialog. Once a file is shown the same key reaches its command.
        QFETCH(QString, key);
        frmMantenimiento window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Filled in by the timer function below with the class of the dialog found; it stays empty
        // when a command opens none.
        QString dialogShown;
        auto closeAnyDialog = [&dialogShown] {
            if (QWidget* dialog = QApplication::activeModalWidget()) {
                dialogShown = QString::fromLatin1(dialog->metaObject()->className());
                dialog->close();
            }
        };
        // A modal dialog runs its own event loop inside Click, so the closing function has to be
        // queued beforehand. It then runs within that loop and closes the dialog, and Click
        // returns. Called after Click it would come too late.
        QTimer::singleShot(0, this, closeAnyDialog);
        window.tlbOpciones->Click(key);
        // When no dialog appeared the queued function has not run yet. It runs here, before the
        // checks and while the dialogShown it refers to still exists.
        QTest::qWait(0);
        QCOMPARE(boxes_.calls.size(), 0);
        QCOMPARE(dialogShown, QString());
        QVERIFY(window.isVisible());

        // The add command is the one followed through with a file open: its question goes to the
        // scripted boxes, so no further dialog watch is needed.
        if (key != QLatin1String("Agregar"))
            return;
        window.OpenPDB(table_);
        window.tlbOpciones->Click(key);
        QCOMPARE(boxes_.calls.size(), 1); // the add command's question, answered No
        QCOMPARE(boxes_.calls[0].buttons, int(platform::vbYesNo));
        // Unanswered means No, so the heading and two records remain. This matters beyond this
        // test, since the table is the shared one.
        QCOMPARE(window.grdPDB->Rows(), 3);
    }

    void fileChooser_data() {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("cancelled") << true;
        QTest::newRow("file chosen") << false;
    }

    void fileChooser() {
        QFETCH(bool, cancel);
        frmMantenimiento window;
        window.txtArchivoPDB->setText(QStringLiteral("typed before"));
        // Cancelling is simply the absence of an answer. The text put in the box beforehand shows
        // whether a cancelled chooser leaves it alone.
        if (!cancel)
            dialogs_.answers.append({false, table_, 1});

        window.cmdSeleccionarPDB->click();

        QCOMPARE(dialogs_.requests.size(), 1);
        const platform::FileDialogRequest& request = dialogs_.requests[0];
        QCOMPARE(request.save, false);
        QCOMPARE(request.title, QStringLiteral("Select  the PDB File to be Explored"));
        QCOMPARE(request.fileName, QStringLiteral("*.pdb"));
        QCOMPARE(request.defaultExt, QStringLiteral("*.pdb"));
        QCOMPARE(request.filter, QStringLiteral("*.pdb"));
        QCOMPARE(boxes_.calls.size(), 0);
        // A chosen file goes into the name box and is opened at once, without a further click; a
        // cancelled chooser leaves the box, the file and the grid as they were.
        QCOMPARE(window.txtArchivoPDB->text(), cancel ? QStringLiteral("typed before") : table_);
        QCOMPARE(window.CurrentPDB(), cancel ? QString() : table_.chopped(4));
        QCOMPARE(window.grdPDB->Rows(), cancel ? 0 : 3);
    }

    void fileMenuOpenIsTheChooser() {
        frmMantenimiento window;
        dialogs_.answers.append({false, emptyTable_, 1});
        window.mnufileOpen->trigger();
        QCOMPARE(dialogs_.requests.size(), 1);
        QCOMPARE(window.CurrentPDB(), emptyTable_.chopped(4));
    }

    // The window's keys, pressed where the focus is: what each one starts.
    void keyboard_data() {
        // The keyboard test reads the kind of effect from its spelling: one starting with "frm" is
        // the class of a dialog, one containing a blank is the text of a question, and the rest
        // are plain states. A new row has to keep to this.
        QTest::addColumn<QString>("focus"); // "grid", "name box", "Explore picture" or "Search picture"
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("effect"); // a dialog's class, a question, "opened", "closed" or "nothing"
        QTest::newRow("Enter in the name box opens") << "name box" << int(Qt::Key_Return) << 0 << "opened";
        QTest::newRow("Enter in the grid modifies") << "grid" << int(Qt::Key_Return) << 0 << "frmActualizarValor";
        // The keypad's Enter is a key code of its own, Key_Enter instead of Key_Return, and comes
        // with the keypad modifier, so it needs its own row.
        QTest::newRow("keypad Enter in the grid modifies")
            << "grid" << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << "frmActualizarValor";
        QTest::newRow("F2 modifies") << "grid" << int(Qt::Key_F2) << 0 << "frmActualizarValor";
        QTest::newRow("F2 in the name box modifies") << "name box" << int(Qt::Key_F2) << 0 << "frmActualizarValor";
        QTest::newRow("F3 finds") << "grid" << int(Qt::Key_F3) << 0 << "frmBuscarRegistro";
        QTest::newRow("Insert adds") << "name box" << int(Qt::Key_Insert) << 0 << kAddQuestion;
        QTest::newRow("Delete in the grid deletes") << "grid" << int(Qt::Key_Delete) << 0 << kDeleteQuestion;
        QTest::newRow("Delete in the name box edits it") << "name box" << int(Qt::Key_Delete) << 0 << "nothing";
        QTest::newRow("Escape closes") << "grid" << int(Qt::Key_Escape) << 0 << "closed";
        QTest::newRow("Ctrl+F4 closes") << "name box" << int(Qt::Key_F4) << int(Qt::ControlModifier) << "closed";
        QTest::newRow("Enter on the Explore picture opens")
            << "Explore picture" << int(Qt::Key_Return) << 0 << "opened";
        QTest::newRow("Enter on the Search picture finds")
            << "Search picture" << int(Qt::Key_Return) << 0 << "frmBuscarRegistro";
        QTest::newRow("Escape on the Search picture closes")
            << "Search picture" << int(Qt::Key_Escape) << 0 << "closed";
    }

    void keyboard() {
        QFETCH(QString, focus);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, effect);
        frmMantenimiento window;
        QVERIFY(ShowActive(window));
        window.OpenPDB(table_);
        // The box names another file than the one shown, so CurrentPDB tells whether a key opened
        // something. The cursor goes to the start because setText leaves it at the end, where
        // Delete would have nothing to remove.
        window.txtArchivoPDB->setText(emptyTable_);
        window.txtArchivoPDB->setCursorPosition(0);
        QWidget* target = focus == u"grid" ? static_cast<QWidget*>(window.grdPDB) : window.txtArchivoPDB;
        if (focus == u"Explore picture")
            target = window.imgRecuperarPDB;
        else if (focus == u"Search picture")
            target = window.tlbOpciones->widgetForAction(window.tlbOpciones->Button(QStringLiteral("Buscar")));
        target->setFocus(Qt::TabFocusReason); // as Tab puts it there: a button takes the focus from keys only
        QTRY_COMPARE(QApplication::focusWidget(), target);
        QString dialogShown;
        // Queued before the key for the same reason as in toolbarGuardBeforeAnyFile: a modal
        // dialog holds up PressKey until something closes it from within its event loop.
        QTimer::singleShot(0, this, [&dialogShown] {
            if (QWidget* dialog = QApplication::activeModalWidget()) {
                dialogShown = QString::fromLatin1(dialog->metaObject()->className());
                dialog->close();
            }
        });

        // PressKey is given no widget. The key goes where the window's focus sends it, so
        // shortcuts and key handling on the way take part.
        PressKey(key, Qt::KeyboardModifiers(modifiers));
        QTest::qWait(0); // lets the dialog watch run when no dialog was shown

        QStringList boxes;
        for (const platform::MessageBoxCall& call : boxes_.calls)
            boxes.append(call.text);
        // Both comparisons run for each row: a dialog row must show no box and a question row no
        // dialog. The questions get no answer, so even the Delete row leaves the shared table with
        // its records.
        const bool isDialog = effect.startsWith(u"frm");
        QCOMPARE(dialogShown, isDialog ? effect : QString());
        QCOMPARE(boxes, effect.contains(u' ') ? QStringList{effect} : QStringList());
        if (effect == u"closed")
            QTRY_COMPARE(window.isVisible(), false);
        else
            QCOMPARE(window.isVisible(), true);
        // Only "opened" may move on to the file named in the box. F2 or Insert pressed in the box
        // must act on the table still shown.
        QCOMPARE(window.CurrentPDB(), (effect == u"opened" ? emptyTable_ : table_).chopped(4));
        // Delete at position 0 takes the first character away, so the box must hold the path
        // without it.
        if (effect == u"nothing")
            QCOMPARE(window.txtArchivoPDB->text(), emptyTable_.mid(1)); // the key went to the box
    }

    // Keys for an open menu go to the menu: the window's own keys do not see them.
    void keysOfAnOpenMenu_data() {
        QTest::addColumn<QString>("menu");
        // A menu that has just popped up has no entry highlighted, so 0 leaves it so and 1
        // highlights the first entry.
        QTest::addColumn<int>("downs"); // Down presses before the key: how far the highlight moves
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("effect"); // "file chooser", a question, or "nothing"
        QTest::addColumn<bool>("menuStaysOpen");
        QTest::newRow("Escape closes the File menu, not the window")
            << "File" << 0 << int(Qt::Key_Escape) << 0 << "nothing" << false;
        QTest::newRow("Escape closes the Record menu")
            << "Record" << 1 << int(Qt::Key_Escape) << 0 << "nothing" << false;
        QTest::newRow("Enter runs the highlighted Open")
            << "File" << 1 << int(Qt::Key_Return) << 0 << "file chooser" << false;
        QTest::newRow("Enter runs the highlighted New")
            << "Record" << 1 << int(Qt::Key_Return) << 0 << kAddQuestion << false;
        QTest::newRow("Insert in the Record menu adds nothing")
            << "Record" << 0 << int(Qt::Key_Insert) << 0 << "nothing" << true;
        QTest::newRow("Delete in the Record menu deletes nothing")
            << "Record" << 1 << int(Qt::Key_Delete) << 0 << "nothing" << true;
        // Return has nothing to run here. It must neither close the menu nor reach the grid behind
        // it, where it would open the update dialog.
        QTest::newRow("Enter on nothing highlighted in the Table menu")
            << "Table" << 0 << int(Qt::Key_Return) << 0 << "nothing" << true;
        // The window's shortcuts wait until the menu is closed.
        QTest::newRow("F2 in the Table menu modifies nothing")
            << "Table" << 0 << int(Qt::Key_F2) << 0 << "nothing" << true;
        QTest::newRow("F3 in the File menu finds nothing") << "File" << 0 << int(Qt::Key_F3) << 0 << "nothing" << true;
        QTest::newRow("F2 in the Window menu modifies nothing")
            << "Window" << 0 << int(Qt::Key_F2) << 0 << "nothing" << true;
        QTest::newRow("Ctrl+F4 in the Record menu closes nothing")
            << "Record" << 0 << int(Qt::Key_F4) << int(Qt::ControlModifier) << "nothing" << true;
        QTest::newRow("F2 in the Record menu modifies nothing")
            << "Record" << 0 << int(Qt::Key_F2) << 0 << "nothing" << true;
    }

    void keysOfAnOpenMenu() {
        QFETCH(QString, menu);
        QFETCH(int, downs);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, effect);
        QFETCH(bool, menuStaysOpen);
        frmMantenimiento window;
        QVERIFY(ShowActive(window));
        window.OpenPDB(table_);
        // The grid keeps the focus behind the menu, the place where Return, Delete and Escape
        // would act on the records or close the window if the menu let them through.
        window.grdPDB->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), window.grdPDB);
        // Any name other than these three falls through to the Table menu.
        QMenu* open = menu == u"File"     ? window.mnufile
                      : menu == u"Record" ? window.mnuRecord
                      : menu == u"Window" ? window.mnuWindow
                                          : window.mnutable;
        // popup() returns at once, unlike exec(), so the test can go on and press keys while the
        // menu is open.
        open->popup(window.mapToGlobal(QPoint(10, 10)));
        QTRY_COMPARE(QApplication::activePopupWidget(), open);
        for (int i = 0; i < downs; ++i)
            PressKey(Qt::Key_Down);
        QString dialogShown;
        QTimer::singleShot(0, this, [&dialogShown] {
            if (QWidget* dialog = QApplication::activeModalWidget()) {
                dialogShown = QString::fromLatin1(dialog->metaObject()->className());
                dialog->close();
            }
        });

        PressKey(key, Qt::KeyboardModifiers(modifiers));
        QTest::qWait(0);

        QCOMPARE(dialogShown, QString());
        QCOMPARE(dialogs_.requests.size(), effect == u"file chooser" ? 1 : 0);
        QStringList boxes;
        for (const platform::MessageBoxCall& call : boxes_.calls)
            boxes.append(call.text);
        // "file chooser" has a blank in it like the questions, so it has to be excluded by name;
        // its effect is checked through the chooser requests above.
        QCOMPARE(boxes, effect.contains(u' ') && effect != u"file chooser" ? QStringList{effect} : QStringList());
        QCOMPARE(window.isVisible(), true);
        // Three rows show that no record was added or deleted, also for the rows that press Insert
        // and Delete.
        QCOMPARE(window.grdPDB->Rows(), 3);
        if (menuStaysOpen)
            QCOMPARE(QApplication::activePopupWidget(), open);
        else
            QTRY_COMPARE(open->isVisible(), false);
        // Closes the menus that are expected to stay open. For the others it has no effect.
        open->close();
    }

    // After a dialog and the message boxes over it close, the keys go to the records grid
    // again: the next F2 opens the update dialog once more.
    void focusComesBackToTheGrid_data() {
        QTest::addColumn<int>("key");       // what opens the dialog
        QTest::addColumn<QString>("typed"); // typed into the dialog, then Enter; empty: Escape
        QTest::addColumn<bool>("readOnly");
        // Counts the messages that appear over the dialog. "x" is refused as a number; "5"
        // converts, but writing it to a read-only file fails, so each gives one box, while a plain
        // Escape gives none.
        QTest::addColumn<int>("boxes");
        QTest::newRow("update left by Escape") << int(Qt::Key_F2) << QString() << false << 0;
        QTest::newRow("value that does not convert, then Escape") << int(Qt::Key_F2) << "x" << false << 1;
        QTest::newRow("read-only file") << int(Qt::Key_F2) << "5" << true << 1;
        QTest::newRow("find left by Escape") << int(Qt::Key_F3) << QString() << false << 0;
    }
    void focusComesBackToTheGrid() {
        QFETCH(int, key);
        QFETCH(QString, typed);
        QFETCH(bool, readOnly);
        QFETCH(int, boxes);
        const QString file = dir_.Path(QStringLiteral("focus.pdb"));
        // The copy is made anew for each data row, because QFile::copy does not overwrite and an
        // earlier row may have left the file read-only. The permissions are then set explicitly in
        // both cases.
        QFile::remove(file);
        QVERIFY(QFile::copy(table_, file));
        QVERIFY(QFile::setPermissions(file, readOnly ? QFile::ReadOwner : QFile::ReadOwner | QFile::WriteOwner));
        frmMantenimiento window;
        QVERIFY(ShowActive(window));
        window.OpenPDB(file);
        window.grdPDB->setFocus();
        // Column 1 is Qty, a Long. In the text column "x" would be a valid value and the
        // conversion message would not appear.
        window.grdPDB->SetCol(1);
        QTRY_COMPARE(QApplication::focusWidget(), window.grdPDB);

        // Works on whichever widget of the dialog has the focus, as a user typing at once would.
        // It first waits until the focus is inside the dialog; keys sent earlier would go to the
        // window behind it.
        const auto useDialog = [&typed](QDialog* xDialog) {
            QVERIFY(QTest::qWaitForWindowActive(xDialog));
            QTRY_VERIFY(QApplication::focusWidget() && QApplication::focusWidget()->window() == xDialog);
            if (!typed.isEmpty()) {
                QTest::keyClicks(QApplication::focusWidget(), typed);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            }
            // After Return the dialog may have closed or, when the value was refused, stayed open.
            // Escape is sent only in the second case, so the dialog is closed either way when
            // control returns.
            if (xDialog->isVisible())
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            QTRY_COMPARE(xDialog->isVisible(), false);
        };
        // The result is the number of dialogs that appeared, so 1 checks that the key opened
        // exactly one.
        QCOMPARE(support::RunWithDialogs([key] { PressKey(key); }, {useDialog}), 1);
        QCOMPARE(boxes_.calls.size(), boxes);

        // The test does not set the focus again from here on. The second F2 works only if the
        // window gave the focus back to the grid by itself.
        QTRY_COMPARE(QApplication::focusWidget(), window.grdPDB);
        QCOMPARE(QApplication::activeWindow(), &window);
        QString dialogShown;
        QCOMPARE(support::RunWithDialogs([] { PressKey(Qt::Key_F2); }, {[&dialogShown](QDialog* xDialog) {
                                             dialogShown = QString::fromLatin1(xDialog->metaObject()->className());
                                         }}),
                 1);
        QCOMPARE(dialogShown, QStringLiteral("frmActualizarValor"));
    }

    // The commands that need a file wait for one; a file that cannot be written says so.
    void fileCommandsAndReadOnlyCaption() {
        frmMantenimiento window;
        // Collecting the enabled keys and comparing the list, rather than testing single buttons,
        // also catches a button added later that is enabled without a file.
        QStringList enabled;
        for (const QString& key : window.tlbOpciones->Keys())
            if (window.tlbOpciones->ButtonEnabled(key))
                enabled << key;
        QCOMPARE(enabled, QStringList{QStringLiteral("Volver")});
        for (QAction* item :
             {window.mnufilePrint, window.mnufilePreview, window.mnurecNew, window.mnurecModify, window.mnurecDelete,
              window.mnurecFind, window.mnutabSort, window.mnutabDeleteAll, window.mnutabRefresh})
            QVERIFY2(!item->isEnabled(), qPrintable(item->text()));
        QVERIFY(window.mnufileOpen->isEnabled() && window.mnufileClose->isEnabled());

        const QString file = dir_.Path(QStringLiteral("locked.pdb"));
        QFile::remove(file);
        QVERIFY(QFile::copy(table_, file));
        QVERIFY(QFile::setPermissions(file, QFile::ReadOwner));
        window.OpenPDB(file);
        QCOMPARE(window.windowTitle(), QStringLiteral("locked (read-only)"));
        // Modify stays available for a read-only file. The caption gives the state away
        // beforehand, and an attempt to write is answered with a message.
        QVERIFY(window.tlbOpciones->ButtonEnabled(QStringLiteral("Modificar")));
        QVERIFY(window.mnurecModify->isEnabled());
        QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner));
        // Opening the same file again looks at its permissions anew, so the caption loses its
        // suffix.
        window.OpenPDB(file);
        QCOMPARE(window.windowTitle(), QStringLiteral("locked"));
    }

    // A width the user gives a column stays through adds, deletes and rereads while the fields
    // are the same; other fields get widths of their own.
    void userColumnWidthsKept() {
        const QString file = dir_.Path(QStringLiteral("widths.pdb"));
        QFile::remove(file);
        QVERIFY(QFile::copy(table_, file));
        QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner));
        frmMantenimiento window;
        QVERIFY(ShowActive(window));
        window.OpenPDB(file);
        window.grdPDB->horizontalHeader()->resizeSection(0, 333); // as a drag of the heading's edge does
        // The width is read back in twips. With 15 twips to the pixel, as at 96 dots per inch, 333
        // pixels come to 4995.
        const int userWidth = window.grdPDB->ColWidth(0);
        QCOMPARE(userWidth, qRound(FromPixelsX(333)));
        window.grdPDB->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), window.grdPDB);

        // Adding and F5 both fill the grid again, and each fill computes widths from the texts.
        // The width set by the user has to win over those.
        boxes_.answers = {platform::vbYes};
        PressKey(Qt::Key_Insert); // adds a record
        QCOMPARE(window.grdPDB->Rows(), 4);
        QCOMPARE(window.grdPDB->ColWidth(0), userWidth);
        // The heading is checked as well as ColWidth, because the stored twips and the pixels on
        // screen could otherwise drift apart unnoticed.
        QCOMPARE(window.grdPDB->horizontalHeader()->sectionSize(0), 333);
        PressKey(Qt::Key_F5); // rereads
        QCOMPARE(window.grdPDB->ColWidth(0), userWidth);
        QCOMPARE(window.grdPDB->horizontalHeader()->sectionSize(0), 333);

        // The new table has other fields, so the width chosen for "Name" must not be handed on to
        // "Title" just because both are column 0.
        window.OpenPDB(emptyTable_); // other fields
        QVERIFY(window.grdPDB->ColWidth(0) != userWidth);
    }

    // In a small window a long text stops at a third of the grid, while a date is shown whole.
    void datesWholeInASmallWindow() {
        PdbFixture table;
        table.AddField(QStringLiteral("Name"), PdbFixture::String).AddField(QStringLiteral("Since"), PdbFixture::Date);
        // Eighty wide letters are far beyond a third of a 300-pixel window, and the date has a
        // time with seconds so that its text is long too.
        table.AddRecord({QString(80, QLatin1Char('w')), textforms::MakeDate(2023, 12, 23, 18, 45, 30)});
        const QString file = dir_.Path(QStringLiteral("dates.pdb"));
        QFile::remove(file);
        QVERIFY(table.Save(file));
        frmMantenimiento window;
        // The small size is what makes the test tell anything: in a wide window the date would fit
        // within a third, and the exception for dates would not be needed.
        window.resize(300, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.OpenPDB(file);
        platform::GridControl& grid = *window.grdPDB;
        const int third = qRound(FromPixelsX(grid.width() / 3));
        // The text column sits exactly on the limit, which shows that the limit was applied. The
        // date column must pass the same limit and still have room for its text.
        QCOMPARE(grid.ColWidth(0), third);
        const QString date = grid.TextMatrix(1, 1);
        QVERIFY(grid.ColWidth(1) > third);
        QVERIFY(grid.ColWidth(1) > qRound(FromPixelsX(grid.fontMetrics().horizontalAdvance(date))));
    }

    void closeMenuItemWorksWithEmptyGrid() {
        // The guard lets "Volver" through while the grid has no rows.
        frmMantenimiento window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.mnufileClose->trigger();
        QTRY_COMPARE(window.isVisible(), false);
    }

    void userMoveUpdatesRecordNumber() {
        frmMantenimiento window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Opening makes record 1 current, so Down moves to row 2 and Up back to row 1; the status
        // bar has to follow each move.
        window.OpenPDB(table_);
        window.grdPDB->setFocus();
        QTest::keyClick(window.grdPDB, Qt::Key_Down);
        QCOMPARE(window.grdPDB->Row(), 2);
        QCOMPARE(window.sbarEstado->PanelText(QStringLiteral("Registro")), QStringLiteral("Num: 2"));
        QTest::keyClick(window.grdPDB, Qt::Key_Up);
        QCOMPARE(window.sbarEstado->PanelText(QStringLiteral("Registro")), QStringLiteral("Num: 1"));
    }

    void layoutFollowsSize_data() {
        QTest::addColumn<int>("widthTwips");
        QTest::addColumn<int>("heightTwips");
        // The height left for the grid is the outer height less 375, 2895 and 370. For these rows
        // that is 6285 - 3640 = 2645, 9000 - 3640 = 5360 and 3000 - 3640 = -640, so the last one
        // covers the branch where the grid is not moved.
        QTest::newRow("designed size") << 6120 << 6285;
        QTest::newRow("wide and tall") << 12000 << 9000;
        QTest::newRow("too low for the grid") << 9000 << 3000;
    }

    void layoutFollowsSize() {
        QFETCH(int, widthTwips);
        QFETCH(int, heightTwips);
        frmMantenimiento window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Kept for the low window: there the grid must stay just as it was before the resize.
        const QRect gridBefore = window.grdPDB->geometry();
        // The window's outer size is its client size plus a child window's frame of 100 x 370.
        window.resize(ToPixelsX(widthTwips - 100), ToPixelsY(heightTwips - 370));
        // Worked out from the size the window really has, not the one asked for, since converting
        // twips to whole pixels rounds and the window may not take the exact size.
        const double width = FromPixelsX(window.width()) + 100;
        const double height = platform::twips::FromPixelsY(window.height()) + 370;

        // The grid starts at 2895 and leaves 375 at the bottom for the status bar; 370 is the
        // frame's share of the outer height.
        const double h = height - 375 - 2895 - 370;
        if (h > 0) {
            QCOMPARE(window.grdPDB->geometry(), QRect(0, ToPixelsY(2895), ToPixelsX(width - 100), ToPixelsY(h)));
            // The grid ends where the status bar begins.
            QCOMPARE(window.grdPDB->geometry().bottom() + 1, window.sbarEstado->y());
        } else {
            QCOMPARE(window.grdPDB->geometry(), gridBefore);
        }
        // The file frame, 5055 wide, and the picture to its right are centred as one block: 100
        // for the gap and 360 for the picture. At a width of 12000 that gives (12000 - 5055 - 460)
        // / 2 = 3242.5 for the frame and 8397.5 for the picture.
        const double fileLeft = (width - 5055 - (360 + 100)) / 2;
        QCOMPARE(window.fraArchivoPDB->x(), ToPixelsX(fileLeft));
        QCOMPARE(window.imgRecuperarPDB->x(), ToPixelsX(5055 + fileLeft + 100));
        QCOMPARE(window.fraCampos->x(), ToPixelsX((width - 3390) / 2));
        QCOMPARE(window.fraArchivoPDB->y(), ToPixelsY(450));
        QCOMPARE(window.fraCampos->y(), ToPixelsY(1155));
    }

    // F5 rereads the file shown as the open flow does, keeping the current record where it
    // still is; a file that no longer opens leaves everything as it was, with the open flow's message.
    void refresh_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("rowBefore");
        QTest::addColumn<int>("rows");     // after the refresh
        QTest::addColumn<int>("rowAfter"); // the current row after it
        QTest::addColumn<QString>("message");
        // Record 202 stands in row 2 and moves up to row 1 when record 101 goes. Two rows remain,
        // the heading included, and the current row must change from 2 to 1 to stay on the same
        // record.
        QTest::newRow("record above deleted: the row follows its record")
            << "delete the first record" << 2 << 2 << 1 << QString();
        QTest::newRow("record added: the row stays") << "add a record" << 2 << 4 << 2 << QString();
        QTest::newRow("current record deleted: first row") << "delete the second record" << 2 << 2 << 1 << QString();
        // The new table has no records, so one heading row is left and the current row is 0.
        QTest::newRow("new schema") << "new schema, written in place" << 2 << 1 << 0 << QString();
        // The last two rows fail to open, so the old three rows and current row 2 must survive
        // along with the message.
        QTest::newRow("no longer a PDB") << "not a PDB, replaced by a rename" << 2 << 3 << 2 << kNotPdb;
        QTest::newRow("deleted") << "deleted" << 2 << 3 << 2 << kNotExist;
    }

    void refresh() {
        QFETCH(QString, change);
        QFETCH(int, rowBefore);
        QFETCH(int, rows);
        QFETCH(int, rowAfter);
        QFETCH(QString, message);
        const QString path = dir_.Path(QStringLiteral("refresh.pdb"));
        QVERIFY(WriteThreeByTwo(path));
        frmMantenimiento window;
        QVERIFY(ShowActive(window));
        window.OpenPDB(path);
        window.grdPDB->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), window.grdPDB);
        window.grdPDB->SetRow(rowBefore);
        window.grdPDB->SetCol(1);
        // Taken before the change on disk, since after the refresh the same row number may belong
        // to another record.
        const qint32 id = window.grdPDB->RowData(rowBefore);
        ChangeElsewhere(path, change);
        QCOMPARE(window.grdPDB->Rows(), 3); // nothing rereads without the user's word

        PressKey(Qt::Key_F5);

        QCOMPARE(boxes_.calls.size(), message.isEmpty() ? 0 : 1);
        if (!message.isEmpty()) // the message, and for a file that is no database why on a second line
            QCOMPARE(boxes_.calls[0].text.section(QStringLiteral("\r\n"), 0, 0), message);
        QCOMPARE(window.grdPDB->Rows(), rows);
        QCOMPARE(window.grdPDB->Row(), rowAfter);
        if (rowAfter > 0 && message.isEmpty()) {
            QCOMPARE(window.sbarEstado->PanelText(QStringLiteral("Registro")), QStringLiteral("Num: %1").arg(rowAfter));
            // Row 1 can mean two things: the record was followed there, or it was deleted and the
            // first row is the fallback. The identifier and column are checked only when the
            // record still exists, which for row 1 is the case of the deleted first record.
            if (rowAfter != 1 || change == u"delete the first record") {
                QCOMPARE(window.grdPDB->RowData(rowAfter), id);
                QCOMPARE(window.grdPDB->Col(), 1);
            }
        }
        if (change.startsWith(u"new schema")) {
            QCOMPARE(window.grdPDB->Cols(), 2);
            QCOMPARE(window.grdCampos->TextMatrix(1, 0), QStringLiteral("When"));
        }
        // Holds for the failed refreshes too: the window still names the file it shows, even when
        // that file is gone from the disk.
        QCOMPARE(window.CurrentPDB(), path.chopped(4));
        QCOMPARE(window.windowTitle(), QStringLiteral("refresh"));
    }

    // The Table menu's "&Refresh", run from the open menu by its access key.
    void refreshFromTheTableMenu() {
        const QString path = dir_.Path(QStringLiteral("menu.pdb"));
        QVERIFY(WriteThreeByTwo(path));
        frmMantenimiento window;
        QVERIFY(ShowActive(window));
        window.OpenPDB(path);
        QCOMPARE(window.mnutabRefresh->text(), QStringLiteral("&Refresh"));
        QCOMPARE(window.mnutabRefresh->shortcut(), QKeySequence(Qt::Key_F5));
        QVERIFY(window.mnutable->actions().contains(window.mnutabRefresh));
        // The record added on disk is what makes the refresh visible: the grid goes from three
        // rows to four.
        ChangeElsewhere(path, QStringLiteral("add a record"));
        window.mnutable->popup(window.mapToGlobal(QPoint(10, 10)));
        QTRY_COMPARE(QApplication::activePopupWidget(), window.mnutable);
        // In an open menu the underlined letter works alone, without Alt, and the "&" in the text
        // checked above makes that letter R.
        PressKey(Qt::Key_R);
        QTRY_COMPARE(window.grdPDB->Rows(), 4);
        QCOMPARE(boxes_.calls.size(), 0);
    }

    // A change on disk brings up the bar, which takes no focus and rereads nothing until its
    // "Reload" is clicked; the window's own writes, and writes of the same file in another
    // explorer, are told apart.
    void changeOnDisk_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("barText"); // empty: no bar
        QTest::addColumn<int>("rowsAfterReload");
        // The reload finds an empty table and leaves the heading row alone. For the renamed and
        // deleted files below, the reload fails and the three old rows stay.
        QTest::newRow("another program writes in place") << "new schema, written in place" << kChanged << 1;
        QTest::newRow("another program adds a record") << "add a record" << kChanged << 4;
        QTest::newRow("replaced by a rename") << "not a PDB, replaced by a rename" << kChanged << 3;
        QTest::newRow("deleted") << "deleted" << kGone << 3;
        QTest::newRow("another explorer adds a record") << "other window" << kChanged << 4;
        // The test returns before the reload when no bar is expected, so the row count in this
        // line and the next is not compared.
        QTest::newRow("this window adds a record") << "own add" << QString() << 4;
        QTest::newRow("made read-only, records unchanged") << "made read-only" << QString() << 3;
    }

    void changeOnDisk() {
        QFETCH(QString, change);
        QFETCH(QString, barText);
        QFETCH(int, rowsAfterReload);
        const QString path = dir_.Path(QStringLiteral("watched.pdb"));
        QVERIFY(WriteThreeByTwo(path));
        frmMantenimiento window;
        QVERIFY(ShowActive(window));
        window.OpenPDB(path);
        window.grdPDB->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), window.grdPDB);
        FileChangeBar* bar = window.fraArchivoCambiado;
        QCOMPARE(bar->isVisible(), false);
        // The watcher lives inside the bar. Spying on it lets the test know when the system has
        // reported the change, instead of waiting a fixed time.
        auto* watcher = bar->findChild<QFileSystemWatcher*>();
        QVERIFY(watcher);
        // Both signals are watched because a change can be reported for the file, for its folder
        // or for both, depending on how it was made.
        QSignalSpy fileSeen(watcher, &QFileSystemWatcher::fileChanged);
        QSignalSpy folderSeen(watcher, &QFileSystemWatcher::directoryChanged);

        if (change == u"own add") {
            boxes_.answers = {platform::vbYes};
            QTest::mouseClick(
                window.tlbOpciones->widgetForAction(window.tlbOpciones->Button(QStringLiteral("Agregar"))),
                Qt::LeftButton);
            QCOMPARE(window.grdPDB->Rows(), 4);
        } else if (change == u"other window") {
            // A second window in the same process writes the file here. The first must treat that
            // as a change from elsewhere, although both use the same code to write. The second
            // window is gone before the checks begin.
            frmMantenimiento other;
            other.OpenPDB(path);
            boxes_.answers = {platform::vbYes};
            other.tlbOpciones->Click(QStringLiteral("Agregar"));
            QCOMPARE(other.grdPDB->Rows(), 4);
        } else {
            ChangeElsewhere(path, change);
        }
        // Needed above all for the rows that expect no bar: checked before the notification
        // arrives, a hidden bar would prove nothing.
        QTRY_VERIFY(fileSeen.count() + folderSeen.count() > 0); // the bar has looked at the file since
        // Drops the question asked by the add commands, so that the count at the end covers the
        // reload alone.
        boxes_.calls.clear();
        if (barText.isEmpty()) {
            QCOMPARE(bar->isVisible(), false);
            return;
        }
        QTRY_COMPARE(bar->isVisible(), true);
        QCOMPARE(bar->lblAviso->text(), barText);
        QCOMPARE(QApplication::focusWidget(), window.grdPDB);
        QCOMPARE(window.grdPDB->Rows(), 3); // nothing is reread without the user's word
        // The bar takes its room from the grid, above the status bar.
        QCOMPARE(bar->geometry().bottom() + 1, window.sbarEstado->y());
        QCOMPARE(window.grdPDB->geometry().bottom() + 1, bar->y());

        QTest::mouseClick(bar->cmdReleer, Qt::LeftButton);

        QCOMPARE(window.grdPDB->Rows(), rowsAfterReload);
        QCOMPARE(QApplication::focusWidget(), window.grdPDB);
        // A reload that fails leaves the bar up, since the grid still differs from the disk, and
        // shows one message. After a successful one the bar goes and no box appears.
        QCOMPARE(bar->isVisible(), barText == kGone || change.startsWith(u"not a PDB"));
        QCOMPARE(boxes_.calls.size(), barText == kGone || change.startsWith(u"not a PDB") ? 1 : 0);
    }

    // Hiding the bar accepts the change seen: the grid stays as it is, and the window's own
    // write afterwards brings no bar back.
    void hidingTheBar() {
        const QString path = dir_.Path(QStringLiteral("hidden.pdb"));
        QVERIFY(WriteThreeByTwo(path));
        frmMantenimiento window;
        QVERIFY(ShowActive(window));
        window.OpenPDB(path);
        FileChangeBar* bar = window.fraArchivoCambiado;
        ChangeElsewhere(path, QStringLiteral("add a record"));
        QTRY_COMPARE(bar->isVisible(), true);
        // Hiding settles the change without a reread: the record added elsewhere stays out of the
        // grid, which keeps its three rows.
        QTest::mouseClick(bar->cmdOcultar, Qt::LeftButton);
        QCOMPARE(bar->isVisible(), false);
        QCOMPARE(window.grdPDB->Rows(), 3);

        QSignalSpy fileSeen(bar->findChild<QFileSystemWatcher*>(), &QFileSystemWatcher::fileChanged);
        boxes_.answers = {platform::vbYes};
        QTest::mouseClick(window.tlbOpciones->widgetForAction(window.tlbOpciones->Button(QStringLiteral("Agregar"))),
                          Qt::LeftButton);
        // The add command rereads the file, so the record added elsewhere appears now as well: the
        // heading, two first records, that one and the new one make five rows.
        QCOMPARE(window.grdPDB->Rows(), 5);
        // The window's own write must have been reported before the bar is checked, or its absence
        // would say nothing.
        QTRY_VERIFY(fileSeen.count() > 0);
        QCOMPARE(bar->isVisible(), false);
    }

    // After each command the current row is the highlighted row, in sight and counted in the
    // status bar, and the next Delete deletes exactly that record.
    void currentRowInSight_data() {
        QTest::addColumn<QString>("moves"); // keys pressed on the grid first
        QTest::addColumn<QString>("command");
        // Ctrl+End moves to the last of 60 records and scrolls the grid down. The moves that
        // follow then start from a scrolled view, so a command that resets the scroll position or
        // the current row is noticed.
        QTest::newRow("delete the last row") << "Ctrl+End"
                                             << "delete";
        QTest::newRow("delete a row in the middle") << "Ctrl+End Ctrl+Home PgDown PgDown"
                                                    << "delete";
        QTest::newRow("delete the first row") << "Ctrl+End Ctrl+Home"
                                              << "delete";
        QTest::newRow("add, grid at the top") << "Ctrl+End Ctrl+Home"
                                              << "add";
        // Four times Down from row 1 gives row 5, "r5" with Qty 95. Sorted by Qty it lands in row
        // 61 - 5 = 56, far from where it was, so the grid has to scroll to keep it in sight.
        QTest::newRow("sort") << "Ctrl+End Ctrl+Home Down Down Down Down"
                              << "sort";
        QTest::newRow("refresh, a record above deleted elsewhere") << "Ctrl+End"
                                                                   << "refresh";
    }
    void currentRowInSight() {
        QFETCH(QString, moves);
        QFETCH(QString, command);
        const QString path = dir_.Path(QStringLiteral("rows.pdb"));
        QVERIFY(WriteNumbered(path, 60));
        frmMantenimiento window;
        QVERIFY(ShowActive(window));
        window.OpenPDB(path);
        platform::GridControl* grid = window.grdPDB;
        grid->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), grid);
        for (const QString& move : moves.split(u' ', Qt::SkipEmptyParts)) {
            // QKeySequence turns names such as "Ctrl+End" or "PgDown" into a key and its
            // modifiers, which keeps the data rows readable.
            const QKeyCombination key = QKeySequence(move)[0];
            PressKey(key.key(), key.keyboardModifiers());
        }
        const int row = grid->Row();
        QVERIFY(row > 0);
        QString expected; // the first cell of the row current afterwards
        boxes_.answers = {platform::vbYes};
        if (command == u"delete") {
            // The record below takes over the deleted row. In the last row, 60 of 61 with the
            // heading, there is none below, so the record above in row 59 is expected.
            expected = grid->TextMatrix(row + 1 < grid->Rows() ? row + 1 : row - 1, 0);
            PressKey(Qt::Key_Delete);
        } else if (command == u"add") {
            PressKey(Qt::Key_Insert); // the new record's Name is empty
        } else if (command == u"sort") {
            expected = grid->TextMatrix(row, 0);
            QWidget* button =
                window.tlbOpciones->widgetForAction(window.tlbOpciones->Button(QStringLiteral("Ordenar")));
            // The handler picks the second field, Qty, adds it to the sort and runs it. That "r60"
            // then stands first confirms both the field and the ascending order.
            QCOMPARE(support::RunWithDialogs([&] { QTest::mouseClick(button, Qt::LeftButton); }, {[](QDialog* xDialog) {
                                                 auto* d = qobject_cast<frmOrdenar*>(xDialog);
                                                 QVERIFY(d);
                                                 d->lstDisponibles->setCurrentRow(1);
                                                 d->cmdAgregar->click();
                                                 d->ButtonClick(QStringLiteral("Ordenar"));
                                             }}),
                     1);
            QCOMPARE(grid->TextMatrix(1, 0), QStringLiteral("r60"));
        } else {
            expected = grid->TextMatrix(row, 0);
            QVERIFY(modDB::OpenDatabase(path));
            // The first record is deleted without the window's knowledge, so the current one moves
            // from row 60 to row 59 and must be found again by its identifier.
            QCOMPARE(modDB::DeleteRecord(grid->RowData(1)), modDB::True);
            modDB::CloseDatabase();
            PressKey(Qt::Key_F5);
        }
        const int current = grid->Row();
        // For the add command expected was left unset; a null QString equals an empty one, which
        // is the new record's Name.
        QCOMPARE(grid->TextMatrix(current, 0), expected);
        if (command == u"add")
            QCOMPARE(current, grid->Rows() - 1);
        QCOMPARE(grid->currentIndex().row(), current - 1); // row 0 is the heading
        // The current cell must be the only one selected. A selection left over from before the
        // command would show a highlight that Delete does not act on.
        QCOMPARE(grid->selectionModel()->selectedIndexes(), QModelIndexList{grid->currentIndex()});
        QVERIFY(grid->viewport()->rect().contains(grid->visualRect(grid->currentIndex())));
        QCOMPARE(window.sbarEstado->PanelText(QStringLiteral("Registro")), QStringLiteral("Num: %1").arg(current));

        const qint32 shown = grid->RowData(current);
        // The file's identifiers without the current record are what the next Delete must leave.
        // removeOne also fails when the grid carries an identifier that the file does not have.
        QList<qint32> left = FileIds(path);
        QVERIFY(left.removeOne(shown));
        QVERIFY(ShowActive(window)); // back from the sort dialog
        grid->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), grid);
        // Assigned, not appended: sort and refresh ask nothing, so the answer set earlier may
        // still be waiting in the list.
        boxes_.answers = {platform::vbYes};
        PressKey(Qt::Key_Delete);
        QCOMPARE(FileIds(path), left);
    }

    // Another program puts another table under the file's name: any reread of either explorer
    // shows the new fields with their records, F2 then edits the field its column is headed
    // with, and the file-change bar goes.
    void rereadTakesTheNewSchema_data() {
        // Delete and F2 act on an identifier that the replaced table lacks, so they end in a
        // message after the reread. Insert needs no existing record and simply adds one to the new
        // table.
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("message");
        QTest::newRow("Delete") << int(Qt::Key_Delete) << QStringLiteral("The record is no longer in the file.");
        QTest::newRow("F2") << int(Qt::Key_F2) << QStringLiteral("The record is no longer in the file.");
        QTest::newRow("Insert") << int(Qt::Key_Insert) << QString();
    }
    void rereadTakesTheNewSchema() {
        QFETCH(int, key);
        QFETCH(QString, message);
        const QString path = dir_.Path(QStringLiteral("replaced.pdb"));
        QVERIFY(WriteThreeByTwo(path));
        // Both windows read the old table before it is replaced. The first one's reread must not
        // stand in for the second's, so the loop runs the same checks on each.
        frmMantenimiento first;
        frmMantenimiento second;
        first.OpenPDB(path);
        second.OpenPDB(path);
        QVERIFY(WriteReplacement(path));
        for (frmMantenimiento* window : {&first, &second}) {
            boxes_.calls.clear();
            QVERIFY(ShowActive(*window));
            platform::GridControl* grid = window->grdPDB;
            grid->setFocus();
            QTRY_COMPARE(QApplication::focusWidget(), grid);
            boxes_.answers = {platform::vbYes};
            // Zero dialogs also holds for F2: the missing record is noticed before the update
            // dialog opens, so no values of the old table are offered for editing.
            QCOMPARE(support::RunWithDialogs([&] { PressKey(key); }), 0);
            // Delete asks its question first and reports the missing record afterwards, which is
            // why the last box is the one compared.
            QCOMPARE(boxes_.calls.isEmpty() ? QString() : boxes_.calls.last().text,
                     message.isEmpty() ? kAddQuestion : message);
            QCOMPARE(grid->Cols(), 2);
            QCOMPARE(grid->TextMatrix(0, 0), QStringLiteral("Since"));
            QCOMPARE(grid->TextMatrix(0, 1), QStringLiteral("Count"));
            // Column 0 was the left-aligned text field before, so this shows that the alignment
            // was set again for the date.
            QCOMPARE(grid->ColAlignment(0), int(platform::flexAlignRightCenter));
            QCOMPARE(window->grdCampos->Rows(), 2);
            QCOMPARE(window->grdCampos->TextMatrix(0, 1), QStringLiteral("Date"));
            QCOMPARE(window->grdCampos->TextMatrix(1, 1), QStringLiteral("Int"));
            // Compared with the file instead of a fixed number, because with Insert each window
            // adds a record: the file has four after the first window and five after the second.
            QCOMPARE(grid->Rows() - 1, FileIds(path).size());
            // isHidden() asks for the bar's own state. isVisible() would also be false merely
            // because the window around it is not shown.
            QVERIFY(window->fraArchivoCambiado->isHidden());

            grid->SetRow(1);
            grid->SetCol(1);
            // Column 1 was Qty of type Long in the old table. The dialog must now be headed
            // "Count" with type Int and offer this cell's text as the old value, which ties the
            // column, the field and the record together.
            const QString cell = grid->TextMatrix(1, 1);
            QCOMPARE(support::RunWithDialogs([&] { PressKey(Qt::Key_F2); }, {[cell](QDialog* xDialog) {
                                                 auto* d = qobject_cast<frmActualizarValor*>(xDialog);
                                                 QVERIFY(d);
                                                 QCOMPARE(d->fraValores->title(), QStringLiteral("Count"));
                                                 QCOMPARE(d->lblTipo->text(), QStringLiteral("Int"));
                                                 QCOMPARE(d->lblValorAnterior->text(), cell);
                                                 d->ButtonClick(QStringLiteral("Cancelar"));
                                             }}),
                     1);
        }
    }
};

// Supplies main() with the application object that the windows need. The class is declared in a
// source file, so its moc output has to be included below it.
QTEST_MAIN(TestFrmMantenimiento)
#include "test_frmMantenimiento.moc"
