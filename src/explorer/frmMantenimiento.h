// frmMantenimiento: the explorer window. It shows one database file's schema and records in
// two grids and carries the record commands, the recent-files entries and the Window menu.
#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <QtGlobal>

#include <functional>

class FileChangeBar;
class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMainWindow;
class QMdiArea;
class QMenu;
class QPushButton;
class QToolButton;

namespace modDB {
class DbSession;
}

namespace platform {
class CommonDialog;
class GridControl;
class StatusBarControl;
class ToolbarControl;
} // namespace platform

class frmMantenimiento : public QWidget {
    Q_OBJECT
public:
    explicit frmMantenimiento(QWidget* xParent = nullptr);
    ~frmMantenimiento() override;

    // Puts xPDB into the file-name box and runs the open flow, as the "Explore" picture does.
    void OpenPDB(const QString& xPDB);
    // The main window whose child windows the Window menu arranges.
    void Parametros(QMainWindow* xMDI);

    // Refills the record rows from the database, which the caller has opened (and closes).
    void LoadRecords();

    // The one dispatcher of the window's commands, on the toolbar button's key. Does nothing
    // while the records grid has no rows, except for "Volver".
    void tlbOpciones_ButtonClick(const QString& xKey);

    // Triggers of the controls, callable as the user's action would.
    void imgRecuperarPDB_Click();   // the open flow
    void cmdSeleccionarPDB_Click(); // the file chooser, then the open flow
    void grdPDB_SelChange();        // the status bar follows the current row
    void grdPDB_DblClick();         // the modify command, without the toolbar's guard
    void mnufileRecents_Click(int xIndex);
    void mnutabRefresh_Click(); // rereads the file shown

    // The record commands (frmMantenimientoCommands.cpp).
    void AddRecord();
    void ModifyRecord();
    void DeleteCurrent();
    void DeleteAll();
    void SearchRecords();
    void SortRecords();
    // Rereads the file shown as the open flow does, keeping the current record where it still is.
    void RefreshTable();
    // The print command and its preview (frmMantenimientoPrint.cpp).
    void PrintTable();
    void PreviewTable();

    // The recent-files list (frmMantenimientoRecents.cpp).
    void LoadRecentsMenu();
    void AddToRecents();

    // Appends the main window's commands to the File menu, below the recent files, so they stay
    // reachable while this window's menus are shown; a null entry is a separator.
    void AddFrameCommands(const QList<QAction*>& xCommands);
    // The menus this window puts in the main window's menu bar while it is active.
    QList<QMenu*> Menus() const;
    // The file on disk the window shows; empty before one has been read.
    QString FileShown() const { return fileShown_; }

    // The window's state.
    QString CurrentPDB;
    bool FromRecents = false;
    QPointer<QMainWindow> ParentMDI;

    // Controls.
    platform::ToolbarControl* tlbOpciones;
    QGroupBox* fraArchivoPDB;
    QLabel* Label1;
    QLineEdit* txtArchivoPDB;
    QPushButton* cmdSeleccionarPDB;
    QToolButton* imgRecuperarPDB;
    QGroupBox* fraCampos;
    platform::GridControl* grdCampos;
    QLabel* Label3;
    platform::GridControl* grdPDB;
    platform::StatusBarControl* sbarEstado;
    FileChangeBar* fraArchivoCambiado; // tells that the file changed on disk, offers to reread it
    platform::CommonDialog* dlgArchivo;

    // Menus and their items.
    QMenu* mnufile;
    QAction* mnufileOpen;
    QAction* mnufileClose;
    QAction* mnufilePrint;
    QAction* mnufilePreview;
    QList<QAction*> mnufileRecents; // item 0 is the template "&Recent Files"
    QAction* mnufileFrameCommands;  // the separator below the recent files
    QMenu* mnuRecord;
    QAction* mnurecNew;
    QAction* mnurecModify;
    QAction* mnurecDelete;
    QAction* mnurecFind;
    QMenu* mnutable;
    QAction* mnutabSort;
    QAction* mnutabDeleteAll;
    QAction* mnutabRefresh;
    QMenu* mnuWindow;
    QAction* mnuWindowCascade;
    QAction* mnuWindowTileHorizontal;
    QAction* mnuWindowTileVertical;

protected:
    bool eventFilter(QObject* xWatched, QEvent* xEvent) override;
    void resizeEvent(QResizeEvent* xEvent) override;

private:
    // Construction (frmMantenimiento.cpp).
    void BuildControls();
    void BuildMenus();
    QAction* AddMenuItem(QMenu* xMenu, const QString& xCaption, const QString& xKey, const QKeySequence& xShortcut);
    void InstallKeyPreview();
    // The commands that need a file are enabled only while one is shown.
    void EnableFileCommands();
    void LayoutControls();

    // The open flow and the grids (frmMantenimientoOpen.cpp).
    void OpenFlow();
    bool ReadFile(const QString& xName, bool xRefresh);
    void ShowOpenedFile(const QString& xName, bool xRefresh);
    void RestorePlace(qint32 xRecordID, int xCol, int xTopRow);
    void PrepareSchemaGrid();
    void LoadSchema();
    void PrepareRecordsGrid();
    void FitRecordColumns();
    void ChooseFile();

    // The file shown, as the commands find it (frmMantenimientoCommands.cpp): each says what
    // happened to it and returns false when it is gone, is no database or lost the record.
    bool FileStillThere();
    bool OpenShownFile(modDB::DbSession& xSession);
    bool RecordStillThere(qint32 xRecordID);
    void ReloadRecords();

    // Dispatch helpers (frmMantenimientoDispatch.cpp).
    bool IsOwnKey(QObject* xWatched) const;
    bool KeyDown(QObject* xWatched, int xKey);
    void Volver();
    void ArrangeChildren(int xCode);
    void ListChildWindows();
    QMdiArea* ParentArea() const;
    // Runs one command; a runtime error ends it with a warning box titled with the caption.
    void RunCommand(const std::function<void()>& xCommand);
    void ShowWarning(const QString& xText);

    QString fileShown_;       // the file on disk that CurrentPDB opened
    QStringList shownSchema_; // the fields shown ("name<tab>type" each), whose widths the grid keeps
};
