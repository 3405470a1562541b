// The explorer window's construction: controls placed in twips, menus, key preview and the
// layout that follows the window's size.
#include "explorer/frmMantenimiento.h"

#include "explorer/FileChangeBar.h"
#include "platform/CommonDialog.h"
#include "platform/widgets/AccessibleNames.h"
#include "platform/widgets/GridControl.h"
#include "platform/widgets/Pictures.h"
#include "platform/widgets/PopupKeys.h"
#include "platform/widgets/StatusBarControl.h"
#include "platform/widgets/ToolbarControl.h"
#include "platform/widgets/Twips.h"

#include <QAction>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QResizeEvent>
#include <QToolButton>

using platform::twips::FromPixelsX;
using platform::twips::FromPixelsY;
using platform::twips::ToPixels;
using platform::twips::ToPixelsX;
using platform::twips::ToPixelsY;

namespace {

// The layout rules are written for the outer size of a framed child window, whose frame takes
// this much across and down; it is added to the client size, so the records grid meets the
// right edge and the status bar whether or not the window is maximised.
constexpr double kFrameWidth = 100;
// Added to the client height in LayoutControls and taken off again in the grid's height, so both
// places have to keep the same value.
constexpr double kFrameHeight = 370;
constexpr double kToolbarHeight = 360;
constexpr double kStatusBarHeight = 375;
// Used for the frame's size in BuildControls and for centring it in LayoutControls; one constant
// keeps the two in agreement.
constexpr double kFileFrameWidth = 5055;
constexpr double kPictureWidth = 360;
constexpr double kSchemaFrameWidth = 3390;
// The grid's fixed top. LayoutControls subtracts it to find the height left, so the grid's
// placement and the layout must share it.
constexpr double kRecordsGridTop = 2895;
constexpr double kChangeBarHeight = 450;

// Takes twips relative to the widget's parent, so a control inside a group box counts from the
// box's corner and not the window's.
void Place(QWidget* xWidget, double xLeft, double xTop, double xWidth, double xHeight) {
    xWidget->setGeometry(ToPixels(xLeft, xTop, xWidth, xHeight));
}

// A label is sized by its text, so the text must be set before this call; a later, longer text
// would be cut off.
void PlaceLabel(QLabel* xLabel, double xLeft, double xTop) {
    xLabel->adjustSize();
    xLabel->move(ToPixelsX(xLeft), ToPixelsY(xTop));
}

} // namespace

// The order matters: the layout, the key preview and the enabling of commands all use controls or
// menu items made before them. The early resize is harmless to LayoutControls, because Qt holds
// back the resize event of a widget not yet visible until it is about to be shown.
frmMantenimiento::frmMantenimiento(QWidget* xParent) : QWidget(xParent) {
    setObjectName(QStringLiteral("frmMantenimiento"));
    setWindowTitle(QStringLiteral("PDB Explorer"));
    setWindowIcon(platform::Picture(QStringLiteral("Mantenimiento")));
    // The frame's share is taken off here and added back by LayoutControls: 6120 - 100 = 6020
    // twips of client width are laid out as 6120 again, apart from pixel rounding.
    resize(ToPixels(6120 - kFrameWidth, 6285 - kFrameHeight));
    BuildControls();
    BuildMenus();
    InstallKeyPreview();
    LayoutControls();
    LoadRecentsMenu();
    EnableFileCommands();
}

// Reads fileShown_ alone, so it has to run again whenever that goes from empty to set or back.
// "Volver" stays enabled so that a window without a file can be closed. Disabling an item also
// silences its shortcut, such as F2 or Ctrl+C.
void frmMantenimiento::EnableFileCommands() {
    const bool shown = !fileShown_.isEmpty();
    for (const QString& key : tlbOpciones->Keys())
        if (key != QLatin1String("Volver"))
            tlbOpciones->SetButtonEnabled(key, shown);
    for (QAction* item :
         {mnufilePrint, mnufilePreview, mnurecNew, mnurecModify, mnurecDelete, mnurecFind, mnurecFindNext, mnurecCopy,
          mnurecPaste, mnutabSort, mnutabDeleteAll, mnutabDesign, mnutabExport, mnutabRefresh})
        item->setEnabled(shown);
}

// The file dialog is made without a parent, so Qt does not delete it with the window's children.
frmMantenimiento::~frmMantenimiento() {
    delete dlgArchivo;
}

// The left positions of the file frame, the Explore button and the schema frame are provisional:
// LayoutControls computes them anew and keeps the tops given here. Qt's tab order follows the
// order of creation, so moving a block also moves its place in that order.
void frmMantenimiento::BuildControls() {
    tlbOpciones = new platform::ToolbarControl(this);
    tlbOpciones->setObjectName(QStringLiteral("tlbOpciones"));
    // The first text is the key that tlbOpciones_ButtonClick receives. BuildMenus passes the same
    // keys for the matching menu items, so a key has to be changed in both.
    tlbOpciones->AddButton(QStringLiteral("Agregar"), QStringLiteral("Add new record"), QStringLiteral("Agregar"));
    tlbOpciones->AddButton(QStringLiteral("Modificar"), QStringLiteral("Modify currente value"),
                           QStringLiteral("Modificar"));
    tlbOpciones->AddButton(QStringLiteral("Eliminar"), QStringLiteral("Delete current record"),
                           QStringLiteral("Eliminar"));
    tlbOpciones->AddSeparator();
    tlbOpciones->AddButton(QStringLiteral("Imprimir"), QStringLiteral("Print"), QStringLiteral("Imprimir"));
    tlbOpciones->AddButton(QStringLiteral("Buscar"), QStringLiteral("Search"), QStringLiteral("Buscar"));
    tlbOpciones->AddButton(QStringLiteral("Ordenar"), QStringLiteral("Sort records"), QStringLiteral("Ordenar"));
    tlbOpciones->AddButton(QStringLiteral("EliminarTodos"), QStringLiteral("Delete all records"),
                           QStringLiteral("EliminarTodos"));
    tlbOpciones->AddSeparator();
    tlbOpciones->AddButton(QStringLiteral("Volver"), QStringLiteral("Close"), QStringLiteral("Volver"));
    connect(tlbOpciones, &platform::ToolbarControl::ButtonClick, this, &frmMantenimiento::tlbOpciones_ButtonClick);

    fraArchivoPDB = new QGroupBox(this);
    fraArchivoPDB->setObjectName(QStringLiteral("fraArchivoPDB"));
    Place(fraArchivoPDB, 600, 450, kFileFrameWidth, 615);
    Label1 = new QLabel(QStringLiteral("PDB File:"), fraArchivoPDB);
    PlaceLabel(Label1, 120, 240);
    // The box's middle is 240 + 285 / 2 = 382.5 twips, less half the label's height in pixels.
    // PlaceLabel must have run, as it gives the label that height. The 240 and 285 repeat the
    // box's own top and height below.
    Label1->move(Label1->x(), ToPixelsY(240 + 285 / 2.0) - Label1->height() / 2); // centred on the box
    txtArchivoPDB = new QLineEdit(fraArchivoPDB);
    txtArchivoPDB->setObjectName(QStringLiteral("txtArchivoPDB"));
    txtArchivoPDB->setAcceptDrops(false); // a dropped file goes to the main window, which opens it
    Place(txtArchivoPDB, 1440, 240, 3120, 285);
    Label1->setBuddy(txtArchivoPDB);
    cmdSeleccionarPDB = new QPushButton(QStringLiteral("..."), fraArchivoPDB);
    cmdSeleccionarPDB->setObjectName(QStringLiteral("cmdSeleccionarPDB"));
    cmdSeleccionarPDB->setAutoDefault(false);
    cmdSeleccionarPDB->setAccessibleName(QStringLiteral("Choose the PDB file"));
    Place(cmdSeleccionarPDB, 4635, 240, 315, 255);
    connect(cmdSeleccionarPDB, &QPushButton::clicked, this, &frmMantenimiento::cmdSeleccionarPDB_Click);

    imgRecuperarPDB = new QToolButton(this);
    imgRecuperarPDB->setObjectName(QStringLiteral("imgRecuperarPDB"));
    imgRecuperarPDB->setToolTip(QStringLiteral("Explore"));
    imgRecuperarPDB->setAccessibleName(imgRecuperarPDB->toolTip());
    imgRecuperarPDB->setIcon(platform::Picture(QStringLiteral("Explore")));
    imgRecuperarPDB->setAutoRaise(true);
    imgRecuperarPDB->setFocusPolicy(Qt::TabFocus); // a click leaves the focus in the file box
    Place(imgRecuperarPDB, 5730, 600, kPictureWidth, kPictureWidth);
    // Follows Place, which sets the button's size. At 15 twips to a pixel, 360 twips make a button
    // of 24 pixels and an icon of 22.
    imgRecuperarPDB->setIconSize(imgRecuperarPDB->size() - QSize(2, 2));
    connect(imgRecuperarPDB, &QToolButton::clicked, this, &frmMantenimiento::imgRecuperarPDB_Click);

    fraCampos = new QGroupBox(QStringLiteral("Schema"), this);
    fraCampos->setObjectName(QStringLiteral("fraCampos"));
    Place(fraCampos, 1448, 1155, kSchemaFrameWidth, 1650);
    grdCampos = new platform::GridControl(fraCampos);
    grdCampos->setObjectName(QStringLiteral("grdCampos"));
    grdCampos->verticalHeader()->hide();
    grdCampos->setAlternatingRowColors(false);
    grdCampos->setSelectionMode(QAbstractItemView::NoSelection); // a description, not something to pick from
    grdCampos->setAccessibleName(fraCampos->title());
    // Its columns have no heading on screen; a screen reader tells them by these.
    grdCampos->model()->setHeaderData(0, Qt::Horizontal, QStringLiteral("Name"), Qt::AccessibleTextRole);
    grdCampos->model()->setHeaderData(1, Qt::Horizontal, QStringLiteral("Type"), Qt::AccessibleTextRole);
    Place(grdCampos, 105, 225, 3180, 1335);

    Label3 = new QLabel(QStringLiteral("Records"), this);
    PlaceLabel(Label3, 15, 2655);
    grdPDB = new platform::GridControl(this);
    grdPDB->setObjectName(QStringLiteral("grdPDB"));
    // This height remains in use if the first layout finds no room for the grid.
    Place(grdPDB, 0, kRecordsGridTop, 6135, 2970);
    platform::TieLabel(Label3, grdPDB);
    connect(grdPDB, &platform::GridControl::SelChange, this, &frmMantenimiento::grdPDB_SelChange);
    connect(grdPDB, &platform::GridControl::DblClick, this, &frmMantenimiento::grdPDB_DblClick);
    // Rows and rectangles of cells are selected for copy and delete; a heading sorts the view.
    grdPDB->SetMultiSelect(true);
    grdPDB->SetHeadingsClickable(true);
    connect(grdPDB, &platform::GridControl::HeadingClick, this, &frmMantenimiento::grdPDB_HeadingClick);

    sbarEstado = new platform::StatusBarControl(this);
    sbarEstado->setObjectName(QStringLiteral("sbarEstado"));
    sbarEstado->AddPanel(QStringLiteral("Registro"), QStringLiteral("Num:"), 1500, true);
    sbarEstado->AddPanel(QStringLiteral("Total"), QStringLiteral("Records: "), 2000, false);
    sbarEstado->AddPanel(QStringLiteral("Orden"), QString(), 2000, false); // shown while the view is sorted
    sbarEstado->SetPanelVisible(QStringLiteral("Orden"), false);

    fraArchivoCambiado = new FileChangeBar(this);
    // Reload on the bar runs the same handler as Refresh in the Table menu, so the two cannot
    // drift apart.
    connect(fraArchivoCambiado, &FileChangeBar::ReloadClicked, this, &frmMantenimiento::mnutabRefresh_Click);
    // Showing or hiding the bar does not resize the window, so without this connection the grid
    // would not give up or regain the bar's height.
    connect(fraArchivoCambiado, &FileChangeBar::Toggled, this, &frmMantenimiento::LayoutControls);

    dlgArchivo = new platform::CommonDialog;
}

// An item with a key goes through the toolbar's dispatcher. One with an empty key does nothing
// until the caller connects it, as is done for Open and Refresh. An empty shortcut leaves the item
// without one.
QAction* frmMantenimiento::AddMenuItem(QMenu* xMenu, const QString& xCaption, const QString& xKey,
                                       const QKeySequence& xShortcut) {
    QAction* item = xMenu->addAction(xCaption);
    if (!xShortcut.isEmpty()) {
        item->setShortcut(xShortcut);
        // Each explorer has its own items with the same shortcuts: they act where the focus is.
        item->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        // A widget shortcut acts from the widgets its action belongs to. The menu is a popup
        // window of its own, so the action is added to this window too; otherwise the key would
        // not work from the grids.
        addAction(item);
    }
    // The key is captured by value, since the reference passed in may be gone by the time the item
    // is triggered.
    if (!xKey.isEmpty())
        connect(item, &QAction::triggered, this, [this, xKey] { tlbOpciones_ButtonClick(xKey); });
    return item;
}

void frmMantenimiento::BuildMenus() {
    mnufile = new QMenu(QStringLiteral("&File"), this);
    // Has no dispatcher key, because the dispatcher ignores commands while the records grid is
    // empty, and opening a file must work then.
    mnufileOpen = AddMenuItem(mnufile, QStringLiteral("&Open"), QString(), {});
    connect(mnufileOpen, &QAction::triggered, this, &frmMantenimiento::cmdSeleccionarPDB_Click);
    mnufileClose =
        AddMenuItem(mnufile, QStringLiteral("&Close"), QStringLiteral("Volver"), QKeySequence(Qt::CTRL | Qt::Key_F4));
    mnufile->addSeparator(); // Separador2
    mnufilePrint = AddMenuItem(mnufile, QStringLiteral("&Print"), QStringLiteral("Imprimir"), {});
    mnufilePreview = AddMenuItem(mnufile, QStringLiteral("Print Pre&view"), QStringLiteral("VistaPrevia"), {});
    // Print, preview and PDF share the width by the columns' texts instead of the grid's widths.
    mnufileFit = AddMenuItem(mnufile, QStringLiteral("&Fit Columns to Content"), QString(), {});
    mnufileFit->setCheckable(true);
    mnufile->addSeparator(); // Separador4
    QAction* recentsTemplate = AddMenuItem(mnufile, QStringLiteral("&Recent Files"), QString(), {});
    connect(recentsTemplate, &QAction::triggered, this, [this] { mnufileRecents_Click(0); });
    // Appended first so that its place in the list is 0, the index its handler passes on.
    mnufileRecents.append(recentsTemplate);
    mnufileFrameCommands = mnufile->addSeparator(); // the recent files go above it

    mnuRecord = new QMenu(QStringLiteral("&Record"), this);
    mnurecNew = AddMenuItem(mnuRecord, QStringLiteral("&New"), QStringLiteral("Agregar"), {});
    mnurecModify =
        AddMenuItem(mnuRecord, QStringLiteral("&Modify"), QStringLiteral("Modificar"), QKeySequence(Qt::Key_F2));
    mnurecDelete = AddMenuItem(mnuRecord, QStringLiteral("&Delete"), QStringLiteral("Eliminar"), {});
    mnuRecord->addSeparator(); // Separador3
    mnurecFind = AddMenuItem(mnuRecord, QStringLiteral("&Find"), QStringLiteral("Buscar"), QKeySequence(Qt::Key_F3));
    mnurecFindNext = AddMenuItem(mnuRecord, QStringLiteral("Find &Next"), QStringLiteral("BuscarSiguiente"),
                                 QKeySequence(Qt::CTRL | Qt::Key_G));
    // setShortcuts replaces the list, so Ctrl+G is given again beside Shift+F3. The context and
    // the link to the window set by AddMenuItem apply to both keys.
    mnurecFindNext->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_G), QKeySequence(Qt::SHIFT | Qt::Key_F3)});
    BuildUndoItems();
    mnuRecord->addSeparator();
    mnurecCopy =
        AddMenuItem(mnuRecord, QStringLiteral("&Copy"), QStringLiteral("Copiar"), QKeySequence(Qt::CTRL | Qt::Key_C));
    mnurecPaste =
        AddMenuItem(mnuRecord, QStringLiteral("&Paste"), QStringLiteral("Pegar"), QKeySequence(Qt::CTRL | Qt::Key_V));

    mnutable = new QMenu(QStringLiteral("&Table"), this);
    mnutabSort = AddMenuItem(mnutable, QStringLiteral("&Sort"), QStringLiteral("Ordenar"), {});
    mnutabDeleteAll = AddMenuItem(mnutable, QStringLiteral("&Delete All"), QStringLiteral("EliminarTodos"), {});
    mnutabDesign = AddMenuItem(mnutable, QStringLiteral("D&esign\u2026"), QStringLiteral("Disenar"), {});
    mnutabExport = AddMenuItem(mnutable, QStringLiteral("E&xport\u2026"), QStringLiteral("Exportar"), {});
    mnutable->addSeparator();
    // Connected directly, not by key, so that a table without records can be reread too.
    mnutabRefresh = AddMenuItem(mnutable, QStringLiteral("&Refresh"), QString(), QKeySequence(Qt::Key_F5));
    connect(mnutabRefresh, &QAction::triggered, this, &frmMantenimiento::mnutabRefresh_Click);

    mnuWindow = new QMenu(QStringLiteral("&Window"), this);
    mnuWindowCascade = AddMenuItem(mnuWindow, QStringLiteral("&Cascade"), QString(), {});
    mnuWindowTileHorizontal = AddMenuItem(mnuWindow, QStringLiteral("Tile &Horizontal"), QString(), {});
    mnuWindowTileVertical = AddMenuItem(mnuWindow, QStringLiteral("Tile &Vertical"), QString(), {});
    connect(mnuWindowCascade, &QAction::triggered, this, [this] { ArrangeChildren(0); });
    connect(mnuWindowTileHorizontal, &QAction::triggered, this, [this] { ArrangeChildren(1); });
    connect(mnuWindowTileVertical, &QAction::triggered, this, [this] { ArrangeChildren(2); });
    // Runs each time the menu is about to open, so the list of windows need not be kept up to date
    // in between.
    connect(mnuWindow, &QMenu::aboutToShow, this, &frmMantenimiento::ListChildWindows);
}

// Appends at the end of the menu, which puts the commands below the separator kept in
// mnufileFrameCommands. The menu does not take ownership of them, so they stay with whoever made
// them, while the separators made here belong to the menu.
void frmMantenimiento::AddFrameCommands(const QList<QAction*>& xCommands) {
    for (QAction* command : xCommands)
        if (command)
            mnufile->addAction(command);
        else
            mnufile->addSeparator();
}

// The menus remain children of this window, so they are gone once it is deleted.
QList<QMenu*> frmMantenimiento::Menus() const {
    return {mnufile, mnuRecord, mnutable, mnuWindow};
}

// Must run after the controls exist: findChildren searches at all depths, which reaches the file
// box inside its frame, but a control created later gets no filter from here.
void frmMantenimiento::InstallKeyPreview() {
    // The window sees every key before its controls do; its menus are windows of their own,
    // whose keys are theirs.
    installEventFilter(this);
    platform::KeepShortcutsFromPopups();
    for (QWidget* child : findChildren<QWidget*>())
        if (!child->isWindow())
            child->installEventFilter(this);
}

void frmMantenimiento::resizeEvent(QResizeEvent* xEvent) {
    QWidget::resizeEvent(xEvent);
    LayoutControls();
}

// Works in twips of the outer size and converts to pixels at the end. Runs from the constructor,
// on each resize and when the file-change bar is toggled, so it must not depend on the previous
// layout beyond the tops and sizes it keeps.
void frmMantenimiento::LayoutControls() {
    const double width = FromPixelsX(this->width()) + kFrameWidth;
    const double height = FromPixelsY(this->height()) + kFrameHeight;
    tlbOpciones->setGeometry(0, 0, this->width(), ToPixelsY(kToolbarHeight));
    const int statusHeight = ToPixelsY(kStatusBarHeight);
    // Placed before the file-change bar, whose position is read from the status bar's top.
    sbarEstado->setGeometry(0, this->height() - statusHeight, this->width(), statusHeight);

    // The file-change bar, while shown, sits on the status bar and takes its height from the grid.
    const double barHeight = fraArchivoCambiado->isHidden() ? 0 : kChangeBarHeight;
    // A hidden bar gets height 0 at the status bar's top; a shown one starts 450 twips above it.
    fraArchivoCambiado->setGeometry(0, sbarEstado->y() - ToPixelsY(barHeight), this->width(), ToPixelsY(barHeight));

    // No control's top changes; the grid keeps its size when there is no height left for it.
    const double h = height - kStatusBarHeight - kRecordsGridTop - 370 - barHeight;
    // With an outer height of 6285 and no bar, h is 6285 - 375 - 2895 - 370 = 2645. The grid then
    // ends at 2895 + 2645 = 5540, which is the client height of 5915 less the status bar's 375.
    // With the bar shown, h drops to 2195.
    if (h > 0)
        grdPDB->setGeometry(grdPDB->x(), grdPDB->y(), ToPixelsX(width - 100), ToPixelsY(h));
    // Centres the file frame and the Explore button as one group with a gap of 100 between them.
    // For a width of 6120 the left is (6120 - 5055 - 460) / 2 = 302.5, and the button starts at
    // 5457.5.
    const double fileLeft = (width - kFileFrameWidth - (kPictureWidth + 100)) / 2;
    fraArchivoPDB->move(ToPixelsX(fileLeft), fraArchivoPDB->y());
    imgRecuperarPDB->move(ToPixelsX(kFileFrameWidth + fileLeft + 100), imgRecuperarPDB->y());
    fraCampos->move(ToPixelsX((width - kSchemaFrameWidth) / 2), fraCampos->y());
}
