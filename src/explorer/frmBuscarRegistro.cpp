// The find dialog: its controls, the sort of the grid by the searched column, and the scan
// that compares each cell with the search text without allocating.
#include "explorer/frmBuscarRegistro.h"

#include "explorer/LeadingNumber.h"

#include "pdb/DbSession.h"
#include "pdb/TextForms.h"
#include "pdb/modDB.h"
#include "platform/AppContext.h"
#include "platform/MessageBox.h"
#include "platform/RuntimeError.h"
#include "platform/os/DataFolders.h"
#include "platform/os/ProcessInfo.h"
#include "platform/widgets/AccessibleNames.h"
#include "platform/widgets/AviClip.h"
#include "platform/widgets/DialogKeys.h"
#include "platform/widgets/GridControl.h"
#include "platform/widgets/GridSort.h"
#include "platform/widgets/ToolbarControl.h"
#include "platform/widgets/Twips.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QTimer>

using platform::twips::ToPixels;

namespace {

// Compares upper(a) with upper(b) by character code.
int CompareUpper(QStringView xA, QStringView xB) {
    const qsizetype n = qMin(xA.size(), xB.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t a = xA[i].toUpper().unicode();
        const char16_t b = xB[i].toUpper().unicode();
        if (a != b)
            return a < b ? -1 : 1;
    }
    return xA.size() == xB.size() ? 0 : (xA.size() < xB.size() ? -1 : 1);
}

} // namespace

frmBuscarRegistro::frmBuscarRegistro(QWidget* xParent) : QDialog(xParent) {
    setObjectName(QStringLiteral("frmBuscarRegistro"));
    setWindowTitle(QStringLiteral("Find"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::CustomizeWindowHint);
    setFixedSize(ToPixels(5055, 2250));
    clipFolder_ = platform::os::FolderHolding(QStringLiteral("Search.avi"), platform::os::ProgramFolder());
    BuildControls();
}

void frmBuscarRegistro::BuildControls() {
    tlbOpciones = new platform::ToolbarControl(this);
    tlbOpciones->setObjectName(QStringLiteral("tlbOpciones"));
    tlbOpciones->setGeometry(ToPixels(0, 0, 5055, 420));
    tlbOpciones->AddButton(QStringLiteral("Buscar"), QStringLiteral("Find record"), QStringLiteral("Buscar"));
    tlbOpciones->AddButton(QStringLiteral("Volver"), QStringLiteral("Close"), QStringLiteral("Volver"));
    connect(tlbOpciones, &platform::ToolbarControl::ButtonClick, this, &frmBuscarRegistro::ButtonClick);

    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setFrameShape(QFrame::StyledPanel);
    Frame1->setGeometry(ToPixels(60, 480, 3720, 1710));

    Lbl_Valor = new QLabel(QStringLiteral("&Text:"), Frame1);
    Lbl_Valor->setObjectName(QStringLiteral("Lbl_Valor"));
    Lbl_Valor->setGeometry(ToPixels(120, 180, 720, 285));
    Txt_Valor = new QLineEdit(Frame1);
    Txt_Valor->setObjectName(QStringLiteral("Txt_Valor"));
    Txt_Valor->setGeometry(ToPixels(840, 150, 2760, 315));
    Lbl_Valor->setBuddy(Txt_Valor);

    Lbl_Columna = new QLabel(QStringLiteral("Field:"), Frame1);
    Lbl_Columna->setObjectName(QStringLiteral("Lbl_Columna"));
    Lbl_Columna->setGeometry(ToPixels(120, 570, 720, 285));
    Cmb_Columnas = new QComboBox(Frame1);
    Cmb_Columnas->setObjectName(QStringLiteral("Cmb_Columnas"));
    Cmb_Columnas->setEditable(false);
    Cmb_Columnas->setGeometry(ToPixels(840, 540, 2760, 330));
    platform::TieLabel(Lbl_Columna, Cmb_Columnas); // else it is told by the field it shows

    Chk_Completa = new QCheckBox(QStringLiteral("Search for &exact phrase"), Frame1);
    Chk_Completa->setObjectName(QStringLiteral("Chk_Completa"));
    Chk_Completa->setGeometry(ToPixels(840, 960, 2760, 285));
    Chk_MayMin = new QCheckBox(QStringLiteral("Case &sensitive"), Frame1);
    Chk_MayMin->setObjectName(QStringLiteral("Chk_MayMin"));
    Chk_MayMin->setGeometry(ToPixels(840, 1290, 2760, 285));

    tlbOpciones->TabAfter(Chk_MayMin);

    Anm_Buscar = new platform::AviClip(this);
    Anm_Buscar->setObjectName(QStringLiteral("Anm_Buscar"));
    Anm_Buscar->setGeometry(ToPixels(3840, 1290, 1200, 900));
    Anm_Buscar->hide();

    // The window sees Enter and Escape before its controls do.
    auto* keys = new platform::DialogKeys(
        this, [this](bool xEnter) { ButtonClick(xEnter ? QStringLiteral("Buscar") : QStringLiteral("Volver")); });
    keys->Install();
}

void frmBuscarRegistro::Parametros(platform::GridControl* xgrdItems, const QString& xPDB) {
    grid_ = xgrdItems;
    pdb_ = xPDB;
}

void frmBuscarRegistro::showEvent(QShowEvent* xEvent) {
    QDialog::showEvent(xEvent);
    if (!loaded_) {
        loaded_ = true;
        LoadColumns();
    }
}

void frmBuscarRegistro::LoadColumns() {
    if (grid_) {
        for (int c = 0; c < grid_->Cols(); ++c)
            Cmb_Columnas->addItem(grid_->TextMatrix(0, c));
    }
    if (Cmb_Columnas->count() > 0)
        Cmb_Columnas->setCurrentIndex(0);
    indice_ = 0;
    Txt_Valor->setFocus();
}

void frmBuscarRegistro::ButtonClick(const QString& xKey) {
    if (xKey == u"Buscar") {
        if (FindRecord())
            close();
    } else if (xKey == u"Volver") {
        close();
    }
}

bool frmBuscarRegistro::FindRecord() {
    // The clip is decoration: a missing or unreadable one leaves the label empty.
    Anm_Buscar->show();
    if (Anm_Buscar->Open(QDir(clipFolder_).filePath(QStringLiteral("Search.avi"))))
        Anm_Buscar->Play();
    Anm_Buscar->repaint();

    const int col = Cmb_Columnas->currentIndex();
    qint32 found = 0;
    if (grid_ && col >= 0) {
        grid_->SetCol(col);
        int sortKind = platform::flexSortGenericAscending;
        const FieldClass fieldClass = ColumnClass(col, sortKind);
        grid_->Sort(sortKind);
        found = Scan(col, fieldClass);
    }
    if (found > 0) {
        Anm_Buscar->Close();
        Anm_Buscar->hide();
        indice_ = found;
        return true;
    }
    platform::MsgBox(QStringLiteral("Text not found"), windowTitle(), platform::vbOKOnly, platform::vbExclamation);
    Txt_Valor->selectAll();
    Txt_Valor->setFocus();
    Anm_Buscar->Close();
    Anm_Buscar->hide();
    return false;
}

frmBuscarRegistro::FieldClass frmBuscarRegistro::ColumnClass(int xCol, int& xSortKind) const {
    xSortKind = platform::flexSortGenericAscending;
    modDB::DbSession session(pdb_);
    if (!session.IsOpen())
        return FieldClass::Number;
    QString type;
    try {
        type = modDB::FieldTypeName(xCol);
    } catch (const platform::RuntimeError&) {
        // A column the table does not have: compared as a number, like an unknown type.
    }
    session.Release(); // nothing was changed through this handle
    if (type == u"String" || type == u"Boolean") {
        xSortKind = platform::flexSortStringAscending;
        return FieldClass::Text;
    }
    xSortKind = platform::flexSortNumericAscending;
    return type == u"Date" ? FieldClass::Date : FieldClass::Number;
}

qint32 frmBuscarRegistro::Scan(int xCol, FieldClass xClass) const {
    const bool exact = Chk_Completa->isChecked();
    const bool caseSensitive = Chk_MayMin->isChecked();
    const QString searchText = Txt_Valor->text();
    const QStringView s = textforms::TrimSpaces(QStringView(searchText));
    const QLocale locale;

    // What the search text reads as, computed once. A search text that is not a date can
    // match no date in the modes that compare dates.
    double sNumber = 0;
    bool sIsDate = true;
    if (!exact && xClass == FieldClass::Number)
        sNumber = explorer::LeadingNumber(s);
    if (!exact && xClass == FieldClass::Date) {
        sIsDate = platform::gridsort::ReadDate(s, locale, sNumber);
        if (!sIsDate)
            return 0;
    }

    const int rows = grid_->Rows();
    for (qint32 r = 1; r < rows; ++r) {
        const QString cell = grid_->TextMatrix(r, xCol); // shares the grid's text, no copy
        const QStringView v = textforms::TrimSpaces(QStringView(cell));
        bool match = false;
        if (exact) {
            match = caseSensitive ? v == s : CompareUpper(v, s) == 0;
        } else if (xClass == FieldClass::Text) {
            match = caseSensitive ? v.startsWith(s) : CompareUpper(v, s) >= 0;
        } else if (xClass == FieldClass::Number) {
            const double value = explorer::LeadingNumber(v);
            match = caseSensitive ? value == sNumber : value >= sNumber;
        } else {
            double value = 0;
            if (platform::gridsort::ReadDate(v, locale, value))
                match = caseSensitive ? value == sNumber : value >= sNumber;
        }
        if (match)
            return r;
    }
    return 0;
}
