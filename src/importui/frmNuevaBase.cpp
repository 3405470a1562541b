// frmNuevaBase: the new-database window's construction, its list of fields and the making of
// the empty table.
#include "importui/frmNuevaBase.h"

#include "import/NewDatabase.h"
#include "importui/ExplorerFiles.h"
#include "importui/FieldTypeChoice.h"
#include "pdb/TextForms.h"
#include "pdb/format/PdbTable.h"
#include "pdb/modDB.h"
#include "platform/AppContext.h"
#include "platform/CommonDialog.h"
#include "platform/MessageBox.h"
#include "platform/RuntimeError.h"
#include "platform/widgets/FocusRing.h"
#include "platform/widgets/FrameEdges.h"
#include "platform/widgets/MdiWindows.h"
#include "platform/widgets/ToolbarControl.h"
#include "platform/widgets/Twips.h"
#include "platform/widgets/WindowKeys.h"

#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <utility>

namespace {

// Collects field names and types in a grid and makes an empty database from them. Each grid row is
// one field, with its name as the item in column 0 and its type in a drop-down in column 1. The
// buttons change the rows, Fields reads them back from top to bottom, and CreateFile checks them,
// writes the table under the target's lock and hands the name to openDatabase. The tab order is
// rebuilt when a row is added or removed, because each row brings its own drop-down.
const QString kAceptar = QStringLiteral("Aceptar");
const QString kVolver = QStringLiteral("Volver");

using platform::twips::ToPixels;

} // namespace

frmNuevaBase::frmNuevaBase(std::function<void(const QString&)> xOpen, QWidget* xParent)
    : QMdiSubWindow(xParent), openDatabase(std::move(xOpen)), dlgArchivo(std::make_unique<platform::CommonDialog>()) {
    platform::SetUpToolWindow(this, QStringLiteral("New PDB"), QStringLiteral("Agregar"));
    BuildControls();
}

frmNuevaBase::~frmNuevaBase() = default;

void frmNuevaBase::BuildControls() {
    auto* client = new QWidget(this);
    client->setFixedSize(ToPixels(5700, 3960));

    tlbOpciones = platform::AcceptCloseToolbar(client, 5700, QStringLiteral("Create"));
    connect(tlbOpciones, &platform::ToolbarControl::ButtonClick, this, &frmNuevaBase::tlbOpciones_ButtonClick);

    auto* frame = new QGroupBox(QStringLiteral("File"), client);
    frame->setGeometry(ToPixels(60, 420, 5580, 705));
    auto* label = new QLabel(QStringLiteral("&Target:"), frame);
    label->setGeometry(ToPixels(120, 315, 780, 315));
    txtArchivoDestino = new QLineEdit(frame);
    txtArchivoDestino->setObjectName(QStringLiteral("txtArchivoDestino"));
    txtArchivoDestino->setGeometry(ToPixels(930, 315, 4140, 315));
    label->setBuddy(txtArchivoDestino);
    cmdSeleccionarDestino = new QPushButton(QStringLiteral("..."), frame);
    cmdSeleccionarDestino->setObjectName(QStringLiteral("cmdSeleccionarDestino"));
    cmdSeleccionarDestino->setAccessibleName(QStringLiteral("Choose the target file")); // "..." says nothing
    cmdSeleccionarDestino->setGeometry(ToPixels(5130, 315, 345, 315));
    connect(cmdSeleccionarDestino, &QPushButton::clicked, this, &frmNuevaBase::cmdSeleccionarDestino_Click);
    // As in the export and import windows, "Aceptar" waits for a name.
    tlbOpciones->SetButtonEnabled(kAceptar, false);
    // textChanged comes only with a change, which is why the button is disabled by hand above
    // while the box is still empty. A name of spaces alone keeps it disabled.
    connect(txtArchivoDestino, &QLineEdit::textChanged, this, [this](const QString& xText) {
        tlbOpciones->SetButtonEnabled(kAceptar, !textforms::TrimSpaces(xText).isEmpty());
    });

    grdCampos = new QTableWidget(0, 2, client);
    grdCampos->setObjectName(QStringLiteral("grdCampos"));
    grdCampos->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Type")});
    grdCampos->setGeometry(ToPixels(60, 1200, 4260, 2700));
    grdCampos->horizontalHeader()->setStretchLastSection(true);
    grdCampos->setColumnWidth(0, ToPixels(2400, 0).width());
    grdCampos->setTabKeyNavigation(false); // Tab goes on to the type lists and the buttons
    grdCampos->setAccessibleName(QStringLiteral("Fields"));
    platform::ShowFocusOnView(grdCampos);
    platform::KeepFrameEdges(grdCampos);

    const QStringList captions{QStringLiteral("&Add"), QStringLiteral("&Remove"), QStringLiteral("&Up"),
                               QStringLiteral("&Down")};
    const QStringList names{QStringLiteral("cmdAgregar"), QStringLiteral("cmdQuitar"), QStringLiteral("cmdSubir"),
                            QStringLiteral("cmdBajar")};
    // A button's place in the two lists chooses its work: 0 adds, 1 removes, 2 moves up by -1 and
    // 3 moves down by 1. The tops are 1200, 1620, 2040 and 2460. A change of order must be made in
    // captions, names and the tests below together.
    for (int i = 0; i < captions.size(); ++i) {
        auto* button = new QPushButton(captions[i], client);
        button->setObjectName(names[i]);
        buttons_.append(button);
        button->setGeometry(ToPixels(4440, 1200 + i * 420, 1200, 345));
        if (i == 0)
            connect(button, &QPushButton::clicked, this, &frmNuevaBase::AddField);
        else if (i == 1)
            connect(button, &QPushButton::clicked, this, &frmNuevaBase::RemoveField);
        else
            connect(button, &QPushButton::clicked, this, [this, i] { MoveField(i == 2 ? -1 : 1); });
    }
    setWidget(client);
    setFixedSize(sizeHint());
    // Kept in a member because AddField hands it the type lists made later.
    keys_ = new platform::WindowKeys(
        this, [this] { tlbOpciones_ButtonClick(kAceptar); }, [this] { tlbOpciones_ButtonClick(kVolver); });
    keys_->Install();
}

// Tab goes as the eye reads: the name box and its button, the grid, each field's type list
// from the top, then the buttons beside the grid.
void frmNuevaBase::ChainTabOrder() {
    // Starts at the grid, so the order of the controls before it stays as built. With two fields
    // the chain is the grid, the two type lists, then Add, Remove, Up and Down. The spoken numbers
    // are set anew as well, so they match the rows after a removal.
    QWidget* previous = grdCampos;
    for (int r = 0; r < grdCampos->rowCount(); ++r)
        if (QWidget* type = grdCampos->cellWidget(r, 1)) {
            // A drop-down list is told by its value, and on some systems by its description only.
            type->setAccessibleName(QStringLiteral("Type of field %1").arg(r + 1));
            type->setAccessibleDescription(type->accessibleName());
            setTabOrder(previous, type);
            previous = type;
        }
    for (QPushButton* button : std::as_const(buttons_)) {
        setTabOrder(previous, button);
        previous = button;
    }
}

// The size set in BuildControls is worked out before the window has its final frame, so it is
// taken again after a change of parent or style. The base class handles the event first.
bool frmNuevaBase::event(QEvent* xEvent) {
    const bool handled = QMdiSubWindow::event(xEvent);
    if (xEvent->type() == QEvent::ParentChange || xEvent->type() == QEvent::Polish)
        setFixedSize(sizeHint());
    return handled;
}

void frmNuevaBase::tlbOpciones_ButtonClick(const QString& xKey) {
    if (xKey == kAceptar) {
        // The window's keys reach this handler without the button, so its state is tested here
        // too.
        if (tlbOpciones->ButtonEnabled(kAceptar))
            CreateFile();
    } else if (xKey == kVolver)
        close();
}

void frmNuevaBase::cmdSeleccionarDestino_Click() {
    dlgArchivo->DialogTitle = QStringLiteral("Name the new database");
    dlgArchivo->Filter = QStringLiteral("*.pdb");
    dlgArchivo->DefaultExt = QStringLiteral("*.pdb");
    dlgArchivo->FileName = txtArchivoDestino->text();
    dlgArchivo->FilterIndex = 1;
    try {
        dlgArchivo->ShowSave();
    } catch (const platform::RuntimeError&) {
        // The name box is left as it was.
        return;
    }
    txtArchivoDestino->setText(dlgArchivo->FileName);
}

// The new row goes to the end. Its default name follows from its place, so the first field in an
// empty grid is "Field1".
void frmNuevaBase::AddField() {
    const int row = grdCampos->rowCount();
    grdCampos->insertRow(row);
    grdCampos->setItem(row, 0, new QTableWidgetItem(QStringLiteral("Field%1").arg(row + 1)));
    QWidget* type = importui::NewFieldTypeChoice();
    grdCampos->setCellWidget(row, 1, type);
    // Install ran before this list existed, so the list is handed to the window's keys here.
    keys_->Watch(type);
    // Makes the new field the current one, so that Remove, Up and Down act on it.
    grdCampos->setCurrentCell(row, 0);
    ChainTabOrder();
}

void frmNuevaBase::RemoveField() {
    // currentRow is -1 when no cell is current, as in an empty grid.
    if (grdCampos->currentRow() < 0)
        return;
    grdCampos->removeRow(grdCampos->currentRow());
    // The rows below have moved up by one, so the tab chain and the spoken field numbers are
    // redone.
    ChainTabOrder();
}

// Swaps the current field's name and type with its neighbour's.
void frmNuevaBase::MoveField(int xBy) {
    const int row = grdCampos->currentRow();
    const int other = row + xBy;
    // A move past either end does nothing: with three rows, row 0 by -1 gives -1, and row 2 by 1
    // gives 3.
    if (row < 0 || other < 0 || other >= grdCampos->rowCount())
        return;
    auto* a = qobject_cast<QComboBox*>(grdCampos->cellWidget(row, 1));
    auto* b = qobject_cast<QComboBox*>(grdCampos->cellWidget(other, 1));
    // The lists stay in their rows and only their choices change places, so the tab order needs no
    // rebuilding. An index means the same type in both, as NewFieldTypeChoice fills them alike.
    const int typeA = a->currentIndex();
    a->setCurrentIndex(b->currentIndex());
    b->setCurrentIndex(typeA);
    // takeItem gives the item up without deleting it. Both items must be out of their cells before
    // they are set again, because setItem deletes an item it replaces.
    QTableWidgetItem* nameA = grdCampos->takeItem(row, 0);
    grdCampos->setItem(row, 0, grdCampos->takeItem(other, 0));
    grdCampos->setItem(other, 0, nameA);
    // The current cell follows the moved field, so repeated clicks carry the same field further.
    grdCampos->setCurrentCell(other, 0);
}

pdb::PdbFields frmNuevaBase::Fields() const {
    pdb::PdbFields fields;
    for (int r = 0; r < grdCampos->rowCount(); ++r) {
        const auto* type = qobject_cast<QComboBox*>(grdCampos->cellWidget(r, 1));
        // A cell can be without an item; the field then gets an empty name, and IsValidSchema
        // judges it.
        const QTableWidgetItem* name = grdCampos->item(r, 0);
        fields.push_back({name ? name->text() : QString(), quint8(type->currentData().toInt())});
    }
    return fields;
}

void frmNuevaBase::Message(const QString& xText) {
    platform::MsgBox(xText, windowTitle(), platform::vbOKOnly, platform::vbExclamation);
}

// Each check shows its own message and ends the attempt. The question about replacing comes after
// them, so it is asked only when the name and the fields have passed.
bool frmNuevaBase::CreateFile() {
    const QString target = textforms::TrimSpaces(txtArchivoDestino->text());
    if (target.isEmpty()) {
        Message(QStringLiteral("Invalid Target file name"));
        return false;
    }
    const pdb::PdbFields fields = Fields();
    QString error;
    if (fields.empty()) {
        Message(QStringLiteral("Add at least one field"));
        return false;
    }
    if (!pdb::IsValidSchema(fields, error)) {
        Message(QStringLiteral("The fields cannot be used: %1").arg(error));
        return false;
    }
    if (importui::ShownInExplorer(this, target)) {
        Message(importui::ShownInExplorerMessage(target));
        return false;
    }
    if (QFileInfo::exists(target) &&
        platform::MsgBox(QStringLiteral("The target file already exist, replace it?"), windowTitle(), platform::vbYesNo,
                         platform::vbQuestion) != platform::vbYes)
        return false;
    // The database's lock is held while the new file takes the name, as every writer holds it.
    modDB::ReplacementLock lock;
    // Write is reached only when the lock was taken. PdbTable::New gets the fields alone and no
    // records are added, so the table is written empty. On either failure the lock goes out of
    // scope with the return.
    if (!lock.Take(target, error) || !textimport::NewDatabase::Write(pdb::PdbTable::New(fields), target, true, error)) {
        Message(error);
        return false;
    }
    // Released before openDatabase runs, so that this window no longer holds the lock on the file
    // being opened.
    lock.Release();
    if (openDatabase)
        openDatabase(target);
    return true;
}
