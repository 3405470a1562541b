// The sort fields dialog: two lists of field names, the buttons that move names between and
// within them, and the sort of the file by the chosen list.
#include "explorer/frmOrdenar.h"

#include "pdb/DbSession.h"
#include "pdb/modDB.h"
#include "platform/AppContext.h"
#include "platform/MessageBox.h"
#include "platform/RuntimeError.h"
#include "platform/widgets/AccessibleNames.h"
#include "platform/widgets/FocusRing.h"
#include "platform/widgets/FrameEdges.h"
#include "platform/widgets/ToolbarControl.h"
#include "platform/widgets/Twips.h"
#include "platform/widgets/WindowKeys.h"

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QShortcut>
#include <QStyle>
#include <QToolButton>

using platform::twips::ToPixels;

namespace {

// The row of the list's selected entry, or -1 when none is selected.
int SelectedRow(const QListWidget* xList) {
    const QList<QListWidgetItem*> selected = xList->selectedItems();
    return selected.isEmpty() ? -1 : xList->row(selected.first());
}

// Clears the current row as well as the selection, because taking an item out makes the view move
// on to a neighbour. Without this, a second press of the button would move a name the user never
// picked. NoUpdate keeps the change of current row from touching the selection again.
void Unselect(QListWidget* xList) {
    xList->clearSelection();
    xList->setCurrentRow(-1, QItemSelectionModel::NoUpdate);
}

// The entry becomes both current and the only one selected, so repeated presses of a move button
// keep carrying the same name.
void Select(QListWidget* xList, int xRow) {
    xList->setCurrentRow(xRow, QItemSelectionModel::ClearAndSelect);
}

} // namespace

// Only the controls are built here. The lists stay empty until the first show, since the file name
// arrives later through Parametros.
frmOrdenar::frmOrdenar(QWidget* xParent) : QDialog(xParent) {
    setObjectName(QStringLiteral("frmOrdenar"));
    setWindowTitle(QStringLiteral("Sort Fields"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::CustomizeWindowHint);
    // Sizes are in twips, 1440 to the inch: at 96 dpi, 15 make a pixel and the dialog measures 399
    // by 229.
    setFixedSize(ToPixels(5985, 3435));
    BuildControls();
}

void frmOrdenar::BuildControls() {
    tlbOpciones = new platform::ToolbarControl(this);
    tlbOpciones->setObjectName(QStringLiteral("tlbOpciones"));
    tlbOpciones->setGeometry(ToPixels(0, 0, 5985, 420));
    // The strings "Ordenar" and "Volver" must match the ones ButtonClick compares; it ignores any
    // other key.
    tlbOpciones->AddButton(QStringLiteral("Ordenar"), QStringLiteral("Sort Table"), QStringLiteral("Ordenar"));
    tlbOpciones->AddButton(QStringLiteral("Volver"), QStringLiteral("Close"), QStringLiteral("Volver"));
    connect(tlbOpciones, &platform::ToolbarControl::ButtonClick, this, &frmOrdenar::ButtonClick);

    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setFrameShape(QFrame::StyledPanel);
    Frame1->setGeometry(ToPixels(60, 480, 5865, 2895));

    // Each list under a label that names its key.
    const auto makeList = [this](const char16_t* xName, const QString& xCaption, int xLeft) {
        auto* label = new QLabel(xCaption, Frame1);
        label->setGeometry(ToPixels(xLeft, 60, 2280, 255));
        auto* list = new QListWidget(Frame1);
        list->setObjectName(QString::fromUtf16(xName));
        list->setGeometry(ToPixels(xLeft, 330, 2280, 2430));
        platform::TieLabel(label, list);
        platform::ShowFocusOnView(list);
        platform::KeepFrameEdges(list);
        return list;
    };
    lstDisponibles = makeList(u"lstDisponibles", QStringLiteral("&Fields:"), 120);
    lstOrdenados = makeList(u"lstOrdenados", QStringLiteral("&Sort by:"), 3000);

    const auto makeButton = [this](const char16_t* xName, QStyle::StandardPixmap xIcon, int xLeft, int xTop,
                                   const QString& xTip) {
        auto* button = new QToolButton(Frame1);
        button->setObjectName(QString::fromUtf16(xName));
        button->setIcon(style()->standardIcon(xIcon));
        button->setToolTip(xTip);
        button->setAccessibleName(xTip); // a picture alone says nothing to a screen reader
        button->setGeometry(ToPixels(xLeft, xTop, 420, 420));
        return button;
    };
    // The columns fit between the lists: the left list ends at 120 + 2280 = 2400, these buttons
    // span 2490 to 2910, and the right list starts at 3000.
    cmdAgregar = makeButton(u"cmdAgregar", QStyle::SP_ArrowRight, 2490, 840, QStringLiteral("Add to the sort"));
    cmdEliminar = makeButton(u"cmdEliminar", QStyle::SP_ArrowLeft, 2490, 1500, QStringLiteral("Remove from the sort"));
    cmdSubir = makeButton(u"cmdSubir", QStyle::SP_ArrowUp, 5370, 840, QStringLiteral("Move up"));
    cmdBajar = makeButton(u"cmdBajar", QStyle::SP_ArrowDown, 5370, 1500, QStringLiteral("Move down"));
    // Tab goes as the eye reads: the fields, the buttons between the lists, the sort list, its buttons.
    setTabOrder(lstDisponibles, cmdAgregar);
    setTabOrder(cmdAgregar, cmdEliminar);
    setTabOrder(cmdEliminar, lstOrdenados);
    setTabOrder(lstOrdenados, cmdSubir);
    setTabOrder(cmdSubir, cmdBajar);

    connect(cmdAgregar, &QToolButton::clicked, this, &frmOrdenar::AddField);
    // The slot takes no item: it works on the selected row, which the double click has just set.
    connect(lstDisponibles, &QListWidget::itemDoubleClicked, this, &frmOrdenar::AddField);
    connect(cmdEliminar, &QToolButton::clicked, this, &frmOrdenar::RemoveField);
    connect(lstOrdenados, &QListWidget::itemDoubleClicked, this, &frmOrdenar::RemoveField);
    connect(cmdSubir, &QToolButton::clicked, this, &frmOrdenar::MoveUp);
    connect(cmdBajar, &QToolButton::clicked, this, &frmOrdenar::MoveDown);

    auto* keys = new platform::WindowKeys(
        this, [this] { ButtonClick(QStringLiteral("Ordenar")); }, [this] { ButtonClick(QStringLiteral("Volver")); });
    keys->Install();
    // The shortcut goes through ButtonClick like the toolbar, so the empty-list check and the
    // closing apply to it too.
    auto* sortKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), this);
    connect(sortKey, &QShortcut::activated, this, [this] { ButtonClick(QStringLiteral("Ordenar")); });
}

// Call this before the first show, when the field lists are read. A later call changes the file
// that gets sorted but not the names listed.
void frmOrdenar::Parametros(const QString& xPDB) {
    pdb_ = xPDB;
}

void frmOrdenar::showEvent(QShowEvent* xEvent) {
    QDialog::showEvent(xEvent);
    // A show event can come more than once for the same dialog; the flag stops the names from
    // being added twice and the user's choices from being mixed with a fresh list. It is set
    // before loading, so a failed load is not retried.
    if (!loaded_) {
        loaded_ = true;
        LoadFieldLists();
    }
}

void frmOrdenar::LoadFieldLists() {
    // The modDB calls take no session argument, so one must be open before them. If the file does
    // not open, the lists stay empty without a message.
    modDB::DbSession session(pdb_);
    if (!session.IsOpen())
        return;
    try {
        const QString names = modDB::FieldNamesLine(QStringLiteral("\t"));
        // Splitting an empty string would still give one empty entry, hence the check.
        if (!names.trimmed().isEmpty())
            lstDisponibles->addItems(names.split(QLatin1Char('\t')));
    } catch (const platform::RuntimeError& e) {
        // Nothing was changed, so nothing is lost; the lists show what was read.
        platform::MsgBox(e.description, windowTitle(), platform::vbOKOnly, platform::vbExclamation);
    }
}

void frmOrdenar::AddField() {
    const int row = SelectedRow(lstDisponibles);
    if (row < 0)
        return;
    // Names are appended, so the order of adding is the initial precedence. The text is copied
    // before the item is deleted.
    lstOrdenados->addItem(lstDisponibles->item(row)->text());
    // takeItem hands the item over to the caller, which must delete it.
    delete lstDisponibles->takeItem(row);
    Unselect(lstDisponibles);
}

void frmOrdenar::RemoveField() {
    const int row = SelectedRow(lstOrdenados);
    if (row < 0)
        return;
    // The name goes to the end, not back to its old place: with A, B, C, adding A and removing it
    // leaves B, C, A.
    lstDisponibles->addItem(lstOrdenados->item(row)->text());
    delete lstOrdenados->takeItem(row);
    Unselect(lstOrdenados);
}

void frmOrdenar::MoveUp() {
    const int row = SelectedRow(lstOrdenados);
    // Covers both no selection (-1) and the top row (0).
    if (row < 1)
        return;
    // Taking a row does not shift those above it: in A, B, C with row 2, C is taken and inserted
    // at 1, giving A, C, B.
    lstOrdenados->insertItem(row - 1, lstOrdenados->takeItem(row));
    Select(lstOrdenados, row - 1);
}

void frmOrdenar::MoveDown() {
    const int row = SelectedRow(lstOrdenados);
    if (row < 0 || row >= lstOrdenados->count() - 1)
        return;
    // Once the item is out, the rows below move up by one, so row + 1 lands just past the old
    // neighbour: in A, B, C with row 0, B, C remain and A goes in at 1, giving B, A, C.
    lstOrdenados->insertItem(row + 1, lstOrdenados->takeItem(row));
    Select(lstOrdenados, row + 1);
}

QString frmOrdenar::SortFieldList() const {
    QStringList names;
    for (int i = 0; i < lstOrdenados->count(); ++i)
        names.append(lstOrdenados->item(i)->text());
    return names.join(QStringLiteral(", "));
}

void frmOrdenar::ButtonClick(const QString& xKey) {
    if (xKey == u"Ordenar") {
        // With no sort field chosen the dialog stays open.
        if (lstOrdenados->count() == 0)
            return;
        SortTable();
        // Closes whatever SortTable did, also after a "No" or an error; the caller learns the
        // outcome from IsSorted.
        close();
    } else if (xKey == u"Volver") {
        close();
    }
}

void frmOrdenar::SortTable() {
    if (platform::MsgBox(QStringLiteral("Do you want to Sort this PDB?"), windowTitle(), platform::vbYesNo,
                         platform::vbQuestion) != platform::vbYes)
        return;
    modDB::DbSession session(pdb_);
    if (!session.IsOpen())
        return;
    // The sort reaches the file only when the database is committed; a failure there (or a
    // refusal of the first change) means the file keeps its order, so IsSorted stays false.
    try {
        // The result is held in a local until Commit has returned, so an exception from Commit
        // cannot leave isSorted_ newly set.
        const bool sorted = modDB::SortDatabase(SortFieldList()) != modDB::False;
        session.Commit();
        isSorted_ = sorted;
    } catch (const platform::RuntimeError& e) {
        // Comes before the message box, which waits for the user.
        session.Release(); // nothing of a failed sort reaches the file
        isSorted_ = false;
        platform::MsgBox(e.description, windowTitle(), platform::vbOKOnly, platform::vbExclamation);
    }
}
