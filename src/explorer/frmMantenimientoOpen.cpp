// The explorer's open flow: the file chooser, the checks with their three messages, and
// filling the schema grid, the records grid and the status bar from the database.
#include "explorer/frmMantenimiento.h"

#include "pdb/TextForms.h"
#include "pdb/modDB.h"
#include "platform/RuntimeError.h"
#include "platform/widgets/CommonDialog.h"
#include "platform/widgets/GridControl.h"
#include "platform/widgets/StatusBarControl.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QMainWindow>

namespace {

const QString kTab = QStringLiteral("\t");

// Widths of the grids' columns, in twips.
constexpr int kFieldNameWidth = 2000;
constexpr int kFieldTypeWidth = 800;
constexpr int kRecordColumnWidth = 1300;

} // namespace

void frmMantenimiento::OpenPDB(const QString& xPDB) {
    txtArchivoPDB->setText(xPDB);
    imgRecuperarPDB_Click();
}

void frmMantenimiento::Parametros(QMainWindow* xMDI) { ParentMDI = xMDI; }

void frmMantenimiento::imgRecuperarPDB_Click() {
    RunCommand([this] { OpenFlow(); });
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
    OpenFlow();
}

void frmMantenimiento::OpenFlow() {
    const QString name = textforms::TrimSpaces(txtArchivoPDB->text());
    if (name.isEmpty())
        return;
    if (!QFileInfo(name).isFile()) {
        ShowWarning(QStringLiteral("The selected file does not exist"));
        return;
    }
    // The extension is taken to be the last four characters, whatever they are. A name of four
    // characters or fewer would leave nothing to open: it is treated as a file that fails to open.
    const QString shortName = name.left(name.size() - 4);
    const bool opened = !shortName.isEmpty() && modDB::OpenDatabase(shortName) != modDB::False;
    try {
        if (!opened)
            ShowWarning(QStringLiteral("The selected file is not a PDB"));
        else if (modDB::FieldCount() == 0)
            ShowWarning(QStringLiteral("The selected PDB has not fields."));
        else
            ShowOpenedFile(shortName);
    } catch (const platform::RuntimeError&) {
        try {
            modDB::CloseDatabase(); // the file is closed after every attempt, also a failed one
        } catch (const platform::RuntimeError&) {
        }
        throw;
    }
    modDB::CloseDatabase();
}

void frmMantenimiento::ShowOpenedFile(const QString& xName) {
    CurrentPDB = xName;
    // The caption is the file's base name: what follows the last folder separator.
    const qsizetype cut = qMax(xName.lastIndexOf(QLatin1Char('\\')), xName.lastIndexOf(QLatin1Char('/')));
    setWindowTitle(xName.mid(cut + 1));
    PrepareSchemaGrid();
    LoadSchema();
    PrepareRecordsGrid();
    LoadRecords();
    if (!FromRecents)
        AddToRecents();
}

void frmMantenimiento::PrepareSchemaGrid() {
    grdCampos->SetRows(0);
    grdCampos->SetCols(2);
    grdCampos->SetColWidth(0, kFieldNameWidth);
    grdCampos->SetColWidth(1, kFieldTypeWidth);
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
        case 0: grdPDB->SetColAlignment(i, platform::flexAlignRightCenter); break;
        case 1: grdPDB->SetColAlignment(i, platform::flexAlignLeftCenter); break;
        case 2: grdPDB->SetColAlignment(i, platform::flexAlignCenterCenter); break;
        default: break;
        }
        grdPDB->SetColWidth(i, kRecordColumnWidth);
    }
}

void frmMantenimiento::LoadRecords() {
    grdPDB->SetRows(1);
    qint16 first = 1;
    QString line;
    for (qint32 id = modDB::ReadRecordLine(first, line, kTab); id != -1;
         id = modDB::ReadRecordLine(first, line, kTab)) {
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
}

void frmMantenimiento::grdPDB_SelChange() {
    if (grdPDB->Rows() == 0)
        return;
    sbarEstado->SetPanelText(QStringLiteral("Registro"), QStringLiteral("Num: ") + QString::number(grdPDB->Row()));
}
