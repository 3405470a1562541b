// The explorer's record commands: add, modify, delete, delete all, find and sort. Each command
// that changes the file opens it, changes it, rereads the record rows and closes it; the
// change reaches the file at that close. A command first finds the file as it is now: gone,
// no longer a database, or without the record the grid shows, it says so and writes nothing.
#include "explorer/frmMantenimiento.h"

#include "explorer/ExplorerMessages.h"
#include "explorer/FileChangeBar.h"
#include "explorer/FindTest.h"
#include "explorer/frmActualizarValor.h"
#include "explorer/frmBuscarRegistro.h"
#include "explorer/frmOrdenar.h"
#include "pdb/DbSession.h"
#include "pdb/modDB.h"
#include "platform/AppContext.h"
#include "platform/MessageBox.h"
#include "platform/RuntimeError.h"
#include "platform/widgets/FocusKeeper.h"
#include "platform/widgets/GridControl.h"

#include <QFileInfo>

#include <functional>

namespace {

const QString kAppTitle = QStringLiteral("Quillmark");

bool Confirmed(const QString& xQuestion, const QString& xTitle) {
    return platform::MsgBox(xQuestion, xTitle, platform::vbYesNo, platform::vbQuestion) == platform::vbYes;
}

// The grid row that carries xRecordID; -1 when none does.
int RowOf(const platform::GridControl& xGrid, qint32 xRecordID) {
    for (int r = 1; r < xGrid.Rows(); ++r)
        if (xGrid.RowData(r) == xRecordID)
            return r;
    return -1;
}

} // namespace

bool frmMantenimiento::CommitOrReread(modDB::DbSession& xSession, const std::function<void()>& xWork) {
    // When the work or the write fails, the error is shown and the table is reread from the
    // file as it is, so the grid never shows a change the file does not hold. The failed
    // session is released without writing any part of its change.
    QString failure;
    try {
        xWork();
        xSession.Commit();
        return true;
    } catch (const platform::RuntimeError& error) {
        failure = error.description;
    }
    xSession.Release();
    try {
        modDB::DbSession reread(fileShown_);
        if (reread.IsOpen())
            RereadTable();
    } catch (const platform::RuntimeError&) {
        // The first failure is the one reported; the handle is released in any case.
    }
    ShowWarning(failure);
    return false;
}

bool frmMantenimiento::FileStillThere() {
    if (QFileInfo(fileShown_).isFile())
        return true;
    ShowWarning(explorer::NoRegularFileMessage(fileShown_));
    return false;
}

bool frmMantenimiento::OpenShownFile(modDB::DbSession& xSession) {
    if (!FileStillThere())
        return false;
    if (xSession.Open(fileShown_))
        return true;
    ShowWarning(explorer::kFileIsNotPdb);
    return false;
}

bool frmMantenimiento::RecordStillThere(qint32 xRecordID) {
    // A file unchanged since the grid read it holds the grid's records: it is not read twice for
    // one command (the write reads it, and checks the record again).
    if (fraArchivoCambiado->UnchangedSinceRead())
        return true;
    modDB::DbSession session;
    if (!OpenShownFile(session))
        return false;
    const bool there = modDB::RecordExists(xRecordID) != modDB::False;
    if (!there)
        RereadKeepingPlace();
    session.Release(); // nothing was changed
    if (!there)
        ShowWarning(explorer::kRecordNotInFile);
    return there;
}

void frmMantenimiento::ReloadRecords() {
    modDB::DbSession session(fileShown_);
    if (session.IsOpen())
        RereadKeepingPlace();
}

void frmMantenimiento::RereadKeepingPlace() {
    // The record below the current one takes its place when the current one is gone; past the
    // last row the new last row does.
    const int row = grdPDB->Row();
    const int col = grdPDB->Col();
    const qint32 current = row > 0 ? grdPDB->RowData(row) : 0;
    const qint32 below = row > 0 && row + 1 < grdPDB->Rows() ? grdPDB->RowData(row + 1) : 0;
    const bool hadBelow = row > 0 && row + 1 < grdPDB->Rows();
    RereadTable();
    if (row <= 0)
        return;
    int place = RowOf(*grdPDB, current);
    if (place < 0 && hadBelow)
        place = RowOf(*grdPDB, below);
    PlaceCurrentRow(place < 0 ? row : place, col);
}

void frmMantenimiento::AddRecord() {
    if (!FileStillThere())
        return;
    if (!Confirmed(QStringLiteral("Do you want to create a new record using Default Values?"),
                   QStringLiteral("frmMantenimiento")))
        return;
    modDB::DbSession session;
    if (!OpenShownFile(session))
        return;
    const int col = grdPDB->Col();
    // The new record is the file's last.
    if (CommitOrReread(session, [this] {
            modDB::AddDefaultRecord();
            RereadTable();
        }))
        PlaceCurrentRow(grdPDB->Rows() - 1, col);
}

void frmMantenimiento::ModifyRecord() {
    const int row = grdPDB->Row();
    if (row <= 0)
        return;
    ShowCurrentRow();
    const int col = grdPDB->Col();
    if (!RecordStillThere(grdPDB->RowData(row)))
        return;
    const platform::FocusKeeper focus;
    frmActualizarValor dialog(this);
    dialog.Parametros(fileShown_, grdPDB->RowData(row), col, grdPDB->TextMatrix(row, col));
    dialog.exec();
    if (dialog.RecordGone())
        ReloadRecords(); // the dialog has said why
    if (dialog.NewRecordID() == -1)
        return;
    grdPDB->SetTextMatrix(row, col, dialog.NewValue());
    grdPDB->SetRowData(row, dialog.NewRecordID());
    grdPDB->SetCol(col);
}

void frmMantenimiento::DeleteCurrent() {
    if (grdPDB->Row() <= 0 || grdPDB->Rows() <= 1)
        return;
    // Several rows selected are deleted together.
    if (const QList<int> rows = SelectedRecordRows(); rows.size() > 1) {
        DeleteSelected(rows);
        return;
    }
    if (!FileStillThere())
        return;
    // The user confirms the delete of the record in sight.
    ShowCurrentRow();
    if (!Confirmed(QStringLiteral("Do you want to delete the current record?"), kAppTitle))
        return;
    modDB::DbSession session;
    if (!OpenShownFile(session))
        return;
    const qint32 recordID = grdPDB->RowData(grdPDB->Row());
    bool gone = false;
    // A record another program deleted is gone already: the grid is reread to show so.
    CommitOrReread(session, [this, recordID, &gone] {
        gone = modDB::DeleteRecord(recordID) == modDB::False;
        RereadKeepingPlace();
    });
    if (gone)
        ShowWarning(explorer::kRecordNotInFile);
}

void frmMantenimiento::DeleteAll() {
    if (grdPDB->Row() <= 0 || grdPDB->Rows() <= 1 || !FileStillThere())
        return;
    if (!Confirmed(QStringLiteral("Are you sure you want to delete all  Records in this table?"), kAppTitle))
        return;
    modDB::DbSession session;
    if (!OpenShownFile(session))
        return;
    CommitOrReread(session, [this] {
        modDB::DeleteAllRecords();
        RereadTable();
    });
}

void frmMantenimiento::SearchRecords() {
    if (!FileStillThere())
        return;
    const platform::FocusKeeper focus;
    // An error in the search ends only the step it happened in.
    frmBuscarRegistro dialog(this);
    try {
        dialog.Parametros(grdPDB, fileShown_);
        dialog.exec();
    } catch (const platform::RuntimeError&) {
    }
    // Find Next repeats the last search; a search that sorted the grid shows it in the view.
    if (dialog.LastSearch())
        lastFind_ = std::make_shared<const LastFind>(LastFind{dialog.LastSearch(), dialog.LastSearchCol()});
    if (dialog.SortedGrid())
        ShowViewOrder(dialog.LastSearchCol(), false);
    const qint32 found = dialog.Indice();
    if (found == 0)
        return;
    try {
        grdPDB->SetRow(found);
        grdPDB->SetTopRow(found);
        grdPDB_SelChange();
    } catch (const platform::RuntimeError&) {
    }
}

void frmMantenimiento::SortRecords() {
    if (!FileStillThere())
        return;
    const platform::FocusKeeper focus;
    frmOrdenar dialog(this);
    dialog.Parametros(fileShown_);
    dialog.exec();
    modDB::DbSession session;
    if (!dialog.IsSorted() || !OpenShownFile(session))
        return;
    // The record that was current stays current in its new place.
    CommitOrReread(session, [this] { RereadKeepingPlace(); });
}
