// The sort fields dialog: the list moves, the field list it builds, the question, and the
// sort of the file with its failures.
#include "explorer/frmOrdenar.h"

#include "fixtures/PdbFixture.h"
#include "fixtures/TempDir.h"
#include "pdb/modDB.h"
#include "pdb/os/PdbOs.h"
#include "platform/AppContext.h"
#include "platform/MessageBox.h"
#include "platform/widgets/ToolbarControl.h"
#include "support/ModalDialogs.h"
#include "support/ScratchTable.h"
#include "support/ScriptedMessageBox.h"

#include <QApplication>
#include <QFile>
#include <QListWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <memory>

namespace {

// Fields A (String), B (Int), C (String); records chosen so that each sort order differs.
PdbFixture TableFixture() {
    PdbFixture fixture;
    fixture.AddField(QStringLiteral("A"), PdbFixture::String)
        .AddField(QStringLiteral("B"), PdbFixture::Int)
        .AddField(QStringLiteral("C"), PdbFixture::String);
    // The last column holds a different letter in each record, so it can name the record after a
    // sort. Columns A and B repeat values (x and y twice, 1 twice), which gives the sorts ties to
    // settle.
    fixture.AddRecord({QStringLiteral("y"), 2, QStringLiteral("p")});
    fixture.AddRecord({QStringLiteral("x"), 3, QStringLiteral("q")});
    fixture.AddRecord({QStringLiteral("y"), 1, QStringLiteral("r")});
    fixture.AddRecord({QStringLiteral("x"), 1, QStringLiteral("s")});
    return fixture;
}

// The C column of every record, in file order: shows the order the records are in.
QString FileOrder(const QString& xPDB) {
    QStringList order;
    // A file that does not open gives a null string. The orders the tests expect are not empty, so
    // such a failure shows up as a wrong order.
    if (!modDB::OpenDatabase(xPDB))
        return QString();
    // The -1 makes the reading start before the first record, and the call's own -1 result ends
    // the loop. Fields are joined by tabs, so section 2 of a line such as "y 2 p" is the third
    // field, p.
    qint16 first = -1;
    QString line;
    while (modDB::ReadRecordLine(first, line, QStringLiteral("\t")) != -1)
        order.append(line.section(QLatin1Char('\t'), 2, 2));
    modDB::CloseDatabase();
    return order.join(QLatin1Char(' '));
}

// Texts are joined by a single space. The one-letter field names of the fixture keep the result
// unambiguous.
QString Entries(const QListWidget* xList) {
    QStringList texts;
    for (int i = 0; i < xList->count(); ++i)
        texts.append(xList->item(i)->text());
    return texts.join(QLatin1Char(' '));
}

// This looks at the selection and not at the current row, because clearSelection leaves the
// current item of a list widget in place. With nothing selected the result is -1.
int SelectedRow(const QListWidget* xList) {
    const auto selected = xList->selectedItems();
    return selected.isEmpty() ? -1 : xList->row(selected.first());
}

// A name that is not in the list clears the selection, so the click that follows acts on a list
// with nothing selected.
void SelectText(QListWidget* xList, const QString& xText) {
    const auto found = xList->findItems(xText, Qt::MatchExactly);
    if (found.isEmpty())
        xList->clearSelection();
    else
        xList->setCurrentItem(found.first(), QItemSelectionModel::ClearAndSelect);
}

// Runs "op name" steps separated by ";": add, remove, up, down (select the name, click the
// button), dbladd/dblremove (double click the name), none (clear both selections).
void RunSteps(frmOrdenar& xDialog, const QString& xSteps) {
    for (const QString& step : xSteps.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString op = step.section(QLatin1Char(' '), 0, 0);
        // For a step of one word, section returns an empty text here.
        const QString name = step.section(QLatin1Char(' '), 1, 1);
        if (op == u"none") {
            xDialog.lstDisponibles->clearSelection();
            xDialog.lstOrdenados->clearSelection();
        } else if (op == u"add" || op == u"dbladd") {
            // An empty name matches no field, so a bare "add" clears the selection and then
            // clicks. For "dbladd" the name must be in the list, since the signal is emitted by
            // hand with the current item that SelectText has just set.
            SelectText(xDialog.lstDisponibles, name);
            if (op == u"add")
                xDialog.cmdAgregar->click();
            else
                emit xDialog.lstDisponibles->itemDoubleClicked(xDialog.lstDisponibles->currentItem());
        } else {
            // Without a name the selection in the sort list stays as the previous step left it.
            // This differs from "add", which clears the selection of its own list.
            if (!name.isEmpty())
                SelectText(xDialog.lstOrdenados, name);
            if (op == u"remove")
                xDialog.cmdEliminar->click();
            else if (op == u"dblremove")
                emit xDialog.lstOrdenados->itemDoubleClicked(xDialog.lstOrdenados->currentItem());
            else if (op == u"up")
                xDialog.cmdSubir->click();
            else if (op == u"down")
                xDialog.cmdBajar->click();
        }
    }
}

} // namespace

// Each data row runs on its own scratch table, made in init and dropped in cleanup, so a sort in
// one row cannot change the records of the next. The scripted message box is shared by the whole
// run and emptied before each row.
class TestFrmOrdenar : public QObject {
    Q_OBJECT

private slots:
    // The dialog reaches its message box through the application context, so the scripted one has
    // to be in place before the first dialog asks something.
    void initTestCase() { platform::App().messageBox = &box_; }
    void init() {
        // Calls and answers would otherwise carry over from the row before and upset the exact
        // call counts the tests compare.
        box_.calls.clear();
        box_.answers.clear();
        table_ = std::make_unique<support::ScratchTable>(TableFixture(), QStringLiteral("abc"));
        QVERIFY(table_->IsValid());
        // The path comes without its extension. Tests that touch the file itself add ".pdb".
        pdb_ = table_->Pdb();
        // These bytes are what the tests compare with when the file must come through unchanged.
        original_ = table_->Original();
    }
    void cleanup() { table_.reset(); }

    void showLoadsFieldNames() {
        frmOrdenar dialog;
        // The path has to be given before show, because the field names are expected in the list
        // as soon as the dialog is shown.
        dialog.Parametros(pdb_);
        dialog.show();
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Sort Fields"));
        QCOMPARE(Entries(dialog.lstDisponibles), QStringLiteral("A B C"));
        QCOMPARE(dialog.lstOrdenados->count(), 0);
        // Handle 0 means that no database is open, so reading the field names must close the file
        // again.
        QCOMPARE(modDB::CurrentHandle(), 0);
    }

    // "available" is the left list joined by spaces, while "chosen" is the text of SortFieldList,
    // joined by a comma and a space. A "chosenSelected" of -1 stands for no selection in the sort
    // list.
    void listMoves_data() {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("available");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<int>("chosenSelected");
        QTest::newRow("C then A") << "add C;add A"
                                  << "B"
                                  << "C, A" << -1;
        // The sort list is C, A before the last step. Moving A up gives A, C, and the selection
        // follows A to row 0.
        QTest::newRow("A moved up") << "add C;add A;up A"
                                    << "B"
                                    << "A, C" << 0;
        // A starts at row 0 of A, B, C and changes places with B, so it ends selected at row 1.
        QTest::newRow("down moves and stays selected") << "add A;add B;add C;down A"
                                                       << ""
                                                       << "B, A, C" << 1;
        // At either end of the list the move does nothing and the selection stays, here on row 0.
        QTest::newRow("up on the first") << "add A;add B;up A"
                                         << "C"
                                         << "A, B" << 0;
        QTest::newRow("down on the last") << "add A;add B;down B"
                                          << "C"
                                          << "A, B" << 1;
        // After the two adds only C is left as available. A comes back behind it, giving "C A",
        // and not at its old place in field order.
        QTest::newRow("removed goes to the bottom") << "add A;add B;remove A"
                                                    << "C A"
                                                    << "B" << -1;
        // After "none" the four button clicks find nothing selected and must leave both lists as
        // they were.
        QTest::newRow("buttons without a selection") << "add A;add B;none;add;remove;up;down"
                                                     << "C"
                                                     << "A, B" << -1;
        // Taking B and then A leaves C available and B, A chosen. The double click on B sends it
        // back behind C.
        QTest::newRow("double clicks") << "dbladd B;dbladd A;dblremove B"
                                       << "C B"
                                       << "A" << -1;
    }
    void listMoves() {
        QFETCH(QString, steps);
        QFETCH(QString, available);
        QFETCH(QString, chosen);
        QFETCH(int, chosenSelected);
        frmOrdenar dialog;
        dialog.Parametros(pdb_);
        dialog.show();
        RunSteps(dialog, steps);
        QCOMPARE(Entries(dialog.lstDisponibles), available);
        QCOMPARE(dialog.SortFieldList(), chosen);
        QCOMPARE(SelectedRow(dialog.lstOrdenados), chosenSelected);
        // The available list must end without a selection in each row, also after a field was
        // moved back into it.
        QCOMPARE(SelectedRow(dialog.lstDisponibles), -1);
    }

    void emptySortListKeepsDialogOpen() {
        frmOrdenar dialog;
        dialog.Parametros(pdb_);
        bool openAfterOrdenar = false;
        // ExecWith runs the dialog modally, calls the function while it is shown and returns
        // whether it was still open afterwards.
        const bool openAfterVolver = support::ExecWith(dialog, [&](QDialog* xShown) {
            auto* d = qobject_cast<frmOrdenar*>(xShown);
            // A failed QVERIFY returns from this function alone. The failure is recorded, but the
            // test goes on after ExecWith.
            QVERIFY(d);
            d->tlbOpciones->Click(QStringLiteral("Ordenar"));
            // The state between the two clicks can be seen only from in here, since ExecWith
            // reports just the state at the end.
            openAfterOrdenar = d->isVisible();
            d->tlbOpciones->Click(QStringLiteral("Volver"));
        });
        QCOMPARE(openAfterOrdenar, true);
        QCOMPARE(openAfterVolver, false);
        // With no sort field chosen the question is not even asked.
        QCOMPARE(box_.calls.size(), 0);
        QCOMPARE(dialog.IsSorted(), false);
        QCOMPARE(TempDir::ReadAll(pdb_ + QStringLiteral(".pdb")), original_);
    }

    // The question, and what each answer does to the file.
    void sortAsked_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("fields");
        QTest::addColumn<bool>("sorted");
        QTest::addColumn<QString>("order");
        // The order p q r s is the one in which the fixture adds the records.
        QTest::newRow("No sorts nothing") << int(platform::vbNo) << "add B" << false << "p q r s";
        // B is 2, 3, 1, 1 for p, q, r, s. The two records with 1 tie and keep their file order, r
        // before s, followed by p and q.
        QTest::newRow("Yes by one field") << int(platform::vbYes) << "add B" << true << "r s p q";
        // A comes first: s (x, 1) and q (x, 3), then r (y, 1) and p (y, 2).
        QTest::newRow("Yes by two fields") << int(platform::vbYes) << "add A;add B" << true << "s q r p";
        // B comes first and A settles the tie at 1: s has x and r has y, so s now leads. This pair
        // is all that differs from the sort by B alone.
        QTest::newRow("Yes by two fields reversed") << int(platform::vbYes) << "add B;add A" << true << "s r p q";
    }
    void sortAsked() {
        QFETCH(int, answer);
        QFETCH(QString, fields);
        QFETCH(bool, sorted);
        QFETCH(QString, order);
        // The answer must be waiting before the dialog runs, because the question comes up inside
        // the toolbar click.
        box_.answers = {answer};
        frmOrdenar dialog;
        dialog.Parametros(pdb_);
        const bool stillOpen = support::ExecWith(dialog, [&](QDialog* xShown) {
            auto* d = qobject_cast<frmOrdenar*>(xShown);
            QVERIFY(d);
            RunSteps(*d, fields);
            d->tlbOpciones->Click(QStringLiteral("Ordenar"));
        });
        QCOMPARE(stillOpen, false); // closed by Ordenar
        QCOMPARE(box_.calls.size(), 1);
        QCOMPARE(box_.calls[0].text, QStringLiteral("Do you want to Sort this PDB?"));
        QCOMPARE(box_.calls[0].title, QStringLiteral("Sort Fields"));
        QCOMPARE(box_.calls[0].buttons, int(platform::vbYesNo));
        QCOMPARE(box_.calls[0].icon, int(platform::vbQuestion));
        QCOMPARE(dialog.IsSorted(), sorted);
        // The file is read again from disk, after the dialog has closed, so this checks what was
        // written and not what the dialog holds.
        QCOMPARE(FileOrder(pdb_), order);
        QCOMPARE(modDB::CurrentHandle(), 0);
    }

    void fileMissingOnShow() {
        frmOrdenar dialog;
        dialog.Parametros(table_->Folder().Path(QStringLiteral("missing")));
        dialog.show();
        QCOMPARE(dialog.lstDisponibles->count(), 0);
        // No field names could be read, so no sort field can be chosen. The click then ends like
        // one on an empty sort list: the dialog stays open and nothing is asked.
        dialog.ButtonClick(QStringLiteral("Ordenar"));
        QVERIFY(dialog.isVisible());
        QCOMPARE(box_.calls.size(), 0);
    }

    void fileGoneBeforeSort() {
        box_.answers = {platform::vbYes};
        frmOrdenar dialog;
        dialog.Parametros(pdb_);
        dialog.show();
        RunSteps(dialog, QStringLiteral("add B"));
        // The file goes after show has read the field names. A field can therefore still be
        // chosen, and the failure comes only once the question is answered with Yes.
        QVERIFY(QFile::remove(pdb_ + QStringLiteral(".pdb")));
        dialog.ButtonClick(QStringLiteral("Ordenar"));
        QCOMPARE(dialog.isVisible(), false);
        QCOMPARE(dialog.IsSorted(), false);
        QCOMPARE(box_.calls.size(), 1); // only the question
    }

    // The file cannot take the sort: IsSorted stays false, the error is shown, the file is as it was.
    void sortNotWritten_data() {
        QTest::addColumn<QString>("fault");
        QTest::newRow("read-only file") << "read-only";
        QTest::newRow("rename fails at close") << "rename";
    }
    void sortNotWritten() {
        QFETCH(QString, fault);
        // Both faults leave the file readable, so the dialog can still load its fields. The hook
        // returns true for the rename step alone, which lets the earlier write steps go through.
        if (fault == u"read-only")
            QVERIFY(QFile::setPermissions(pdb_ + QStringLiteral(".pdb"), QFile::ReadOwner));
        else
            pdb::os::SetFaultHook([](pdb::os::WriteStep xStep) { return xStep == pdb::os::WriteStep::Rename; });
        box_.answers = {platform::vbYes};
        frmOrdenar dialog;
        dialog.Parametros(pdb_);
        dialog.show();
        RunSteps(dialog, QStringLiteral("add B"));
        dialog.ButtonClick(QStringLiteral("Ordenar"));
        QCOMPARE(dialog.IsSorted(), false);
        // The first call is the question and the second is the error message.
        QCOMPARE(box_.calls.size(), 2);
        QCOMPARE(box_.calls[1].title, QStringLiteral("Sort Fields"));
        QCOMPARE(box_.calls[1].icon, int(platform::vbExclamation));
        QVERIFY(!box_.calls[1].text.isEmpty());
        QCOMPARE(modDB::CurrentHandle(), 0);
        // The hook is set by a free function and not on the dialog, so it is taken off here before
        // other tests write files.
        pdb::os::SetFaultHook({});
        QCOMPARE(TempDir::ReadAll(pdb_ + QStringLiteral(".pdb")), original_);
    }

private:
    // The application context keeps a pointer to this box, so it has to live as long as the
    // dialogs do.
    platform::ScriptedMessageBox box_;
    std::unique_ptr<support::ScratchTable> table_;
    QString pdb_;
    QByteArray original_;
};

// Widgets need a QApplication, which this macro creates.
QTEST_MAIN(TestFrmOrdenar)
#include "test_frmOrdenar.moc"
