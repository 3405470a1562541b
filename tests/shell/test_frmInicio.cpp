// The main window: every way of opening an explorer, MantenimientoPDB's order of steps, the
// menus an active explorer brings, arranging children, dropped files and closing.
#include "shell/frmInicio.h"

#include "explorer/frmMantenimiento.h"
#include "fixtures/PdbFixture.h"
#include "fixtures/TempDir.h"
#include "platform/AppContext.h"
#include "platform/MessageBox.h"
#include "platform/widgets/GridControl.h"
#include "platform/widgets/ToolbarControl.h"
#include "platform/widgets/Twips.h"
#include "support/MemorySettingsStore.h"
#include "support/ScopedAppContext.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QTest>
#include <QUrl>

namespace {

// Records, with each box, how many child windows the main window had and whether the
// explorer being opened was visible at that moment.
class ObservingMessageBox : public platform::IMessageBox {
public:
    // Takes a snapshot of the application at the moment a box is asked for, then answers OK at
    // once, so no test waits for a user. The box's style arguments are ignored. All four lists
    // grow by one entry per call, so the same index in each describes the same box.
    int Show(const QString& xText, const QString& xTitle, int, int) override {
        texts.append(xText);
        titles.append(xTitle);
        // With no main window set the count is recorded as -1, which cannot be mistaken for a
        // frame with no children (0).
        childWindows.append(mainWindow ? int(mainWindow->mdiArea->subWindowList().size()) : -1);
        int shown = 0;
        // Walks every widget of the process rather than the children of the main window, so an
        // explorer that is visible before it has joined the MDI area is counted too.
        for (QWidget* widget : QApplication::allWidgets())
            shown += qobject_cast<frmMantenimiento*>(widget) && widget->isVisible() ? 1 : 0;
        visibleExplorers.append(shown);
        return platform::vbOK;
    }
    // Not owned. A test sets it to its own window on the stack, so it must be null again before
    // another test raises a box.
    frmInicio* mainWindow = nullptr;
    QStringList texts, titles;
    QList<int> childWindows;
    QList<int> visibleExplorers;
};

// Gives null both for a null window and for one that holds something other than an explorer, so
// callers can also use it to tell explorers from the tool windows.
frmMantenimiento* ExplorerOf(QMdiSubWindow* xWindow) {
    return xWindow ? qobject_cast<frmMantenimiento*>(xWindow->widget()) : nullptr;
}

// The titles come in bar order and keep the ampersand that marks the mnemonic, as in "&File".
QStringList MenuTitles(QMenuBar* xBar) {
    QStringList titles;
    for (QAction* action : xBar->actions())
        titles.append(action->text());
    return titles;
}

} // namespace

// Qt Test runs initTestCase() once, then init() before every test function and every data row. The
// table file is shared by all tests and only written at the start; each test builds its own
// frmInicio, so no child windows carry over.
class TestFrmInicio : public QObject {
    Q_OBJECT

private:
    TempDir dir_;
    // The application context holds the address of this member, so it has to stay in place for the
    // whole run.
    ObservingMessageBox boxes_;
    QString table_;

private slots:
    // Runs before any of the _data functions, which is why those can already use table_ and dir_
    // in their rows. The fixture has two fields and a single record, and later checks on the grid
    // depend on that.
    void initTestCase() {
        QVERIFY(dir_.IsValid());
        table_ = dir_.Path(QStringLiteral("stock.pdb"));
        PdbFixture fixture;
        fixture.AddField(QStringLiteral("Item"), PdbFixture::String).AddField(QStringLiteral("Qty"), PdbFixture::Int);
        fixture.AddRecord({QStringLiteral("bolt"), 40});
        QVERIFY(fixture.Save(table_));
        platform::App().messageBox = &boxes_;
    }

    // Assigns over the recorder instead of replacing it, so the address given to the application
    // context stays valid. This empties the lists and sets mainWindow back to null, even when the
    // previous test stopped early at a failed check.
    void init() { boxes_ = ObservingMessageBox(); }

    void windowAsDesigned() {
        frmInicio window;
        QCOMPARE(window.windowTitle(), QStringLiteral("Quillmark"));
        // Compared as a list, so the order of the buttons matters as well as their keys.
        QCOMPARE(window.tlbOpciones->Keys(),
                 QStringList({QStringLiteral("Convertir"), QStringLiteral("Importar"), QStringLiteral("Mantenimiento"),
                              QStringLiteral("AcercaDe"), QStringLiteral("Salir")}));
        QCOMPARE(window.tlbOpciones->ButtonToolTip(QStringLiteral("Convertir")), QStringLiteral("Export PDB to CSV"));
        QCOMPARE(window.tlbOpciones->ButtonToolTip(QStringLiteral("Importar")), QStringLiteral("Import Text to PDB"));
        QCOMPARE(window.tlbOpciones->ButtonToolTip(QStringLiteral("Mantenimiento")), QStringLiteral("PDB Explorer"));
        QCOMPARE(window.tlbOpciones->ButtonToolTip(QStringLiteral("AcercaDe")), QStringLiteral("About ..."));
        QCOMPARE(window.tlbOpciones->ButtonToolTip(QStringLiteral("Salir")), QStringLiteral("Exit"));
        // With no explorer open the bar has just these two menus; activeExplorerBringsItsMenus()
        // checks what is put between them.
        QCOMPARE(MenuTitles(window.menuBar()), QStringList({QStringLiteral("&File"), QStringLiteral("&Help")}));
        QVERIFY(!window.windowIcon().isNull());
    }

    void eachTriggerOpensFurtherExplorer_data() {
        QTest::addColumn<QString>("trigger");
        QTest::newRow("toolbar button") << "button";
        QTest::newRow("menu item") << "menu";
    }

    // The toolbar button and the menu item must behave alike, so both run through the same checks.
    void eachTriggerOpensFurtherExplorer() {
        QFETCH(QString, trigger);
        frmInicio window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Three rounds on one window: the second and third must each add an explorer, not bring
        // the existing one to the front.
        for (int n = 1; n <= 3; ++n) {
            if (trigger == QLatin1String("button"))
                window.tlbOpciones->Click(QStringLiteral("Mantenimiento"));
            else
                window.mnufileExplorar->trigger();
            // Creation order puts the newest window last whichever one is active, so last() is the
            // explorer this round opened.
            const QList<QMdiSubWindow*> children = window.mdiArea->subWindowList(QMdiArea::CreationOrder);
            QCOMPARE(children.size(), n);
            frmMantenimiento* explorer = ExplorerOf(children.last());
            QVERIFY(explorer);
            QCOMPARE(explorer->windowTitle(), QStringLiteral("PDB Explorer"));
            QCOMPARE(explorer->CurrentPDB(), QString());
            QCOMPARE(explorer->ParentMDI.data(), &window);
            QVERIFY(children.last()->isMaximized());
            QVERIFY(explorer->isVisible());
        }
        // Opening an explorer without a file is a normal case and raises no message in any round.
        QCOMPARE(boxes_.texts.size(), 0);
    }

    void mantenimientoWithNameOpensBeforeShowing_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("message");
        QTest::newRow("sample") << table_ << "stock" << QString();
        QTest::newRow("missing file") << dir_.Path(QStringLiteral("gone.pdb")) << "PDB Explorer"
                                      << "The selected file does not exist";
        // Three spaces count as no name at all: no message, the default caption and an empty file
        // box, unlike a real name whose file is missing.
        QTest::newRow("blank name") << "   "
                                    << "PDB Explorer" << QString();
    }

    // Checks that the file is opened while the explorer is still outside the frame and hidden. The
    // evidence is what the message box recorded when it was called, since afterwards the explorer
    // is in the frame in every row.
    void mantenimientoWithNameOpensBeforeShowing() {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QString, message);
        frmInicio window;
        // Has to be set before the call below, otherwise the recorder would note -1 instead of the
        // number of children.
        boxes_.mainWindow = &window;
        window.MantenimientoPDB(name);

        if (message.isEmpty()) {
            QCOMPARE(boxes_.texts.size(), 0);
        } else {
            QCOMPARE(boxes_.texts, QStringList{message});
            QCOMPARE(boxes_.titles, QStringList{QStringLiteral("PDB Explorer")});
            QCOMPARE(boxes_.childWindows, QList<int>{0});     // shown before the explorer joined the frame
            QCOMPARE(boxes_.visibleExplorers, QList<int>{0}); // and before it was shown
        }
        const QList<QMdiSubWindow*> children = window.mdiArea->subWindowList();
        QCOMPARE(children.size(), 1);
        frmMantenimiento* explorer = ExplorerOf(children.first());
        QVERIFY(explorer);
        QCOMPARE(explorer->windowTitle(), caption);
        // The name of a missing file stays in the box although nothing was loaded; only a blank
        // name is turned into an empty text.
        QCOMPARE(explorer->txtArchivoPDB->text(), name.trimmed().isEmpty() ? QString() : name);
        // The table with one record gives 2 grid rows; an explorer without a loaded file has 0.
        QCOMPARE(explorer->grdPDB->Rows(), caption == QLatin1String("stock") ? 2 : 0);
        QCOMPARE(explorer->ParentMDI.data(), &window);
        // The window is about to be destroyed, so the recorder must not keep pointing at it. If a
        // check above returns early, init() does the same before the next row.
        boxes_.mainWindow = nullptr;
    }

    void activeExplorerBringsItsMenus() {
        frmInicio window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.MantenimientoPDB(QString());
        // Polls while events are processed, because the menu change may arrive only after the
        // explorer has been activated. The explorer's menus stand between File and Help, not after
        // them.
        QTRY_COMPARE(MenuTitles(window.menuBar()),
                     QStringList({QStringLiteral("&File"), QStringLiteral("&Record"), QStringLiteral("&Table"),
                                  QStringLiteral("&Window"), QStringLiteral("&Help")}));
        // Once the last explorer is gone its menus must leave the bar again.
        window.mdiArea->closeAllSubWindows();
        QTRY_COMPARE(MenuTitles(window.menuBar()), QStringList({QStringLiteral("&File"), QStringLiteral("&Help")}));
    }

    // With an explorer active, the main window's commands are reached by keys through its menus.
    void mainCommandsWhileAnExplorerIsActive_data() {
        // The first key is pressed with Alt to open a menu, the second without it to choose an
        // item in that menu.
        QTest::addColumn<int>("menuKey");
        QTest::addColumn<int>("itemKey");
        QTest::addColumn<QString>("opened"); // the class of the window the command opens
        QTest::newRow("File > New Database...") << int(Qt::Key_F) << int(Qt::Key_N) << "frmNuevaBase";
        QTest::newRow("File > Import Text...") << int(Qt::Key_F) << int(Qt::Key_I) << "frmImportar";
        QTest::newRow("File > Explore PDB") << int(Qt::Key_F) << int(Qt::Key_E) << "frmMantenimiento";
        QTest::newRow("Table > Export...") << int(Qt::Key_T) << int(Qt::Key_X) << "frmConvertir";
    }
    // Goes the way a user's keys go: focus inside the explorer, Alt with a letter, then the item's
    // letter. For the first row that is Alt+F, then N, and a frmNuevaBase must appear beside the
    // explorer.
    void mainCommandsWhileAnExplorerIsActive() {
        QFETCH(int, menuKey);
        QFETCH(int, itemKey);
        QFETCH(QString, opened);
        frmInicio window;
        window.show();
        // Focus and Alt shortcuts need an active window, so being exposed on the screen is not
        // enough here.
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        window.MantenimientoPDB(table_);
        frmMantenimiento* explorer = ExplorerOf(window.mdiArea->activeSubWindow());
        QVERIFY(explorer);
        // Starts from a control deep inside the explorer, so the test also shows that the grid
        // does not swallow the menu keys.
        explorer->grdPDB->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), explorer->grdPDB);

        QTest::keyClick(QApplication::focusWidget(), Qt::Key(menuKey), Qt::AltModifier);
        QTRY_VERIFY(QApplication::activePopupWidget());
        // An open menu is a popup of its own and takes the keys itself, so the second key goes to
        // the popup and not to the grid.
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key(itemKey));

        // Two windows: the explorer opened at the start and the one the command added.
        QTRY_COMPARE(window.mdiArea->subWindowList().size(), 2);
        QMdiSubWindow* added = window.mdiArea->subWindowList(QMdiArea::CreationOrder).last();
        // An explorer is a widget inside a plain sub-window, so its class name is read from the
        // inner widget. The tool windows are sub-windows themselves, and there the name comes from
        // the window.
        QObject* shown = ExplorerOf(added) ? static_cast<QObject*>(ExplorerOf(added)) : added;
        QCOMPARE(QString::fromLatin1(shown->metaObject()->className()), opened);
        // The window opened takes the keys, once the menu has given the focus back.
        QTRY_COMPARE(window.mdiArea->activeSubWindow(), added);
        QTRY_VERIFY(QApplication::focusWidget() && added->isAncestorOf(QApplication::focusWidget()));
        // One more round of events, so that a late return of the focus to the first explorer would
        // show up in the next check.
        QCoreApplication::processEvents(); // and keeps them
        QCOMPARE(window.mdiArea->activeSubWindow(), added);
        // The explorer's export starts from the file it shows.
        if (opened == u"frmConvertir")
            QCOMPARE(added->findChild<QLineEdit*>(QStringLiteral("txtArchivoOrigen"))->text(), explorer->FileShown());
    }

    // The explorer with the table is opened second and is therefore the active one. The different
    // captions, "stock" and "PDB Explorer", show afterwards which of the two was closed.
    void ctrlF4ClosesTheActiveExplorer() {
        frmInicio window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.MantenimientoPDB(QString());
        window.MantenimientoPDB(table_);
        frmMantenimiento* explorer = ExplorerOf(window.mdiArea->activeSubWindow());
        QVERIFY(explorer);
        QCOMPARE(explorer->windowTitle(), QStringLiteral("stock"));
        // The shortcut has to work while the caret is in a text box, which handles many keys
        // itself.
        explorer->txtArchivoPDB->setFocus();
        QTest::keyClick(explorer->txtArchivoPDB, Qt::Key_F4, Qt::ControlModifier);
        QTRY_COMPARE(window.mdiArea->subWindowList().size(), 1);
        QCOMPARE(ExplorerOf(window.mdiArea->subWindowList().first())->windowTitle(), QStringLiteral("PDB Explorer"));
    }

    // Works through one window in stages: two explorers tiled both ways, cascaded and listed, then
    // three tool windows added. Later stages rely on the windows and on the creation order of the
    // earlier ones.
    void windowMenuArrangesAndLists() {
        frmInicio window;
        window.resize(900, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.MantenimientoPDB(table_);
        window.MantenimientoPDB(QString());
        frmMantenimiento* explorer = ExplorerOf(window.mdiArea->activeSubWindow());
        QVERIFY(explorer);

        explorer->mnuWindowTileVertical->trigger();
        const QList<QMdiSubWindow*> children = window.mdiArea->subWindowList(QMdiArea::CreationOrder);
        QCOMPARE(children[0]->geometry().top(), children[1]->geometry().top());
        // QRect::right() is the last column inside the rectangle, hence the + 1: a child at 0 with
        // a width of 450 has right() 449, and its neighbour must start at 450.
        QCOMPARE(children[0]->geometry().right() + 1, children[1]->geometry().left());
        // Together with the touching edges this means that the two children fill the viewport with
        // neither gap nor overlap.
        QCOMPARE(children[0]->width() + children[1]->width(), window.mdiArea->viewport()->width());

        explorer->mnuWindowTileHorizontal->trigger();
        QCOMPARE(children[0]->geometry().left(), children[1]->geometry().left());
        // The same rule as for right(): bottom() is the last row inside, so the lower child starts
        // one further down.
        QCOMPARE(children[0]->geometry().bottom() + 1, children[1]->geometry().top());
        QCOMPARE(children[0]->height() + children[1]->height(), window.mdiArea->viewport()->height());

        // Cascade keeps every explorer a usable window, the same size for all, each in sight.
        explorer->mnuWindowCascade->trigger();
        QVERIFY(children[0]->pos() != children[1]->pos());
        QCOMPARE(children[0]->size(), children[1]->size());
        QVERIFY(children[0]->width() > window.mdiArea->viewport()->width() / 2);
        QVERIFY(children[0]->height() > window.mdiArea->viewport()->height() / 2);
        for (QMdiSubWindow* child : children)
            QVERIFY(window.mdiArea->viewport()->rect().contains(child->geometry()));

        // The list of windows is filled in when the menu is about to open. Emitting the signal by
        // hand triggers that without showing a popup, which would take over the input.
        emit explorer->mnuWindow->aboutToShow();
        QStringList listed;
        // The window entries are the checkable ones, which separates them from the arranging
        // commands in the same menu.
        for (QAction* item : explorer->mnuWindow->actions())
            if (item->isCheckable())
                listed.append(item->text());
        QCOMPARE(listed, QStringList({QStringLiteral("&1 stock"), QStringLiteral("&2 PDB Explorer")}));
        emit explorer->mnuWindow->aboutToShow(); // rebuilt, not appended to
        int count = 0;
        for (QAction* item : explorer->mnuWindow->actions())
            count += item->isCheckable() ? 1 : 0;
        QCOMPARE(count, 2);

        // The tool windows are listed by their captions; a cascade leaves their fixed size alone.
        window.AbrirImportar();
        window.AbrirNuevaBase();
        window.AbrirConvertir();
        // Indexes 0 and 1 are still the explorers, so all[2] is the import window, the first tool
        // window opened. Its size is noted before the cascade to compare with afterwards.
        const QList<QMdiSubWindow*> all = window.mdiArea->subWindowList(QMdiArea::CreationOrder);
        const QSize toolSize = all[2]->size();
        explorer->mnuWindowCascade->trigger();
        QCOMPARE(all[2]->size(), toolSize);
        emit explorer->mnuWindow->aboutToShow();
        listed.clear();
        for (QAction* item : explorer->mnuWindow->actions())
            if (item->isCheckable())
                listed.append(item->text());
        QCOMPARE(listed, QStringList({QStringLiteral("&1 stock"), QStringLiteral("&2 PDB Explorer"),
                                      QStringLiteral("&3 Import Text to PDB"), QStringLiteral("&4 New PDB"),
                                      QStringLiteral("&5 PDB Convertion to CSV Format")}));
    }

    // A maximised explorer, cascaded with another, becomes a window of usable size again.
    void cascadeOfMaximisedExplorers() {
        // Opening the same file twice gives two explorers, not one that is activated again.
        frmInicio window;
        window.resize(900, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.MantenimientoPDB(table_);
        window.MantenimientoPDB(table_);
        const QList<QMdiSubWindow*> children = window.mdiArea->subWindowList(QMdiArea::CreationOrder);
        // Makes sure the starting state is the one meant; without a maximised child the checks
        // after the cascade would prove little.
        QVERIFY(children[1]->isMaximized());
        ExplorerOf(children[1])->mnuWindowCascade->trigger();
        for (QMdiSubWindow* child : children) {
            QVERIFY(!child->isMaximized());
            QVERIFY(child->width() > 400);
            QVERIFY(child->height() > 300);
        }
    }

    // The window's size, place and maximised state are kept in the settings store and come
    // back within the visible screen.
    void placeRemembered_data() {
        QTest::addColumn<QRect>("saved");
        QTest::addColumn<bool>("maximised");
        QTest::addColumn<QString>("expected"); // "as saved", "within the screen", "default"
        // An invalid rectangle stands for an empty store: no keys are written and the window has
        // to use its default size.
        QTest::newRow("first start") << QRect() << false << "default";
        QTest::newRow("a place on the screen") << QRect(40, 50, 600, 420) << false << "as saved";
        // The rectangle is the place the window would return to when restored, not the area it
        // covers while maximised.
        QTest::newRow("maximised") << QRect(40, 50, 600, 420) << true << "as saved";
        QTest::newRow("off the screen to the right") << QRect(5000, 3000, 600, 420) << false << "within the screen";
        QTest::newRow("larger than the screen") << QRect(-200, -100, 9000, 7000) << false << "within the screen";
    }
    void placeRemembered() {
        QFETCH(QRect, saved);
        QFETCH(bool, maximised);
        QFETCH(QString, expected);
        // Declared before the context that points to it, so it is destroyed after it. The window
        // lives in an inner block and is gone before both.
        platform::MemorySettingsStore store;
        const support::ScopedAppContext context;
        context->settings = &store;
        const auto section = [](const char* xKey) {
            return platform::MemorySettingsStore::Path(QStringLiteral("Quillmark"), QStringLiteral("MainWindow"),
                                                       QLatin1String(xKey));
        };
        if (saved.isValid()) {
            store.values[section("Left")] = QString::number(saved.left());
            store.values[section("Top")] = QString::number(saved.top());
            store.values[section("Width")] = QString::number(saved.width());
            store.values[section("Height")] = QString::number(saved.height());
            store.values[section("Maximized")] = maximised ? QStringLiteral("1") : QStringLiteral("0");
        }
        const QRect screen = QApplication::primaryScreen()->availableGeometry();
        // Kept outside the block because it is compared with the stored values after the window
        // has been destroyed.
        QRect shownAt;
        {
            frmInicio window;
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            QCOMPARE(window.isMaximized(), maximised);
            // For a maximised window geometry() would give the area it now fills, so the place it
            // returns to is taken from normalGeometry().
            shownAt = window.isMaximized() ? window.normalGeometry() : window.geometry();
            // The default is given in twips, 1440 to the inch: at 96 dots per inch, 15 twips to
            // the pixel, 7305 by 5595 would be 487 by 373 pixels. For a rectangle that had to be
            // fitted, the check is on the top left corner and on the size, and a failure prints
            // the geometry found.
            if (expected == u"as saved")
                QCOMPARE(shownAt, saved);
            else if (expected == u"default")
                QCOMPARE(shownAt.size(), platform::twips::ToPixels(7305, 5595));
            else
                QVERIFY2(screen.contains(shownAt.topLeft()) && shownAt.width() <= screen.width() &&
                             shownAt.height() <= screen.height(),
                         qPrintable(QStringLiteral("%1,%2 %3x%4")
                                        .arg(shownAt.x())
                                        .arg(shownAt.y())
                                        .arg(shownAt.width())
                                        .arg(shownAt.height())));
            // Moves the window so that the values saved differ from those loaded; otherwise the
            // old entries in the store would pass as newly written. From 40,50 with 600 by 420 it
            // goes to 50,70 with 560 by 360, since the left and right edges both move inwards, as
            // do top and bottom.
            if (!window.isMaximized())
                window.setGeometry(shownAt.adjusted(10, 20, -30, -40));
            window.close();
        }
        const QRect moved = shownAt.adjusted(10, 20, -30, -40);
        QCOMPARE(store.values.value(section("Maximized")), maximised ? QStringLiteral("1") : QStringLiteral("0"));
        // A key that was never written reads as an empty string and becomes 0, so in the "first
        // start" row this also shows that the window wrote its place.
        const QRect stored(store.values.value(section("Left")).toInt(), store.values.value(section("Top")).toInt(),
                           store.values.value(section("Width")).toInt(), store.values.value(section("Height")).toInt());
        // A maximised window was not moved, so its normal rectangle must come back unchanged, here
        // 40,50 with 600 by 420.
        QCOMPARE(stored, maximised ? shownAt : moved);
    }

    void droppedFiles_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("opens");
        QTest::newRow("database file") << table_ << true;
        QTest::newRow("other file") << dir_.Path(QStringLiteral("notes.txt")) << false;
    }

    // Sends the drag events directly to the window, with no real drag by the mouse. Accepting the
    // file and opening it are checked separately.
    void droppedFiles() {
        QFETCH(QString, file);
        QFETCH(bool, opens);
        frmInicio window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The events only hold a pointer to this object, so it must outlive both of them.
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(file)});
        const QPoint at = window.rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window, &enter);
        QCOMPARE(enter.isAccepted(), opens);
        // Sent even when the drag was refused, which a real drag would not do, so the drop handler
        // must itself leave the other file unopened.
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window, &drop);
        QCOMPARE(window.mdiArea->subWindowList().size(), opens ? 1 : 0);
        // CurrentPDB() is the path without its extension: chopped(4) takes ".pdb" off table_.
        if (opens)
            QCOMPARE(ExplorerOf(window.mdiArea->subWindowList().first())->CurrentPDB(), table_.chopped(4));
    }

    void exitClosesEverything_data() {
        QTest::addColumn<QString>("trigger");
        QTest::newRow("toolbar button") << "button";
        QTest::newRow("menu item") << "menu";
    }

    // Leaves with two explorers open, one with a table and one empty, to show that open children
    // do not keep the window from closing.
    void exitClosesEverything() {
        QFETCH(QString, trigger);
        frmInicio window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.MantenimientoPDB(table_);
        window.MantenimientoPDB(QString());
        if (trigger == QLatin1String("button"))
            window.tlbOpciones->Click(QStringLiteral("Salir"));
        else
            window.mnufileSalir->trigger();
        QTRY_COMPARE(window.isVisible(), false);
        // The window is a local object and still exists after closing, so its MDI area can be
        // asked. Polling allows for children that are removed only when events are processed.
        QTRY_COMPARE(window.mdiArea->subWindowList().size(), 0);
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc include after it is
// required because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestFrmInicio)
#include "test_frmInicio.moc"
