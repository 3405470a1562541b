// The explorer window on real files: the open flow and its messages, both grids, the status
// bar, the file chooser, the keys, the toolbar guard and the layout on resize.
#include "explorer/frmMantenimiento.h"

#include "fixtures/PdbFixture.h"
#include "fixtures/TempDir.h"
#include "pdb/modDB.h"
#include "platform/AppContext.h"
#include "platform/FileDialogs.h"
#include "platform/MessageBox.h"
#include "platform/widgets/GridControl.h"
#include "platform/widgets/StatusBarControl.h"
#include "platform/widgets/ToolbarControl.h"
#include "platform/widgets/Twips.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using platform::twips::FromPixelsX;
using platform::twips::ToPixelsX;
using platform::twips::ToPixelsY;

namespace {

const QString kNotExist = QStringLiteral("The selected file does not exist");
const QString kNotPdb = QStringLiteral("The selected file is not a PDB");
const QString kNoFields = QStringLiteral("The selected PDB has not fields.");

// Three fields (text, number, boolean) and two records with known identifiers.
bool WriteThreeByTwo(const QString& xPath) {
    PdbFixture fixture;
    fixture.AddField(QStringLiteral("Name"), PdbFixture::String)
        .AddField(QStringLiteral("Qty"), PdbFixture::Long)
        .AddField(QStringLiteral("Ok"), PdbFixture::Boolean);
    fixture.AddRecord({QStringLiteral("apple"), 12, true}, 0, 101);
    fixture.AddRecord({QStringLiteral("pear"), -3, false}, 0, 202);
    return fixture.Save(xPath);
}

bool WriteEmptyTable(const QString& xPath) {
    PdbFixture fixture;
    fixture.AddField(QStringLiteral("Title"), PdbFixture::String).AddField(QStringLiteral("When"), PdbFixture::Date);
    return fixture.Save(xPath);
}

bool WriteNoFields(const QString& xPath) {
    PdbFixture fixture;
    return fixture.Save(xPath);
}

// Everything the window shows about the file it holds.
struct Shown {
    QString currentPDB, caption, registro, total;
    int rows = 0, cols = 0, schemaRows = 0;
    QString firstCell;
    bool operator==(const Shown&) const = default;
};

Shown ShownBy(const frmMantenimiento& xWindow) {
    return {xWindow.CurrentPDB,
            xWindow.windowTitle(),
            xWindow.sbarEstado->PanelText(QStringLiteral("Registro")),
            xWindow.sbarEstado->PanelText(QStringLiteral("Total")),
            xWindow.grdPDB->Rows(),
            xWindow.grdPDB->Cols(),
            xWindow.grdCampos->Rows(),
            xWindow.grdPDB->TextMatrix(0, 0)};
}

} // namespace

class TestFrmMantenimiento : public QObject {
    Q_OBJECT

private:
    TempDir dir_;
    platform::ScriptedMessageBox boxes_;
    platform::ScriptedFileDialogs dialogs_;
    QString table_;      // 3 fields, 2 records
    QString emptyTable_; // 2 fields, no records

private slots:
    void initTestCase() {
        QVERIFY(dir_.IsValid());
        table_ = dir_.Path(QStringLiteral("orders.pdb"));
        emptyTable_ = dir_.Path(QStringLiteral("empty.pdb"));
        QVERIFY(WriteThreeByTwo(table_));
        QVERIFY(WriteEmptyTable(emptyTable_));
        QVERIFY(WriteNoFields(dir_.Path(QStringLiteral("nofields.pdb"))));
        QVERIFY(TempDir::WriteAll(dir_.Path(QStringLiteral("text.pdb")), "just some text, not a table\n"));
        QVERIFY(TempDir::WriteAll(dir_.Path(QStringLiteral("abc")), "x"));
        platform::App().messageBox = &boxes_;
        platform::App().fileDialogs = &dialogs_;
    }

    void init() {
        boxes_.calls.clear();
        boxes_.answers.clear();
        dialogs_.requests.clear();
        dialogs_.answers.clear();
    }

    void cleanup() { QCOMPARE(modDB::CurrentHandle(), 0); } // no file stays open after an action

    void newWindowIsEmpty() {
        frmMantenimiento window;
        QCOMPARE(window.windowTitle(), QStringLiteral("PDB Explorer"));
        QCOMPARE(window.CurrentPDB, QString());
        QCOMPARE(window.FromRecents, false);
        QCOMPARE(window.grdPDB->Rows(), 0);
        QCOMPARE(window.grdPDB->Cols(), 0);
        QCOMPARE(window.grdCampos->Rows(), 0);
        QCOMPARE(window.txtArchivoPDB->text(), QString());
        QCOMPARE(window.sbarEstado->PanelText(QStringLiteral("Registro")), QStringLiteral("Num:"));
        QCOMPARE(window.sbarEstado->PanelText(QStringLiteral("Total")), QStringLiteral("Records: "));
        QCOMPARE(window.tlbOpciones->Keys(),
                 QStringList({QStringLiteral("Agregar"), QStringLiteral("Modificar"), QStringLiteral("Eliminar"),
                              QStringLiteral("Imprimir"), QStringLiteral("Buscar"), QStringLiteral("Ordenar"),
                              QStringLiteral("EliminarTodos"), QStringLiteral("Volver")}));
        QCOMPARE(window.tlbOpciones->ButtonToolTip(QStringLiteral("Modificar")), QStringLiteral("Modify currente value"));
    }

    void threeFieldsTwoRecords() {
        frmMantenimiento window;
        window.OpenPDB(table_);
        QCOMPARE(boxes_.calls.size(), 0);

        platform::GridControl& grid = *window.grdPDB;
        QCOMPARE(grid.Rows(), 3);
        QCOMPARE(grid.Cols(), 3);
        QCOMPARE(grid.FixedRows(), 1);
        const QList<QStringList> cells = {{QStringLiteral("Name"), QStringLiteral("Qty"), QStringLiteral("Ok")},
                                          {QStringLiteral("apple"), QStringLiteral("12"), QStringLiteral("True")},
                                          {QStringLiteral("pear"), QStringLiteral("-3"), QStringLiteral("False")}};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                QCOMPARE(grid.TextMatrix(r, c), cells[r][c]);
        QCOMPARE(grid.RowData(1), 101);
        QCOMPARE(grid.RowData(2), 202);
        for (int c = 0; c < 3; ++c)
            QCOMPARE(grid.ColWidth(c), 1300);
        QCOMPARE(grid.ColAlignment(0), int(platform::flexAlignLeftCenter));
        QCOMPARE(grid.ColAlignment(1), int(platform::flexAlignRightCenter));
        QCOMPARE(grid.ColAlignment(2), int(platform::flexAlignRightCenter));
        QCOMPARE(grid.Row(), 1);
        QCOMPARE(grid.RowSel(), 1);
        QCOMPARE(grid.Col(), 0);
        QCOMPARE(grid.LeftCol(), 0);

        platform::GridControl& schema = *window.grdCampos;
        QCOMPARE(schema.Rows(), 3);
        QCOMPARE(schema.Cols(), 2);
        QCOMPARE(schema.FixedRows(), 0);
        QCOMPARE(schema.ColWidth(0), 2000);
        QCOMPARE(schema.ColWidth(1), 800);
        const QStringList types = {QStringLiteral("String"), QStringLiteral("Long"), QStringLiteral("Boolean")};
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
        window.OpenPDB(emptyTable_);
        QCOMPARE(window.CurrentPDB, emptyTable_.chopped(4));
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
        QTest::addColumn<QString>("fileName");   // in the test folder
        QTest::addColumn<QString>("typed");      // %1: the file's full path
        QTest::addColumn<QString>("currentPDB"); // in the test folder
        QTest::addColumn<QString>("caption");
        QTest::newRow("full path") << "orders.pdb" << "%1" << "orders" << "orders";
        QTest::newRow("blanks around the name") << "orders.pdb" << "   %1  " << "orders" << "orders";
        QTest::newRow("backslashes in the name") << "c:\\data\\stock.pdb" << "%1" << "c:\\data\\stock" << "stock";
        // Four characters go whatever the extension: data.db opens as "dat", that is dat.pdb.
        QTest::newRow("short extension cut by four") << "data.db" << "%1" << "dat" << "dat";
    }

    void captionAndCurrentPdbFromName() {
        QFETCH(QString, fileName);
        QFETCH(QString, typed);
        QFETCH(QString, currentPDB);
        QFETCH(QString, caption);
        const QString path = dir_.Path(fileName);
        if (!QFile::exists(dir_.Path(currentPDB + QStringLiteral(".pdb"))))
            QVERIFY(WriteThreeByTwo(dir_.Path(currentPDB + QStringLiteral(".pdb"))));
        if (!QFile::exists(path))
            QVERIFY(TempDir::WriteAll(path, "any file at all"));

        frmMantenimiento window;
        window.OpenPDB(typed.arg(path));
        QCOMPARE(boxes_.calls.size(), 0);
        QCOMPARE(window.CurrentPDB, dir_.Path(currentPDB));
        QCOMPARE(window.windowTitle(), caption);
        QCOMPARE(window.grdPDB->Rows(), 3);
    }

    void nameTooShortToCut() {
        // A name of four characters or fewer leaves nothing to open once the extension is cut.
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(QFileInfo(dir_.Path(QStringLiteral("abc"))).absolutePath()));
        frmMantenimiento window;
        window.OpenPDB(QStringLiteral("abc"));
        QDir::setCurrent(previous);
        QCOMPARE(boxes_.calls.size(), 1);
        QCOMPARE(boxes_.calls[0].text, kNotPdb);
        QCOMPARE(window.CurrentPDB, QString());
    }

    void failedOpenChangesNothing_data() {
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
            {"a folder", QStringLiteral("."), kNotExist},
            {"not a PDB", QStringLiteral("text.pdb"), kNotPdb},
            {"no fields", QStringLiteral("nofields.pdb"), kNoFields},
        };
        for (const auto& c : cases) {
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
        const Shown before = ShownBy(window);
        const QString caption = window.windowTitle();

        window.OpenPDB(name);

        QCOMPARE(ShownBy(window), before);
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
        QString dialogShown;
        auto closeAnyDialog = [&dialogShown] {
            if (QWidget* dialog = QApplication::activeModalWidget()) {
                dialogShown = QString::fromLatin1(dialog->metaObject()->className());
                dialog->close();
            }
        };
        QTimer::singleShot(0, this, closeAnyDialog);
        window.tlbOpciones->Click(key);
        QTest::qWait(0);
        QCOMPARE(boxes_.calls.size(), 0);
        QCOMPARE(dialogShown, QString());
        QVERIFY(window.isVisible());

        if (key != QLatin1String("Agregar"))
            return;
        window.OpenPDB(table_);
        window.tlbOpciones->Click(key);
        QCOMPARE(boxes_.calls.size(), 1); // the add command's question, answered No
        QCOMPARE(boxes_.calls[0].buttons, int(platform::vbYesNo));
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
        QCOMPARE(window.txtArchivoPDB->text(), cancel ? QStringLiteral("typed before") : table_);
        QCOMPARE(window.CurrentPDB, cancel ? QString() : table_.chopped(4));
        QCOMPARE(window.grdPDB->Rows(), cancel ? 0 : 3);
    }

    void fileMenuOpenIsTheChooser() {
        frmMantenimiento window;
        dialogs_.answers.append({false, emptyTable_, 1});
        window.mnufileOpen->trigger();
        QCOMPARE(dialogs_.requests.size(), 1);
        QCOMPARE(window.CurrentPDB, emptyTable_.chopped(4));
    }

    void enterInNameBoxOpens() {
        frmMantenimiento window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.txtArchivoPDB->setFocus();
        QTest::keyClicks(window.txtArchivoPDB, table_);
        QCOMPARE(window.CurrentPDB, QString()); // typing alone opens nothing
        QTest::keyClick(window.txtArchivoPDB, Qt::Key_Return);
        QCOMPARE(window.CurrentPDB, table_.chopped(4));

        // Enter elsewhere is the modify command on the current cell, not the open flow.
        window.txtArchivoPDB->setText(emptyTable_);
        window.grdPDB->setFocus();
        QString dialogShown;
        QTimer::singleShot(0, this, [&dialogShown] {
            if (QWidget* dialog = QApplication::activeModalWidget()) {
                dialogShown = QString::fromLatin1(dialog->metaObject()->className());
                dialog->close();
            }
        });
        QTest::keyClick(window.grdPDB, Qt::Key_Return);
        QCOMPARE(dialogShown, QStringLiteral("frmActualizarValor"));
        QCOMPARE(window.CurrentPDB, table_.chopped(4));
    }

    void escapeClosesTheWindow() {
        frmMantenimiento window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::keyClick(window.txtArchivoPDB, Qt::Key_Escape);
        QTRY_COMPARE(window.isVisible(), false);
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
        const QRect gridBefore = window.grdPDB->geometry();
        // The window's outer size is its client size plus a child window's frame of 100 x 370.
        window.resize(ToPixelsX(widthTwips - 100), ToPixelsY(heightTwips - 370));
        const double width = FromPixelsX(window.width()) + 100;
        const double height = platform::twips::FromPixelsY(window.height()) + 370;

        const double h = height - 375 - 2895 - 370;
        if (h > 0) {
            QCOMPARE(window.grdPDB->geometry(), QRect(0, ToPixelsY(2895), ToPixelsX(width - 100), ToPixelsY(h)));
            // The grid ends where the status bar begins.
            QCOMPARE(window.grdPDB->geometry().bottom() + 1, window.sbarEstado->y());
        } else {
            QCOMPARE(window.grdPDB->geometry(), gridBefore);
        }
        const double fileLeft = (width - 5055 - (360 + 100)) / 2;
        QCOMPARE(window.fraArchivoPDB->x(), ToPixelsX(fileLeft));
        QCOMPARE(window.imgRecuperarPDB->x(), ToPixelsX(5055 + fileLeft + 100));
        QCOMPARE(window.fraCampos->x(), ToPixelsX((width - 3390) / 2));
        QCOMPARE(window.fraArchivoPDB->y(), ToPixelsY(450));
        QCOMPARE(window.fraCampos->y(), ToPixelsY(1155));
    }
};

QTEST_MAIN(TestFrmMantenimiento)
#include "test_frmMantenimiento.moc"
