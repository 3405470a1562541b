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
#include <memory>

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

namespace explorer {
class FindTest;
}

namespace history {
class EditHistory;
}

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
    // The table design window; the explorer rereads the file after it (frmMantenimientoDesign.cpp).
    void DesignTable();
    // The commands on the selected records (frmMantenimientoMany.cpp): copy the selected cells,
    // paste records from the clipboard, delete the selected rows, sort the view by a column,
    // find the next match of the last search, and open an export of the file shown.
    void CopySelection();
    void PasteRecords();
    void DeleteSelected(const QList<int>& xRows);
    void SortViewBy(int xCol);
    void FindNext();
    void ExportTable();
    // The column the view is sorted by (-1 while it shows the file's order), and how.
    int ViewSortCol() const { return viewSortCol_; }
    bool ViewSortDescending() const { return viewSortDescending_; }
    // Opens the export window on a file; set by the main window.
    std::function<void(const QString&)> OpenExport;
    // Rereads the file shown as the open flow does, keeping the current record where it still is.
    void RefreshTable();
    // Undo and redo of the window's changes to its file (frmMantenimientoUndo.cpp).
    void UndoChange();
    void RedoChange();
    history::EditHistory* History() const { return history_; }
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
    // The file the window shows, as it was picked; empty before one has been read. Every
    // command, dialog and reread of the window opens exactly this file.
    QString FileShown() const { return fileShown_; }
    // The file shown less its last four characters (its extension): the name the caption is
    // taken from.
    QString CurrentPDB() const;

    // The window's state.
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
    QAction* mnufileFit;            // checked: the report's columns fit their texts
    QList<QAction*> mnufileRecents; // item 0 is the template "&Recent Files"
    QAction* mnufileFrameCommands;  // the separator below the recent files
    QMenu* mnuRecord;
    QAction* mnurecNew;
    QAction* mnurecModify;
    QAction* mnurecDelete;
    QAction* mnurecFind;
    QAction* mnurecFindNext;
    QAction* mnurecCopy;
    QAction* mnurecPaste;
    QAction* mnurecUndo;
    QAction* mnurecRedo;
    QMenu* mnutable;
    QAction* mnutabSort;
    QAction* mnutabDeleteAll;
    QAction* mnutabDesign;
    QAction* mnutabRefresh;
    QAction* mnutabExport;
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
    // How a read of the file came about: it decides whether the file joins the recent files.
    enum class OpenedBy { User, Recents, Refresh };
    void OpenFlow(OpenedBy xHow);
    bool ReadFile(const QString& xFile, OpenedBy xHow);
    void ShowOpenedFile(const QString& xFile, OpenedBy xHow);
    void RestorePlace(qint32 xRecordID, int xCol, int xTopRow);
    // Makes xRow (clamped to the record rows) current in column xCol, highlighted, in sight and
    // counted in the status bar; nothing when the grid has no record row.
    void PlaceCurrentRow(int xRow, int xCol);
    // Brings the current row into sight, highlighted, before a command acts on it.
    void ShowCurrentRow();
    // Rereads the database the caller has opened: the schema and its headings when they are
    // not the ones shown, then the record rows; the file-change bar takes the file as read.
    void RereadTable();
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
    // Rereads the table the caller has opened; the current record stays current where it still
    // is, else the row that took its place does.
    void RereadKeepingPlace();
    // Runs a command's work on the database xSession opened, then commits it, which writes the
    // change; false (the error shown, the table reread) when either fails.
    bool CommitOrReread(modDB::DbSession& xSession, const std::function<void()>& xWork);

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

    // Helpers of the commands on several records (frmMantenimientoMany.cpp).
    void grdPDB_HeadingClick(int xCol);
    // The record rows the selection holds, in the view's order.
    QList<int> SelectedRecordRows() const;
    // Shows the view's order in the status bar and on the headings.
    void ShowViewOrder(int xCol, bool xDescending);
    // The last search of the find dialog, which Find Next repeats.
    struct LastFind {
        std::shared_ptr<const explorer::FindTest> test;
        int col = -1;
    };
    std::shared_ptr<const LastFind> lastFind_;
    int viewSortCol_ = -1;
    bool viewSortDescending_ = false;

    // The edit history (frmMantenimientoUndo.cpp).
    void BuildUndoItems();
    void UpdateUndoItems();
    void MoveInHistory(bool xBackward);
    void ShowPlace(qint32 xRecordID, qint32 xPosition, qint32 xField, int xCol);
    history::EditHistory* history_ = nullptr;
    QString fileShown_;       // the file shown, as picked: the one field every open of the window uses
    QStringList shownSchema_; // the fields shown ("name<tab>type" each), whose widths the grid keeps
};
