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

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QTest>
#include <QUrl>

namespace {

// Records, with each box, how many child windows the main window had and whether the
// explorer being opened was visible at that moment.
class ObservingMessageBox : public platform::IMessageBox {
public:
    int Show(const QString& xText, const QString& xTitle, int, int) override {
        texts.append(xText);
        titles.append(xTitle);
        childWindows.append(mainWindow ? int(mainWindow->mdiArea->subWindowList().size()) : -1);
        int shown = 0;
        for (QWidget* widget : QApplication::allWidgets())
            shown += qobject_cast<frmMantenimiento*>(widget) && widget->isVisible() ? 1 : 0;
        visibleExplorers.append(shown);
        return platform::vbOK;
    }
    frmInicio* mainWindow = nullptr;
    QStringList texts, titles;
    QList<int> childWindows;
    QList<int> visibleExplorers;
};

frmMantenimiento* ExplorerOf(QMdiSubWindow* xWindow) {
    return xWindow ? qobject_cast<frmMantenimiento*>(xWindow->widget()) : nullptr;
}

QStringList MenuTitles(QMenuBar* xBar) {
    QStringList titles;
    for (QAction* action : xBar->actions())
        titles.append(action->text());
    return titles;
}

} // namespace

class TestFrmInicio : public QObject {
    Q_OBJECT

private:
    TempDir dir_;
    ObservingMessageBox boxes_;
    QString table_;

private slots:
    void initTestCase() {
        QVERIFY(dir_.IsValid());
        table_ = dir_.Path(QStringLiteral("stock.pdb"));
        PdbFixture fixture;
        fixture.AddField(QStringLiteral("Item"), PdbFixture::String).AddField(QStringLiteral("Qty"), PdbFixture::Int);
        fixture.AddRecord({QStringLiteral("bolt"), 40});
        QVERIFY(fixture.Save(table_));
        platform::App().messageBox = &boxes_;
    }

    void init() { boxes_ = ObservingMessageBox(); }

    void windowAsDesigned() {
        frmInicio window;
        QCOMPARE(window.windowTitle(), QStringLiteral("Quillmark"));
        QCOMPARE(window.tlbOpciones->Keys(),
                 QStringList({QStringLiteral("Convertir"), QStringLiteral("Importar"), QStringLiteral("Mantenimiento"),
                              QStringLiteral("AcercaDe"), QStringLiteral("Salir")}));
        QCOMPARE(window.tlbOpciones->ButtonToolTip(QStringLiteral("Convertir")), QStringLiteral("Export PDB to CSV"));
        QCOMPARE(window.tlbOpciones->ButtonToolTip(QStringLiteral("Importar")), QStringLiteral("Import Text to PDB"));
        QCOMPARE(window.tlbOpciones->ButtonToolTip(QStringLiteral("Mantenimiento")), QStringLiteral("PDB Explorer"));
        QCOMPARE(window.tlbOpciones->ButtonToolTip(QStringLiteral("AcercaDe")), QStringLiteral("About ..."));
        QCOMPARE(window.tlbOpciones->ButtonToolTip(QStringLiteral("Salir")), QStringLiteral("Exit"));
        QCOMPARE(MenuTitles(window.menuBar()), QStringList({QStringLiteral("&File"), QStringLiteral("&Help")}));
        QVERIFY(!window.windowIcon().isNull());
    }

    void eachTriggerOpensFurtherExplorer_data() {
        QTest::addColumn<QString>("trigger");
        QTest::newRow("toolbar button") << "button";
        QTest::newRow("menu item") << "menu";
    }

    void eachTriggerOpensFurtherExplorer() {
        QFETCH(QString, trigger);
        frmInicio window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        for (int n = 1; n <= 3; ++n) {
            if (trigger == QLatin1String("button"))
                window.tlbOpciones->Click(QStringLiteral("Mantenimiento"));
            else
                window.mnufileExplorar->trigger();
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
        QCOMPARE(boxes_.texts.size(), 0);
    }

    void mantenimientoWithNameOpensBeforeShowing_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("message");
        QTest::newRow("sample") << table_ << "stock" << QString();
        QTest::newRow("missing file") << dir_.Path(QStringLiteral("gone.pdb")) << "PDB Explorer"
                                      << "The selected file does not exist";
        QTest::newRow("blank name") << "   "
                                    << "PDB Explorer" << QString();
    }

    void mantenimientoWithNameOpensBeforeShowing() {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QString, message);
        frmInicio window;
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
        QCOMPARE(explorer->txtArchivoPDB->text(), name.trimmed().isEmpty() ? QString() : name);
        QCOMPARE(explorer->grdPDB->Rows(), caption == QLatin1String("stock") ? 2 : 0);
        QCOMPARE(explorer->ParentMDI.data(), &window);
        boxes_.mainWindow = nullptr;
    }

    void activeExplorerBringsItsMenus() {
        frmInicio window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.MantenimientoPDB(QString());
        QTRY_COMPARE(MenuTitles(window.menuBar()), QStringList({QStringLiteral("&File"), QStringLiteral("&Record"),
                                                                QStringLiteral("&Table"), QStringLiteral("&Window")}));
        window.mdiArea->closeAllSubWindows();
        QTRY_COMPARE(MenuTitles(window.menuBar()), QStringList({QStringLiteral("&File"), QStringLiteral("&Help")}));
    }

    void ctrlF4ClosesTheActiveExplorer() {
        frmInicio window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.MantenimientoPDB(QString());
        window.MantenimientoPDB(table_);
        frmMantenimiento* explorer = ExplorerOf(window.mdiArea->activeSubWindow());
        QVERIFY(explorer);
        QCOMPARE(explorer->windowTitle(), QStringLiteral("stock"));
        explorer->txtArchivoPDB->setFocus();
        QTest::keyClick(explorer->txtArchivoPDB, Qt::Key_F4, Qt::ControlModifier);
        QTRY_COMPARE(window.mdiArea->subWindowList().size(), 1);
        QCOMPARE(ExplorerOf(window.mdiArea->subWindowList().first())->windowTitle(), QStringLiteral("PDB Explorer"));
    }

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
        QCOMPARE(children[0]->geometry().right() + 1, children[1]->geometry().left());
        QCOMPARE(children[0]->width() + children[1]->width(), window.mdiArea->viewport()->width());

        explorer->mnuWindowTileHorizontal->trigger();
        QCOMPARE(children[0]->geometry().left(), children[1]->geometry().left());
        QCOMPARE(children[0]->geometry().bottom() + 1, children[1]->geometry().top());
        QCOMPARE(children[0]->height() + children[1]->height(), window.mdiArea->viewport()->height());

        explorer->mnuWindowCascade->trigger();
        QVERIFY(children[0]->pos() != children[1]->pos());

        emit explorer->mnuWindow->aboutToShow();
        QStringList listed;
        for (QAction* item : explorer->mnuWindow->actions())
            if (item->isCheckable())
                listed.append(item->text());
        QCOMPARE(listed, QStringList({QStringLiteral("&1 stock"), QStringLiteral("&2 PDB Explorer")}));
        emit explorer->mnuWindow->aboutToShow(); // rebuilt, not appended to
        int count = 0;
        for (QAction* item : explorer->mnuWindow->actions())
            count += item->isCheckable() ? 1 : 0;
        QCOMPARE(count, 2);
    }

    void droppedFiles_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("opens");
        QTest::newRow("database file") << table_ << true;
        QTest::newRow("other file") << dir_.Path(QStringLiteral("notes.txt")) << false;
    }

    void droppedFiles() {
        QFETCH(QString, file);
        QFETCH(bool, opens);
        frmInicio window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(file)});
        const QPoint at = window.rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window, &enter);
        QCOMPARE(enter.isAccepted(), opens);
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window, &drop);
        QCOMPARE(window.mdiArea->subWindowList().size(), opens ? 1 : 0);
        if (opens)
            QCOMPARE(ExplorerOf(window.mdiArea->subWindowList().first())->CurrentPDB(), table_.chopped(4));
    }

    void exitClosesEverything_data() {
        QTest::addColumn<QString>("trigger");
        QTest::newRow("toolbar button") << "button";
        QTest::newRow("menu item") << "menu";
    }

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
        QTRY_COMPARE(window.mdiArea->subWindowList().size(), 0);
    }
};

QTEST_MAIN(TestFrmInicio)
#include "test_frmInicio.moc"
