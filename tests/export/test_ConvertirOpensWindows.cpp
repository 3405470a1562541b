// The main window's "Convertir" button and "&Convert" menu item: each use opens one more
// independent export window in the document area, shown without blocking.
#include "export/frmConvertir.h"
#include "platform/AppContext.h"
#include "platform/MessageBox.h"
#include "platform/widgets/ToolbarControl.h"
#include "shell/frmInicio.h"
#include "support/ScriptedMessageBox.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QtTest>

class TestConvertirOpensWindows : public QObject {
    Q_OBJECT

private slots:
    void init() { platform::App().messageBox = &boxes; }
    void cleanup() { platform::App().messageBox = nullptr; }
    void eachTriggerOpensAnotherWindow_data();
    void eachTriggerOpensAnotherWindow();
    void keepsItsSizeBesideMaximisedExplorer();

private:
    platform::ScriptedMessageBox boxes;
};

void TestConvertirOpensWindows::eachTriggerOpensAnotherWindow_data() {
    QTest::addColumn<bool>("fromMenu");
    QTest::newRow("toolbar Convertir") << false;
    QTest::newRow("menu &Convert") << true;
}

void TestConvertirOpensWindows::eachTriggerOpensAnotherWindow() {
    QFETCH(bool, fromMenu);
    frmInicio window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.mnufileConvertir->text(), QStringLiteral("&Convert"));
    auto trigger = [&] {
        if (fromMenu)
            window.mnufileConvertir->trigger();
        else
            window.tlbOpciones->Click(QStringLiteral("Convertir"));
    };
    trigger();
    trigger();
    const QList<QMdiSubWindow*> children = window.mdiArea->subWindowList();
    QCOMPARE(children.size(), 2);
    auto* first = qobject_cast<frmConvertir*>(children[0]);
    auto* second = qobject_cast<frmConvertir*>(children[1]);
    QVERIFY(first && second);
    QVERIFY(first->isVisible() && second->isVisible());
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    // Independent: text typed in one stays out of the other.
    first->findChild<QLineEdit*>(QStringLiteral("txtArchivoOrigen"))->setText(QStringLiteral("one.pdb"));
    QVERIFY(second->findChild<QLineEdit*>(QStringLiteral("txtArchivoOrigen"))->text().isEmpty());
    first->close();
    QTRY_COMPARE(window.mdiArea->subWindowList().size(), 1);
    QCOMPARE(window.mdiArea->subWindowList().constFirst(), second);
}

// The export window's size is fixed: opened while an explorer fills the document area, it
// shows at that size over it instead of taking the explorer's maximised state.
void TestConvertirOpensWindows::keepsItsSizeBesideMaximisedExplorer() {
    frmInicio window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.MantenimientoPDB(QString());
    QCOMPARE(window.mdiArea->subWindowList().size(), 1);
    QMdiSubWindow* explorer = window.mdiArea->subWindowList().constFirst();
    QVERIFY(explorer->isMaximized());
    window.tlbOpciones->Click(QStringLiteral("Convertir"));
    auto* exporter = qobject_cast<frmConvertir*>(window.mdiArea->subWindowList().constLast());
    QVERIFY(exporter);
    QVERIFY(!exporter->isMaximized());
    QCOMPARE(exporter->size(), exporter->sizeHint());
    QCOMPARE(window.mdiArea->activeSubWindow(), exporter);
}

QTEST_MAIN(TestConvertirOpensWindows)
#include "test_ConvertirOpensWindows.moc"
