// The explorer's undo and redo: the Record menu's two items, named after the step they take,
// and the commands that take it and show the change in the grid.
#include "explorer/frmMantenimiento.h"

#include "history/EditHistory.h"
#include "platform/widgets/GridControl.h"

#include <QAction>
#include <QMenu>

namespace {

// A step's name in a menu caption: an ampersand in a field's name is shown, not a mnemonic.
QString Caption(const QString& xVerb, const QString& xName) {
    if (xName.isEmpty())
        return xVerb;
    return xVerb + u' ' + QString(xName).replace(u'&', QStringLiteral("&&"));
}

} // namespace

void frmMantenimiento::BuildUndoItems() {
    history_ = new history::EditHistory(history::EditHistory::kDefaultLimit, this);
    mnurecUndo = new QAction(this);
    mnurecUndo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    mnurecRedo = new QAction(this);
    mnurecRedo->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    mnuRecord->addSeparator();
    for (QAction* item : {mnurecUndo, mnurecRedo}) {
        // As the other items: each explorer's keys act where its focus is.
        item->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(item);
        mnuRecord->addAction(item);
    }
    connect(mnurecUndo, &QAction::triggered, this, &frmMantenimiento::UndoChange);
    connect(mnurecRedo, &QAction::triggered, this, &frmMantenimiento::RedoChange);
    connect(history_, &history::EditHistory::StepsChanged, this, &frmMantenimiento::UpdateUndoItems);
    UpdateUndoItems();
}

void frmMantenimiento::UpdateUndoItems() {
    const bool olderDropped = !history_->CanUndo() && history_->Trimmed();
    mnurecUndo->setText(olderDropped ? QStringLiteral("&Undo (nothing older can be undone)")
                                     : Caption(QStringLiteral("&Undo"), history_->UndoName()));
    mnurecUndo->setEnabled(history_->CanUndo());
    mnurecRedo->setText(Caption(QStringLiteral("&Redo"), history_->RedoName()));
    mnurecRedo->setEnabled(history_->CanRedo());
}

void frmMantenimiento::UndoChange() {
    MoveInHistory(true);
}

void frmMantenimiento::RedoChange() {
    MoveInHistory(false);
}

void frmMantenimiento::MoveInHistory(bool xBackward) {
    RunCommand([this, xBackward] {
        if (fileShown_.isEmpty())
            return;
        history::EditHistory::Place place;
        QString failure;
        const bool moved =
            xBackward ? history_->Undo(fileShown_, place, failure) : history_->Redo(fileShown_, place, failure);
        if (!moved) {
            // The file-change bar, if the file changed, already offers the reload.
            if (!failure.isEmpty())
                ShowWarning(failure);
            return;
        }
        const int col = grdPDB->Col();
        ReloadRecords();
        ShowPlace(place.recordID, place.position, place.field, col);
    });
}

// Makes the record the step touched current (or the one now at its place) and scrolls it into view.
void frmMantenimiento::ShowPlace(qint32 xRecordID, qint32 xPosition, qint32 xField, int xCol) {
    if (grdPDB->Rows() <= 1)
        return;
    int row = qBound(1, xPosition + 1, grdPDB->Rows() - 1);
    for (int r = 1; xRecordID != 0 && r < grdPDB->Rows(); ++r)
        if (grdPDB->RowData(r) == xRecordID) {
            row = r;
            break;
        }
    grdPDB->SetRow(row);
    grdPDB->SetCol(xField >= 0 && xField < grdPDB->Cols() ? xField : qBound(0, xCol, grdPDB->Cols() - 1));
    grdPDB->scrollTo(grdPDB->currentIndex());
    grdPDB_SelChange();
}
