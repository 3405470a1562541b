// The four windows whose commands are toolbar pictures (Sort Fields, export, import, new
// database) finished from the keyboard alone: Enter, Escape and Ctrl+F4 where the focus is, Tab
// through every control in reading order, labels that name their keys, pictures with tooltips.
#include "explorer/frmOrdenar.h"
#include "export/frmConvertir.h"
#include "fixtures/PdbFixture.h"
#include "fixtures/TempDir.h"
#include "importui/frmImportar.h"
#include "importui/frmNuevaBase.h"
#include "platform/AppContext.h"
#include "platform/FileDialogs.h"
#include "platform/MessageBox.h"
#include "support/RealKeys.h"
#include "support/ScriptedFileDialogs.h"
#include "support/ScriptedMessageBox.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QPointer>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

namespace {

// A control by its name; a toolbar button by "tool" and its key.
QString Called(const QWidget* xControl) {
    // QApplication::focusWidget() is null when no widget has the focus, so a null control gives an
    // empty name. In tabOrder that shows up as a mismatch in the list of visited controls rather
    // than a crash.
    if (!xControl)
        return QString();
    // A toolbar button is identified by the object name of its default action: the action "Volver"
    // reads as "tool Volver". FocusOn takes the same spelling apart again, so the prefix must stay
    // the same in both. A tool button with no default action falls through to its own object name.
    if (const auto* tool = qobject_cast<const QToolButton*>(xControl); tool && tool->defaultAction())
        return QStringLiteral("tool ") + tool->defaultAction()->objectName();
    return xControl->objectName();
}

} // namespace

// Drives four windows through real key events and compares what they did with tables of expected
// results. For each data row init() builds a fresh MDI area and empties the recorders, Open()
// shows the window and prepares its data, FocusOn() places the focus, and the test presses keys
// and looks at the outcome; cleanup() then destroys both window and area. Message boxes and file
// dialogs are replaced for the whole run by scripted doubles, whose recorded calls show which
// command a key reached. Open() must come before FocusOn(), which searches inside window_.
class TestWindowKeys : public QObject {
    Q_OBJECT

private:
    TempDir dir_;
    platform::ScriptedMessageBox boxes_;
    platform::ScriptedFileDialogs dialogs_;
    QString pdb_; // a table of two fields, without ".pdb"
    QMdiArea* area_ = nullptr;
    // A QPointer because a window may delete itself on closing. It then turns null, which keys()
    // accepts as closed and cleanup() can pass to delete.
    QPointer<QWidget> window_; // the window under test: a child window or the Sort Fields dialog

    // Opens the window named xWindow, ready for its accepting command to say something: Sort
    // Fields with one field in its sort list, the others with a source that does not exist
    // (export, import) or a name and no fields (new database).
    void Open(const QString& xWindow) {
        if (xWindow == u"Sort Fields") {
            auto* dialog = new frmOrdenar;
            // The dialog has no parent. Closing it deletes it and clears window_; a dialog still
            // open at the end of a row is deleted by cleanup().
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            dialog->Parametros(pdb_);
            dialog->show();
            // The add button is clicked with the first available field selected, which gives the
            // sort list its single entry. That entry is then selected in turn, so the row that
            // presses the remove button has something to remove.
            dialog->lstDisponibles->setCurrentRow(0);
            QTest::mouseClick(dialog->cmdAgregar, Qt::LeftButton);
            dialog->lstOrdenados->setCurrentRow(0);
            window_ = dialog;
        } else {
            QMdiSubWindow* child = nullptr;
            if (xWindow == u"export")
                child = new frmConvertir;
            else if (xWindow == u"import")
                child = new frmImportar;
            else
                child = new frmNuevaBase;
            // Each child is itself a QMdiSubWindow, so the area takes it as it is, without
            // wrapping it in another one, and becomes its parent.
            area_->addSubWindow(child);
            child->show();
            // All three child windows call their target box txtArchivoDestino, so one statement
            // fills it for each. For the new database window this is the name it needs before it
            // can complain about missing fields.
            child->findChild<QLineEdit*>(QStringLiteral("txtArchivoDestino"))
                ->setText(dir_.Path(QStringLiteral("target.out")));
            window_ = child;
        }
        // Activation works on top-level windows: for the dialog window() is the dialog itself, for
        // a child window it is the top-level widget around the area. Without an active window
        // there would be no focus widget to send keys to.
        QApplication::setActiveWindow(window_->window());
        QVERIFY(QTest::qWaitForWindowActive(window_->window()));
    }

    // Puts the focus on xControl, and then (the import window reads a source when its box is
    // left) a source that does not exist into the source box.
    void FocusOn(const QString& xControl) {
        // A "tool ..." name is not looked up by this call but by the loop below, which replaces
        // the result. If neither finds a match, control stays null and the check further down
        // reports the name.
        QWidget* control = window_->findChild<QWidget*>(xControl);
        auto* source = window_->findChild<QLineEdit*>(QStringLiteral("txtArchivoOrigen"));
        if (xControl.startsWith(u"tool ")) {
            // mid(5) cuts off the five characters of "tool ", so "tool Volver" is compared as
            // "Volver" with the action's object name.
            for (auto* tool : window_->findChildren<QToolButton*>())
                if (tool->defaultAction() && tool->defaultAction()->objectName() == xControl.mid(5))
                    control = tool;
            if (source) // a toolbar button is enabled once both names are there
                source->setText(dir_.Path(QStringLiteral("missing.txt")));
        }
        QVERIFY2(control, qPrintable(xControl));
        // A disabled widget can't take the focus, which is why the source box is filled for
        // toolbar buttons before this call. The wait that follows lets the focus change take
        // effect before any key is sent.
        control->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), control);
        // Filled only once the focus has settled, so moving the focus out of the source box
        // doesn't happen with this text newly in it. Windows without a source box skip the step.
        if (source)
            source->setText(dir_.Path(QStringLiteral("missing.txt")));
    }

    // Gives the texts in the order the boxes were shown. Callers compare the whole list, so an
    // extra box fails a test just as a missing one does.
    QStringList BoxTexts() const {
        QStringList texts;
        for (const platform::MessageBoxCall& call : boxes_.calls)
            texts.append(call.text);
        return texts;
    }

private slots:
    void initTestCase() {
        QVERIFY(dir_.IsValid());
        PdbFixture fixture;
        fixture.AddField(QStringLiteral("Name"), PdbFixture::String).AddField(QStringLiteral("Qty"), PdbFixture::Int);
        fixture.AddRecord({QStringLiteral("b"), 2});
        fixture.AddRecord({QStringLiteral("a"), 1});
        QVERIFY(fixture.Save(dir_.Path(QStringLiteral("table.pdb"))));
        // The path is kept without its extension because that is the form Open() hands to
        // Parametros: "table" for the saved "table.pdb".
        pdb_ = dir_.Path(QStringLiteral("table"));
        // The application context receives the addresses of members, so this test object must
        // outlive every window that may use them. It is set once, and init() only empties the
        // recorded calls between rows.
        platform::App().messageBox = &boxes_;
        platform::App().fileDialogs = &dialogs_;
    }

    void init() {
        // The doubles live for the whole run, so calls left from an earlier row would be counted
        // in the next one's comparisons.
        boxes_.calls.clear();
        dialogs_.requests.clear();
        area_ = new QMdiArea;
        area_->resize(900, 700);
        area_->show();
        QVERIFY(QTest::qWaitForWindowExposed(area_));
    }

    void cleanup() {
        // The window goes first: the Sort Fields dialog doesn't belong to the area and would
        // otherwise survive it. If it has already deleted itself the pointer is null and the
        // delete does nothing.
        delete window_.data();
        delete area_;
        area_ = nullptr;
    }

    // What a key does where the focus is: the accepting command, the focused button, or closing.
    void keys_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("effect"); // a message box's text, "file dialog", "sort list emptied", "closed"
        const QString sortQuestion = QStringLiteral("Do you want to Sort this PDB?");
        // The accent in this text is the character ´, not an apostrophe. The comparison is exact,
        // so it has to match the message character for character.
        const QString noSource = QStringLiteral(u"The source file doesn´t exist");
        const int none = 0, ctrl = int(Qt::ControlModifier);
        QTest::newRow("Sort Fields: Enter in the fields list sorts")
            << "Sort Fields"
            << "lstDisponibles" << int(Qt::Key_Return) << none << sortQuestion;
        // The keypad's Enter is a key code of its own, Key_Enter with the keypad modifier,
        // different from Key_Return. A window that handled only one of them would fail one of
        // these two rows.
        QTest::newRow("Sort Fields: keypad Enter in the sort list sorts")
            << "Sort Fields"
            << "lstOrdenados" << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << sortQuestion;
        QTest::newRow("Sort Fields: Ctrl+S sorts") << "Sort Fields"
                                                   << "lstOrdenados" << int(Qt::Key_S) << ctrl << sortQuestion;
        // Here the focused button must win over the window's accepting command: the list empties
        // and no question appears.
        QTest::newRow("Sort Fields: Enter on the remove button presses it")
            << "Sort Fields"
            << "cmdEliminar" << int(Qt::Key_Return) << none << "sort list emptied";
        QTest::newRow("Sort Fields: Enter on the Close picture closes")
            << "Sort Fields"
            << "tool Volver" << int(Qt::Key_Return) << none << "closed";
        QTest::newRow("Sort Fields: Space on the Sort picture sorts")
            << "Sort Fields"
            << "tool Ordenar" << int(Qt::Key_Space) << none << sortQuestion;
        QTest::newRow("Sort Fields: Escape closes") << "Sort Fields"
                                                    << "lstDisponibles" << int(Qt::Key_Escape) << none << "closed";
        QTest::newRow("Sort Fields: Ctrl+F4 closes") << "Sort Fields"
                                                     << "lstOrdenados" << int(Qt::Key_F4) << ctrl << "closed";
        QTest::newRow("export: Enter in the target box exports")
            << "export"
            << "txtArchivoDestino" << int(Qt::Key_Return) << none << noSource;
        QTest::newRow("export: Enter on the source button chooses")
            << "export"
            << "cmdSeleccionarOrigen" << int(Qt::Key_Return) << none << "file dialog";
        QTest::newRow("export: Enter on the Sort picture exports")
            << "export"
            << "tool Aceptar" << int(Qt::Key_Return) << none << noSource;
        QTest::newRow("export: Escape closes") << "export"
                                               << "txtArchivoOrigen" << int(Qt::Key_Escape) << none << "closed";
        QTest::newRow("export: Ctrl+F4 closes") << "export"
                                                << "txtArchivoDestino" << int(Qt::Key_F4) << ctrl << "closed";
        QTest::newRow("import: Enter in the target box imports")
            << "import"
            << "txtArchivoDestino" << int(Qt::Key_Return) << none << noSource;
        QTest::newRow("import: Enter on the target button chooses")
            << "import"
            << "cmdSeleccionarDestino" << int(Qt::Key_Return) << none << "file dialog";
        QTest::newRow("import: Escape closes") << "import"
                                               << "txtArchivoDestino" << int(Qt::Key_Escape) << none << "closed";
        QTest::newRow("import: Ctrl+F4 closes") << "import"
                                                << "chkNombres" << int(Qt::Key_F4) << ctrl << "closed";
        // Open() has given a name but no field, so reaching the create command shows as this
        // complaint.
        QTest::newRow("new database: Enter in the name box creates")
            << "new database"
            << "txtArchivoDestino" << int(Qt::Key_Return) << none << QStringLiteral("Add at least one field");
        QTest::newRow("new database: Enter in the field grid creates")
            << "new database"
            << "grdCampos" << int(Qt::Key_Return) << none << QStringLiteral("Add at least one field");
        QTest::newRow("new database: Enter on the name button chooses")
            << "new database"
            << "cmdSeleccionarDestino" << int(Qt::Key_Return) << none << "file dialog";
        QTest::newRow("new database: Enter on the Close picture closes")
            << "new database"
            << "tool Volver" << int(Qt::Key_Return) << none << "closed";
        QTest::newRow("new database: Escape closes") << "new database"
                                                     << "txtArchivoDestino" << int(Qt::Key_Escape) << none << "closed";
        QTest::newRow("new database: Ctrl+F4 closes") << "new database"
                                                      << "grdCampos" << int(Qt::Key_F4) << ctrl << "closed";
    }
    void keys() {
        QFETCH(QString, window);
        QFETCH(QString, focus);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, effect);
        Open(window);
        FocusOn(focus);

        support::PressKeyOnFocus(key, Qt::KeyboardModifiers(modifiers));

        // Closing may delete the window or merely hide it, and deletion may come later through the
        // event loop. The check therefore polls and accepts either. No message box may have
        // appeared on the way.
        if (effect == u"closed") {
            QTRY_VERIFY(!window_ || !window_->isVisible());
            QCOMPARE(BoxTexts(), QStringList());
            return;
        }
        QVERIFY(window_);
        // A file dialog row expects exactly one request; every other row that reaches this point
        // expects none.
        QCOMPARE(dialogs_.requests.size(), effect == u"file dialog" ? 1 : 0);
        // The effect column holds either one of the fixed keywords or the text of a box. For "sort
        // list emptied" this is false, so no request, no box and an empty list are expected.
        const bool isBox = effect != u"file dialog" && effect != u"sort list emptied";
        QCOMPARE(BoxTexts(), isBox ? QStringList{effect} : QStringList());
        if (effect == u"sort list emptied")
            QCOMPARE(window_->findChild<QListWidget*>(QStringLiteral("lstOrdenados"))->count(), 0);
    }

    // Tab from the first control visits every control once, in reading order, then the toolbar's
    // enabled buttons ("tool" and the key), and comes back.
    void tabOrder_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QStringList>("order");
        // Splits at commas only, so names containing a space, such as "tool Ordenar", stay whole.
        const auto names = [](const char16_t* xNames) { return QString::fromUtf16(xNames).split(u','); };
        QTest::newRow("Sort Fields") << "Sort Fields"
                                     << names(u"lstDisponibles,cmdAgregar,cmdEliminar,lstOrdenados,cmdSubir,cmdBajar,"
                                              u"tool Ordenar,tool Volver");
        QTest::newRow("export") << "export"
                                << names(u"txtArchivoOrigen,cmdSeleccionarOrigen,txtArchivoDestino,"
                                         u"cmdSeleccionarDestino,tool Aceptar,tool Volver");
        QTest::newRow("import") << "import"
                                << names(u"txtArchivoOrigen,cmdSeleccionarOrigen,txtArchivoDestino,"
                                         u"cmdSeleccionarDestino,chkNombres,grdVista,tool Aceptar,tool Volver");
        // "type 1" and "type 2" are not names the window gives; tabOrder() assigns them to the
        // cell widgets of the two rows it adds.
        QTest::newRow("new database") << "new database"
                                      << names(u"txtArchivoDestino,cmdSeleccionarDestino,grdCampos,type 1,type 2,"
                                               u"cmdAgregar,cmdQuitar,cmdSubir,cmdBajar,tool Aceptar,tool Volver");
    }
    void tabOrder() {
        QFETCH(QString, window);
        QFETCH(QStringList, order);
        Open(window);
        if (window == u"new database") {
            // Two fields, each with its type list in the grid.
            auto* add = window_->findChild<QAbstractButton*>(QStringLiteral("cmdAgregar"));
            // Each click adds a grid row, and the cell widgets in column 1 of rows 0 and 1 exist
            // only after that. They are then named so that Called() can tell them apart.
            QTest::mouseClick(add, Qt::LeftButton);
            QTest::mouseClick(add, Qt::LeftButton);
            auto* grid = window_->findChild<QTableWidget*>(QStringLiteral("grdCampos"));
            grid->cellWidget(0, 1)->setObjectName(QStringLiteral("type 1"));
            grid->cellWidget(1, 1)->setObjectName(QStringLiteral("type 2"));
        }
        // Besides setting the start, this fills the source box where there is one. The accepting
        // toolbar button is then enabled, and Tab doesn't skip it.
        FocusOn(order.first());
        QStringList visited{order.first()};
        // One Tab per control, so the last one must wrap round. For the export window's six names,
        // six presses give seven visited entries, the seventh being txtArchivoOrigen again.
        for (int i = 0; i < order.size(); ++i) {
            support::PressKeyOnFocus(Qt::Key_Tab);
            visited.append(Called(QApplication::focusWidget()));
        }
        QCOMPARE(visited, order + QStringList{order.first()});
    }

    // Every label names its control's key and is tied to it; every picture button says what it does.
    void labelsAndPictures_data() {
        QTest::addColumn<QString>("window");
        // The number of labels is compared exactly, so adding or removing a label in one of these
        // windows means changing its row here.
        QTest::addColumn<int>("labels");
        QTest::newRow("Sort Fields") << "Sort Fields" << 2;
        QTest::newRow("export") << "export" << 2;
        QTest::newRow("import") << "import" << 2;
        QTest::newRow("new database") << "new database" << 1;
    }
    void labelsAndPictures() {
        QFETCH(QString, window);
        QFETCH(int, labels);
        Open(window);
        const QList<QLabel*> found = window_->findChildren<QLabel*>();
        QCOMPARE(found.size(), labels);
        for (QLabel* label : found) {
            // In a label with a buddy, the letter after "&" becomes an Alt shortcut that moves the
            // focus to the buddy. Both halves are checked because the marker does nothing without
            // the buddy.
            QVERIFY2(label->text().contains(QLatin1Char('&')), qPrintable(label->text()));
            QVERIFY2(label->buddy(), qPrintable(label->text()));
            // focusPolicy() is a set of bits, so this also accepts combined policies such as
            // StrongFocus, which include Tab.
            QVERIFY(label->buddy()->focusPolicy() & Qt::TabFocus);
        }
        // Only buttons without text are held to having a tooltip, and a failure prints the
        // button's object name. A grid's corner button is recognised by its parent being an item
        // view.
        for (QAbstractButton* button : window_->findChildren<QAbstractButton*>())
            // Not Qt's own: the toolbar's hidden overflow button, a grid's corner.
            if (button->text().isEmpty() && !button->objectName().startsWith(u"qt_") &&
                !qobject_cast<QAbstractItemView*>(button->parentWidget()))
                QVERIFY2(!button->toolTip().isEmpty(), qPrintable(button->objectName()));
    }
};

// Supplies main(), which creates the application object and runs the private slots. The class is
// declared in a .cpp file, so its generated moc code has to be included after it.
QTEST_MAIN(TestWindowKeys)
#include "test_windowKeys.moc"
