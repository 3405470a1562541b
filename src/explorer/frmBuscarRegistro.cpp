// The find dialog: its controls, the sort of the grid by the searched column, and the scan
// that compares each cell with the search text without allocating.
#include "explorer/frmBuscarRegistro.h"

#include "explorer/FindTest.h"

#include "pdb/DbSession.h"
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
#include "platform/widgets/ToolbarControl.h"
#include "platform/widgets/Twips.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include <algorithm>

using platform::twips::ToPixels;

namespace {
// The height the "Contains" choice adds below the two check boxes, in twips.
constexpr int kContainsRow = 330;
} // namespace

frmBuscarRegistro::frmBuscarRegistro(QWidget* xParent) : QDialog(xParent) {
    setObjectName(QStringLiteral("frmBuscarRegistro"));
    setWindowTitle(QStringLiteral("Find"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::CustomizeWindowHint);
    setFixedSize(ToPixels(5055, 2250 + kContainsRow));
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
    Frame1->setGeometry(ToPixels(60, 480, 3720, 1710 + kContainsRow));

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
    Chk_Contiene = new QCheckBox(QStringLiteral("&Contains (any case and accent)"), Frame1);
    Chk_Contiene->setObjectName(QStringLiteral("Chk_Contiene"));
    Chk_Contiene->setGeometry(ToPixels(840, 1620, 2760, 285));
    // Contains has its own rule for case and needs no sort: the other two choices rest.
    connect(Chk_Contiene, &QCheckBox::toggled, this, [this](bool xOn) {
        Chk_Completa->setEnabled(!xOn);
        Chk_MayMin->setEnabled(!xOn);
    });

    Anm_Buscar = new platform::AviClip(this);
    Anm_Buscar->setObjectName(QStringLiteral("Anm_Buscar"));
    Anm_Buscar->setGeometry(ToPixels(3840, 1290 + kContainsRow, 1200, 900));
    Anm_Buscar->hide();
    WidenForChoices();

    // The window sees Enter and Escape before its controls do.
    auto* keys = new platform::DialogKeys(
        this, [this](bool xEnter) { ButtonClick(xEnter ? QStringLiteral("Buscar") : QStringLiteral("Volver")); });
    keys->Install();
}

void frmBuscarRegistro::WidenForChoices() {
    // A choice whose words are wider than its box (the longest one, or a larger font) widens the
    // frame and the window, and moves the clip beside them, rather than being cut.
    const std::initializer_list<QCheckBox*> choices{Chk_Completa, Chk_MayMin, Chk_Contiene};
    int wider = 0;
    for (QCheckBox* choice : choices)
        wider = std::max(wider, choice->sizeHint().width() - choice->width());
    if (wider <= 0)
        return;
    for (QCheckBox* choice : choices)
        choice->resize(choice->width() + wider, choice->height());
    Frame1->resize(Frame1->width() + wider, Frame1->height());
    tlbOpciones->resize(tlbOpciones->width() + wider, tlbOpciones->height());
    Anm_Buscar->move(Anm_Buscar->x() + wider, Anm_Buscar->y());
    setFixedSize(width() + wider, height());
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
        const explorer::FindClass fieldClass = ColumnClass(col, sortKind);
        // A search for what a value contains looks through the rows in the order shown.
        const bool contains = Chk_Contiene->isChecked();
        if (!contains)
            grid_->Sort(sortKind);
        sorted_ = sorted_ || !contains;
        last_ = std::make_shared<explorer::FindTest>(Txt_Valor->text(), fieldClass, Chk_Completa->isChecked(),
                                                     Chk_MayMin->isChecked(), contains);
        lastCol_ = col;
        found = Scan(col, *last_);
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

explorer::FindClass frmBuscarRegistro::ColumnClass(int xCol, int& xSortKind) const {
    xSortKind = platform::flexSortGenericAscending;
    modDB::DbSession session(pdb_);
    if (!session.IsOpen())
        return explorer::FindClass::Number;
    QString type;
    try {
        type = modDB::FieldTypeName(xCol);
    } catch (const platform::RuntimeError&) {
        // A column the table does not have: compared as a number, like an unknown type.
    }
    session.Release(); // nothing was changed through this handle
    if (type == u"String" || type == u"Boolean") {
        xSortKind = platform::flexSortStringAscending;
        return explorer::FindClass::Text;
    }
    xSortKind = platform::flexSortNumericAscending;
    return type == u"Date" ? explorer::FindClass::Date : explorer::FindClass::Number;
}

qint32 frmBuscarRegistro::Scan(int xCol, const explorer::FindTest& xTest) const {
    if (!xTest.CanMatch())
        return 0;
    const int rows = grid_->Rows();
    for (qint32 r = 1; r < rows; ++r)
        if (xTest.Matches(grid_->TextMatrix(r, xCol))) // shares the grid's text, no copy
            return r;
    return 0;
}
