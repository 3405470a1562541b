// The explorer's open flow: the file chooser, the checks with their three messages, and
// filling the schema grid, the records grid and the status bar from the database; the
// refresh that runs the same flow again on the file shown.
#include "explorer/frmMantenimiento.h"

#include "explorer/ExplorerMessages.h"
#include "explorer/FileChangeBar.h"
#include "pdb/DbSession.h"
#include "pdb/TextForms.h"
#include "pdb/modDB.h"
#include "platform/CommonDialog.h"
#include "platform/RuntimeError.h"
#include "platform/widgets/GridControl.h"
#include "platform/widgets/StatusBarControl.h"
#include "platform/widgets/Twips.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QMainWindow>
#include <QStyle>

namespace {

const QString kTab = QStringLiteral("\t");

// Widths of the grids' columns, in twips.
constexpr int kFieldNameWidth = 2000;
constexpr int kFieldTypeWidth = 800;
constexpr int kRecordColumnWidth = 1300;
// The rows whose texts set a new table's column widths: about a screen's worth.
constexpr int kRowsMeasured = 60;

// The width a cell needs for xText, in twips: the text and the cell's margins.
int TextWidthTwips(const QWidget& xGrid, const QString& xText) {
    const int margins = 2 * xGrid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &xGrid) + 8;
    return qRound(platform::twips::FromPixelsX(xGrid.fontMetrics().horizontalAdvance(xText) + margins));
}

} // namespace

void frmMantenimiento::OpenPDB(const QString& xPDB) {
    txtArchivoPDB->setText(xPDB);
    imgRecuperarPDB_Click();
}

void frmMantenimiento::Parametros(QMainWindow* xMDI) {
    ParentMDI = xMDI;
}

void frmMantenimiento::imgRecuperarPDB_Click() {
    RunCommand([this] { OpenFlow(OpenedBy::User); });
}

QString frmMantenimiento::CurrentPDB() const {
    return fileShown_.left(fileShown_.size() - 4);
}

void frmMantenimiento::cmdSeleccionarPDB_Click() {
    RunCommand([this] { ChooseFile(); });
}

void frmMantenimiento::ChooseFile() {
    dlgArchivo->DialogTitle = QStringLiteral("Select  the PDB File to be Explored");
    dlgArchivo->FileName = QStringLiteral("*.pdb");
    dlgArchivo->DefaultExt = QStringLiteral("*.pdb");
    dlgArchivo->Filter = QStringLiteral("*.pdb");
    dlgArchivo->CancelError = true;
    try {
        dlgArchivo->ShowOpen();
    } catch (const platform::RuntimeError&) {
        return; // cancelled (the only error the dialog raises): nothing else changes
    }
    txtArchivoPDB->setText(dlgArchivo->FileName);
    OpenFlow(OpenedBy::User);
}

void frmMantenimiento::OpenFlow(OpenedBy xHow) {
    const QString name = textforms::TrimSpaces(txtArchivoPDB->text());
    if (name.isEmpty())
        return;
    // A folder, a named pipe or a device named like a database is there, but is none.
    if (!QFileInfo(name).isFile()) {
        ShowWarning(explorer::NoRegularFileMessage(name));
        return;
    }
    // The name without its last four characters is what the caption shows; a name of four
    // characters or fewer would leave nothing: it is treated as a file that fails to open.
    // The file opened is the one checked above, never another spelling beside it.
    ReadFile(name.size() > 4 ? name : QString(), xHow);
}

void frmMantenimiento::RefreshTable() {
    if (fileShown_.isEmpty())
        return;
    if (!QFileInfo(fileShown_).isFile()) {
        ShowWarning(explorer::NoRegularFileMessage(fileShown_));
        return;
    }
    const int row = grdPDB->Row();
    const qint32 recordID = row > 0 ? grdPDB->RowData(row) : 0;
    const int col = grdPDB->Col();
    const int top = grdPDB->TopRow();
    // A failed reread leaves everything as it was, the grid's place included.
    if (ReadFile(fileShown_, OpenedBy::Refresh) && row > 0)
        RestorePlace(recordID, col, top);
}

// Steps of the open flow from the open on: xFile is the file as picked. True when the file was
// read and is shown.
bool frmMantenimiento::ReadFile(const QString& xFile, OpenedBy xHow) {
    // The file is let go after every attempt, also a failed one; reading changes nothing.
    modDB::DbSession session;
    const bool opened = !xFile.isEmpty() && session.Open(xFile);
    if (!opened) {
        // The second line says what the file check found.
        const QString why = modDB::OpenFailureReason(xFile);
        ShowWarning(why.isEmpty() ? explorer::kFileIsNotPdb : explorer::kFileIsNotPdb + QStringLiteral("\r\n") + why);
        return false;
    }
    if (modDB::FieldCount() == 0) {
        ShowWarning(QStringLiteral("The selected PDB has not fields."));
        return false;
    }
    ShowOpenedFile(xFile, xHow);
    return true;
}

void frmMantenimiento::ShowOpenedFile(const QString& xFile, OpenedBy xHow) {
    QList<int> widths;
    for (int c = 0; c < grdPDB->Cols(); ++c)
        widths << grdPDB->ColWidth(c);
    fileShown_ = xFile;
    // The caption is the base name of the name less its extension: what follows the last
    // folder separator.
    const QString name = CurrentPDB();
    const qsizetype cut = qMax(name.lastIndexOf(QLatin1Char('\\')), name.lastIndexOf(QLatin1Char('/')));
    setWindowTitle(name.mid(cut + 1) + (modDB::CurrentFileWritable() ? QString() : QStringLiteral(" (read-only)")));
    EnableFileCommands();
    PrepareSchemaGrid();
    LoadSchema();
    // The user's column widths stay while the fields are the same; new fields get widths that
    // fit what the first rows show.
    QStringList schema;
    for (int r = 0; r < grdCampos->Rows(); ++r)
        schema << grdCampos->TextMatrix(r, 0) + kTab + grdCampos->TextMatrix(r, 1);
    const bool sameSchema = schema == shownSchema_ && grdPDB->Cols() == schema.size();
    PrepareRecordsGrid();
    if (sameSchema)
        for (int c = 0; c < widths.size(); ++c)
            grdPDB->SetColWidth(c, widths[c]);
    LoadRecords();
    if (!sameSchema)
        FitRecordColumns();
    shownSchema_ = schema;
    fraArchivoCambiado->Watch(fileShown_);
    if (xHow == OpenedBy::User)
        AddToRecents();
}

// Makes the record with that identifier current again, in the same column, where it still is,
// with the grid scrolled as it was as far as that keeps the record in sight.
void frmMantenimiento::RestorePlace(qint32 xRecordID, int xCol, int xTopRow) {
    for (int r = 1; r < grdPDB->Rows(); ++r) {
        if (grdPDB->RowData(r) != xRecordID)
            continue;
        grdPDB->SetRow(r);
        grdPDB->SetCol(xCol);
        grdPDB->SetTopRow(qMin(xTopRow, r));
        grdPDB->scrollTo(grdPDB->currentIndex());
        grdPDB_SelChange();
        return;
    }
}

void frmMantenimiento::PlaceCurrentRow(int xRow, int xCol) {
    if (grdPDB->Rows() <= 1)
        return;
    grdPDB->SetRow(qBound(1, xRow, grdPDB->Rows() - 1));
    grdPDB->SetCol(xCol);
    ShowCurrentRow();
    grdPDB_SelChange();
}

void frmMantenimiento::ShowCurrentRow() {
    grdPDB->ScrollToCurrent();
}

void frmMantenimiento::RereadTable() {
    // Another program may have replaced the file with another table: the headings, alignments
    // and schema grid are rebuilt when the schema is not the one shown.
    bool sameSchema = grdCampos->Rows() == modDB::FieldCount();
    for (int i = 0; sameSchema && i < grdCampos->Rows(); ++i)
        sameSchema = grdCampos->TextMatrix(i, 0) == modDB::FieldName(i) &&
                     grdCampos->TextMatrix(i, 1) == modDB::FieldTypeName(i);
    if (!sameSchema) {
        PrepareSchemaGrid();
        LoadSchema();
        PrepareRecordsGrid();
    }
    LoadRecords();
    if (!sameSchema)
        FitRecordColumns(); // as an open does for fields not shown before
    fraArchivoCambiado->MarkRead();
}

void frmMantenimiento::PrepareSchemaGrid() {
    grdCampos->SetRows(0);
    grdCampos->SetCols(2);
    grdCampos->SetColWidth(0, kFieldNameWidth);
    // Wide enough for the longest type name.
    grdCampos->SetColWidth(1, qMax(kFieldTypeWidth, TextWidthTwips(*grdCampos, QStringLiteral("Boolean"))));
}

// Each column as wide as its heading and the widest text of the rows shown first. Text fields
// stop at a third of the grid's width; dates and numbers are short and always shown whole (the
// grid may still be small when a file opens, before its window takes its final size).
void frmMantenimiento::FitRecordColumns() {
    const int shown = qMin(grdPDB->Rows(), kRowsMeasured);
    const int most = qRound(platform::twips::FromPixelsX(grdPDB->width() / 3));
    for (int c = 0; c < grdPDB->Cols(); ++c) {
        int width = 0;
        for (int r = 0; r < shown; ++r)
            width = qMax(width, TextWidthTwips(*grdPDB, grdPDB->TextMatrix(r, c)));
        const bool text = modDB::FieldAlignment(c) == 1;
        grdPDB->SetColWidth(c, text ? qMin(width, most) : width);
    }
}

void frmMantenimiento::LoadSchema() {
    const QString names = modDB::FieldNamesLine(kTab);
    if (textforms::TrimSpaces(names).isEmpty())
        return;
    for (const QString& name : names.split(QLatin1Char('\t')))
        grdCampos->AddItem(name + kTab + modDB::FieldTypeName(grdCampos->Rows()));
}

void frmMantenimiento::PrepareRecordsGrid() {
    grdPDB->SetRows(0);
    const qint32 fields = modDB::FieldCount();
    grdPDB->SetCols(fields);
    grdPDB->AddItem(modDB::FieldNamesLine(kTab));
    for (qint32 i = 0; i < fields; ++i) {
        switch (modDB::FieldAlignment(i)) {
        case 0:
            grdPDB->SetColAlignment(i, platform::flexAlignRightCenter);
            break;
        case 1:
            grdPDB->SetColAlignment(i, platform::flexAlignLeftCenter);
            break;
        case 2:
            grdPDB->SetColAlignment(i, platform::flexAlignCenterCenter);
            break;
        default:
            break;
        }
        grdPDB->SetColWidth(i, kRecordColumnWidth);
    }
}

void frmMantenimiento::LoadRecords() {
    grdPDB->SetRows(1);
    grdPDB->ReserveRows(1 + qMax(0, modDB::RecordCount()));
    qint16 first = 1;
    QStringView line;
    for (qint32 id = modDB::ReadRecordLineView(first, line, kTab); id != -1;
         id = modDB::ReadRecordLineView(first, line, kTab)) {
        grdPDB->AddItem(line);
        grdPDB->SetRowData(grdPDB->Rows() - 1, id);
    }
    if (grdPDB->Rows() > 1)
        grdPDB->SetFixedRows(1);
    const qint32 count = modDB::RecordCount();
    if (count <= 0) {
        sbarEstado->SetPanelText(QStringLiteral("Registro"), QString());
        sbarEstado->SetPanelText(QStringLiteral("Total"), QStringLiteral("0 Records"));
    } else {
        sbarEstado->SetPanelText(QStringLiteral("Registro"), QStringLiteral("Num: 1"));
        sbarEstado->SetPanelText(QStringLiteral("Total"), QString::number(count) + QStringLiteral(" Records"));
        grdPDB->SetRowSel(1);
        grdPDB->SetCol(0);
    }
    grdPDB->SetLeftCol(0);
    ShowCurrentRow();
    ShowViewOrder(-1, false); // the file's order
}

void frmMantenimiento::grdPDB_SelChange() {
    if (grdPDB->Rows() == 0)
        return;
    sbarEstado->SetPanelText(QStringLiteral("Registro"), QStringLiteral("Num: ") + QString::number(grdPDB->Row()));
}
