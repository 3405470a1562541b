// Undo and redo in the explorer, driven by real keys on the focused widget: the record comes
// back in its place, the Record menu names the step, and an undo over another window's change
// is refused with the file left as it is.
#include "explorer/FileChangeBar.h"
#include "explorer/frmMantenimiento.h"

#include "fixtures/PdbFixture.h"
#include "fixtures/TempDir.h"
#include "pdb/PdbStatus.h"
#include "pdb/modDB.h"
#include "platform/AppContext.h"
#include "platform/MessageBox.h"
#include "platform/widgets/GridControl.h"
#include "platform/widgets/ToolbarControl.h"
#include "support/RealKeys.h"
#include "support/ScriptedMessageBox.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

using support::ShowActive;

// Fields Name (String) and Qty (Int); record i (1-based) holds "r<i>" and 11 - i.
bool WriteTable(const QString& xPath, int xRecords) {
    PdbFixture fixture;
    fixture.AddField(QStringLiteral("Name"), PdbFixture::String).AddField(QStringLiteral("Qty"), PdbFixture::Int);
    for (int i = 1; i <= xRecords; ++i)
        fixture.AddRecord({QStringLiteral("r%1").arg(i), 11 - i}, quint8(i % 3), quint32(100 - i));
    return fixture.Save(xPath);
}

QByteArray WithoutStamps(QByteArray xBytes) {
    xBytes.replace(40, 4, QByteArray(4, '\0'));
    xBytes.replace(48, 4, QByteArray(4, '\0'));
    return xBytes;
}

// The record rows as "name/qty#id" texts.
QStringList GridRows(const platform::GridControl& xGrid) {
    QStringList rows;
    for (int r = 1; r < xGrid.Rows(); ++r)
        rows.append(xGrid.TextMatrix(r, 0) + u'/' + xGrid.TextMatrix(r, 1) + u'#' + QString::number(xGrid.RowData(r)));
    return rows;
}

} // namespace

class TestExplorerUndo : public QObject {
    Q_OBJECT

    platform::ScriptedMessageBox box_;
    std::unique_ptr<TempDir> dir_;
    QString path_;

    // Shows a window on the file with the grid focused on record row xRow.
    void Open(frmMantenimiento& xWindow, int xRow) {
        QVERIFY(ShowActive(xWindow));
        xWindow.OpenPDB(path_);
        xWindow.grdPDB->SetRow(xRow);
        xWindow.grdPDB->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), xWindow.grdPDB);
    }

private slots:
    void initTestCase() { platform::App().messageBox = &box_; }
    void init() {
        box_.calls.clear();
        box_.answers.clear();
        dir_ = std::make_unique<TempDir>();
        path_ = dir_->Path(QStringLiteral("table.pdb"));
        QVERIFY(WriteTable(path_, 40));
    }

    // Delete on a record, then Ctrl+Z: the record is back in its row, current and in view, and
    // the file holds what it held; the menu names the step each way.
    void deleteThenUndo() {
        const QByteArray before = TempDir::ReadAll(path_);
        frmMantenimiento window;
        Open(window, 30);
        const QStringList shown = GridRows(*window.grdPDB);
        const qint32 id = window.grdPDB->RowData(30);
        QCOMPARE(window.mnurecUndo->text(), QStringLiteral("&Undo"));
        QVERIFY(!window.mnurecUndo->isEnabled());
        QVERIFY(!window.mnurecRedo->isEnabled());

        box_.answers = {platform::vbYes};
        support::PressKeyOnFocus(Qt::Key_Delete);
        QCOMPARE(window.grdPDB->Rows(), 40);
        QCOMPARE(window.mnurecUndo->text(), QStringLiteral("&Undo Delete Record"));
        QVERIFY(window.mnurecUndo->isEnabled());

        window.grdPDB->SetRow(1);
        window.grdPDB->setFocus();
        support::PressKeyOnFocus(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(GridRows(*window.grdPDB), shown);
        QCOMPARE(window.grdPDB->Row(), 30);
        QCOMPARE(window.grdPDB->RowData(window.grdPDB->Row()), id);
        QVERIFY(window.grdPDB->viewport()->rect().intersects(window.grdPDB->visualRect(window.grdPDB->currentIndex())));
        QCOMPARE(WithoutStamps(TempDir::ReadAll(path_)), WithoutStamps(before));
        QCOMPARE(window.mnurecUndo->text(), QStringLiteral("&Undo"));
        QVERIFY(!window.mnurecUndo->isEnabled());
        QCOMPARE(window.mnurecRedo->text(), QStringLiteral("&Redo Delete Record"));
        QVERIFY(window.mnurecRedo->isEnabled());
        QCOMPARE(box_.calls.size(), 1); // the delete's question only
    }

    // Delete All, Ctrl+Z brings every record back; each redo key deletes them again.
    void deleteAllUndoRedo_data() {
        QTest::addColumn<int>("redoModifiers");
        QTest::addColumn<int>("redoKey");
        QTest::newRow("Ctrl+Y") << int(Qt::ControlModifier) << int(Qt::Key_Y);
        QTest::newRow("Ctrl+Shift+Z") << int(Qt::ControlModifier | Qt::ShiftModifier) << int(Qt::Key_Z);
    }
    void deleteAllUndoRedo() {
        QFETCH(int, redoModifiers);
        QFETCH(int, redoKey);
        frmMantenimiento window;
        Open(window, 5);
        const QStringList shown = GridRows(*window.grdPDB);
        box_.answers = {platform::vbYes};
        QTest::mouseClick(
            window.tlbOpciones->widgetForAction(window.tlbOpciones->Button(QStringLiteral("EliminarTodos"))),
            Qt::LeftButton);
        QCOMPARE(window.grdPDB->Rows(), 1);
        const QByteArray emptied = TempDir::ReadAll(path_);
        QCOMPARE(window.mnurecUndo->text(), QStringLiteral("&Undo Delete All"));

        window.grdPDB->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), window.grdPDB);
        support::PressKeyOnFocus(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(GridRows(*window.grdPDB), shown);
        QCOMPARE(window.grdPDB->Row(), 1);

        support::PressKeyOnFocus(redoKey, Qt::KeyboardModifiers(redoModifiers));
        QCOMPARE(window.grdPDB->Rows(), 1);
        QCOMPARE(WithoutStamps(TempDir::ReadAll(path_)), WithoutStamps(emptied));
        QCOMPARE(window.mnurecUndo->text(), QStringLiteral("&Undo Delete All"));
        QVERIFY(!window.mnurecRedo->isEnabled());
    }

    // Two windows on one file: the first cannot undo over the second's change; it says why,
    // leaves the file as it is and its file-change bar offers the reload.
    void undoOverAnotherWindowsChange() {
        frmMantenimiento first;
        Open(first, 2);
        box_.answers = {platform::vbYes};
        support::PressKeyOnFocus(Qt::Key_Delete);
        QVERIFY(first.mnurecUndo->isEnabled());

        frmMantenimiento second;
        Open(second, 7);
        box_.answers = {platform::vbYes};
        support::PressKeyOnFocus(Qt::Key_Delete);
        const QByteArray changed = TempDir::ReadAll(path_);

        QVERIFY(ShowActive(first));
        first.grdPDB->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), first.grdPDB);
        box_.calls.clear();
        support::PressKeyOnFocus(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(box_.calls.size(), 1);
        QCOMPARE(box_.calls[0].text, pdb::DbStatusText(pdb::dbErrChanged));
        QCOMPARE(TempDir::ReadAll(path_), changed);
        QVERIFY(first.fraArchivoCambiado->isVisible());
        QCOMPARE(first.grdPDB->Rows(), 40); // still the file as the first window left it

        // The reload brings the other change in: nothing of before it can be undone.
        first.fraArchivoCambiado->cmdReleer->click();
        QCOMPARE(first.grdPDB->Rows(), 39);
        QVERIFY(!first.mnurecUndo->isEnabled());
    }
};

QTEST_MAIN(TestExplorerUndo)
#include "test_explorerUndo.moc"
