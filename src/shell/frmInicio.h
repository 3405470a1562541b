// frmInicio: the main window, a multiple-document frame for the explorer and export windows,
// with its toolbar and menus dispatched through one ButtonClick.
#pragma once

#include <QList>
#include <QMainWindow>
#include <QString>

class QAction;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QMimeData;

namespace platform {
class ToolbarControl;
}

class frmInicio : public QMainWindow {
    Q_OBJECT
public:
    explicit frmInicio(QWidget* xParent = nullptr);
    ~frmInicio() override;

    // Opens a new explorer window, on xPDB when it is not blank (its open flow and messages
    // run before the explorer knows this window and before it is shown), then shows it.
    void MantenimientoPDB(const QString& xPDB);

    // The one dispatcher of the window's commands, on the toolbar button's key.
    void tlbOpciones_ButtonClick(const QString& xKey);

    // The export window and the About window (frmInicioActions.cpp).
    // The export window, on xSource when it is given (an explorer's Table > Export).
    void AbrirConvertir(const QString& xSource = QString());
    // The import window, new for each use.
    void AbrirImportar();
    // The new-database window, new for each use.
    void AbrirNuevaBase();
    void AbrirAcercaDe();

    // Cascade (0), tile horizontal (1) or vertical (2) the child windows.
    void Arrange(int xCode);

    QMdiArea* mdiArea;
    platform::ToolbarControl* tlbOpciones;
    QMenu* mnufile;
    QAction* mnufileConvertir;
    QAction* mnufileNueva;
    QAction* mnufileImportar;
    QAction* mnufileExplorar;
    QAction* mnufileSalir;
    QMenu* mnuhelp;
    QAction* mnuhelpAbout;

protected:
    void closeEvent(QCloseEvent* xEvent) override;
    void dragEnterEvent(QDragEnterEvent* xEvent) override;
    void dropEvent(QDropEvent* xEvent) override;

private:
    void BuildMenus();
    // The window's size, place and maximised state, kept in the settings store between runs.
    void RestorePlace();
    void SavePlace();
    QAction* AddMenuItem(QMenu* xMenu, const QString& xCaption, const QString& xKey);
    // Shows the active child window's own menus in the menu bar, or this window's.
    void ShowMenusOf(QMdiSubWindow* xWindow);
    // Gives a window just opened the keys, once a menu that opened it has given them back.
    void GiveKeysTo(QMdiSubWindow* xWindow);
    static QStringList DroppedDatabases(const QMimeData* xData);
};
