// The explorer's record commands: add, modify, delete, delete all, find and sort. Each command
// that changes the file opens it, changes it, rereads the record rows and closes it; the
// change reaches the file at that close.
#include "explorer/frmMantenimiento.h"

#include "explorer/frmActualizarValor.h"
#include "explorer/frmBuscarRegistro.h"
#include "explorer/frmOrdenar.h"
#include "pdb/modDB.h"
#include "platform/AppContext.h"
#include "platform/MessageBox.h"
#include "platform/RuntimeError.h"
#include "platform/widgets/GridControl.h"

#include <functional>

namespace {

const QString kAppTitle = QStringLiteral("Quillmark");

bool Confirmed(const QString& xQuestion, const QString& xTitle) {
    return platform::MsgBox(xQuestion, xTitle, platform::vbYesNo, platform::vbQuestion) == platform::vbYes;
}

// Runs a command's work on the database it opened, then closes it, which writes the change.
// When the work or that write fails, the error is shown and the record rows are reread from the
// file as it is, so the grid never shows a change the file does not hold. Reopening releases
// the failed handle without writing any part of its change.
void CommitOrReload(frmMantenimiento& xWindow, const std::function<void()>& xWork) {
    QString failure;
    try {
        xWork();
        modDB::CloseDatabase();
        return;
    } catch (const platform::RuntimeError& error) {
        failure = error.description;
    }
    try {
        if (modDB::OpenDatabase(xWindow.CurrentPDB)) {
            xWindow.LoadRecords();
            modDB::CloseDatabase();
        }
    } catch (const platform::RuntimeError&) {
        // The first failure is the one reported; the handle is released in any case.
    }
    platform::MsgBox(failure, xWindow.windowTitle(), platform::vbOKOnly, platform::vbExclamation);
}

} // namespace

void frmMantenimiento::AddRecord() {
    if (!Confirmed(QStringLiteral("Do you want to create a new record using Default Values?"),
                   QStringLiteral("frmMantenimiento")))
        return;
    if (!modDB::OpenDatabase(CurrentPDB))
        return;
    CommitOrReload(*this, [this] {
        modDB::AddDefaultRecord();
        LoadRecords();
    });
}

void frmMantenimiento::ModifyRecord() {
    const int row = grdPDB->Row();
    if (row <= 0)
        return;
    const int col = grdPDB->Col();
    frmActualizarValor dialog(this);
    dialog.Parametros(CurrentPDB, grdPDB->RowData(row), col, grdPDB->TextMatrix(row, col));
    dialog.exec();
    if (dialog.NewRecordID() == -1)
        return;
    grdPDB->SetTextMatrix(row, col, dialog.NewValue());
    grdPDB->SetRowData(row, dialog.NewRecordID());
    grdPDB->SetCol(col);
}

void frmMantenimiento::DeleteCurrent() {
    if (grdPDB->Row() <= 0 || grdPDB->Rows() <= 1)
        return;
    if (!Confirmed(QStringLiteral("Do you want to delete the current record?"), kAppTitle))
        return;
    if (!modDB::OpenDatabase(CurrentPDB))
        return;
    const qint32 recordID = grdPDB->RowData(grdPDB->Row());
    CommitOrReload(*this, [this, recordID] {
        if (modDB::DeleteRecord(recordID) != modDB::False)
            LoadRecords();
    });
}

void frmMantenimiento::DeleteAll() {
    if (grdPDB->Row() <= 0 || grdPDB->Rows() <= 1)
        return;
    if (!Confirmed(QStringLiteral("Are you sure you want to delete all  Records in this table?"), kAppTitle))
        return;
    if (!modDB::OpenDatabase(CurrentPDB))
        return;
    CommitOrReload(*this, [this] {
        modDB::DeleteAllRecords();
        LoadRecords();
    });
}

void frmMantenimiento::SearchRecords() {
    // An error in the search ends only the step it happened in.
    frmBuscarRegistro dialog(this);
    try {
        dialog.Parametros(grdPDB, CurrentPDB);
        dialog.exec();
    } catch (const platform::RuntimeError&) {
    }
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
    frmOrdenar dialog(this);
    dialog.Parametros(CurrentPDB);
    dialog.exec();
    if (!dialog.IsSorted() || !modDB::OpenDatabase(CurrentPDB))
        return;
    CommitOrReload(*this, [this] { LoadRecords(); });
}
