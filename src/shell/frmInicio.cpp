// The main window: the frame, its toolbar and menus, opening explorers, dropping files.
#include "shell/frmInicio.h"

#include "explorer/frmMantenimiento.h"
#include "pdb/TextForms.h"
#include "platform/AppContext.h"
#include "platform/SettingsStore.h"
#include "platform/widgets/MdiWindows.h"
#include "platform/widgets/Pictures.h"
#include "platform/widgets/PopupKeys.h"
#include "platform/widgets/ToolbarControl.h"
#include "platform/widgets/Twips.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QStyle>
#include <QUrl>

// Builds the main frame and runs its commands: toolbar buttons and menu items both arrive at
// tlbOpciones_ButtonClick as a key string, which opens the matching window or closes the frame.
// Explorers live as child windows of mdiArea, and each change of the active child makes
// ShowMenusOf choose the menus in the bar. Construction order matters, as ShowMenusOf and the
// explorers use the menus and actions that BuildMenus creates. The window's place is read at the
// end of construction and written in closeEvent.
frmInicio::frmInicio(QWidget* xParent) : QMainWindow(xParent) {
    setObjectName(QStringLiteral("frmInicio"));
    setWindowTitle(QStringLiteral("Quillmark"));
    setWindowIcon(platform::AppIcon());
    setAcceptDrops(true);

    mdiArea = new QMdiArea(this);
    mdiArea->setObjectName(QStringLiteral("mdiArea"));
    mdiArea->setBackground(QApplication::palette().brush(QPalette::Dark)); // the workspace colour
    mdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // A window of fixed size, such as the export window, keeps its size when it becomes
    // active beside a maximised explorer.
    mdiArea->setOption(QMdiArea::DontMaximizeSubWindowOnActivation);
    setCentralWidget(mdiArea);
    // The signal also comes with a null window when no child is active any more, which brings back
    // the frame's own menus.
    connect(mdiArea, &QMdiArea::subWindowActivated, this, &frmInicio::ShowMenusOf);

    tlbOpciones = new platform::ToolbarControl(this);
    tlbOpciones->setObjectName(QStringLiteral("tlbOpciones"));
    tlbOpciones->setAccessibleName(QStringLiteral("Quillmark commands")); // told apart from an explorer's
    tlbOpciones->setFixedHeight(platform::twips::ToPixelsY(360));
    tlbOpciones->AddButton(QStringLiteral("Convertir"), QStringLiteral("Export PDB to CSV"),
                           QStringLiteral("Convertir"));
    tlbOpciones->AddButton(QStringLiteral("Importar"), QStringLiteral("Import Text to PDB"), QStringLiteral("Agregar"));
    tlbOpciones->AddButton(QStringLiteral("Mantenimiento"), QStringLiteral("PDB Explorer"),
                           QStringLiteral("Mantenimiento"));
    tlbOpciones->AddSeparator();
    tlbOpciones->AddButton(QStringLiteral("AcercaDe"), QStringLiteral("About ..."), QStringLiteral("AcercaDe"));
    tlbOpciones->AddButton(QStringLiteral("Salir"), QStringLiteral("Exit"), QStringLiteral("Salir"));
    addToolBar(Qt::TopToolBarArea, tlbOpciones);
    connect(tlbOpciones, &platform::ToolbarControl::ButtonClick, this, &frmInicio::tlbOpciones_ButtonClick);

    BuildMenus();
    // BuildMenus only creates the menus; this call, with no active child, puts them in the bar.
    ShowMenusOf(nullptr);
    platform::KeepShortcutsFromPopups();

    // 7305 x 5595 twips, centred on the screen, unless the place of the last run is known.
    const QSize size = platform::twips::ToPixels(7305, 5595);
    const QRect screen =
        QApplication::primaryScreen() ? QApplication::primaryScreen()->availableGeometry() : QRect(0, 0, 1024, 768);
    resize(size);
    move(screen.center() - QPoint(size.width() / 2, size.height() / 2));
    // Comes after the default size and position, which stay in force when RestorePlace returns
    // early.
    RestorePlace();
}

namespace {

// RestorePlace and SavePlace must use the same two names, or a saved place is not found again.
const QString kApp = QStringLiteral("Quillmark");
const QString kPlaceSection = QStringLiteral("MainWindow");

} // namespace

void frmInicio::RestorePlace() {
    platform::ISettingsStore* store = platform::App().settings;
    if (!store)
        return;
    bool ok = true;
    // Reads one number and clears ok when it is absent or not a number, so a single bad value
    // rejects the whole saved place.
    const auto read = [&](const char* xKey) {
        bool one = false;
        const int value = store->GetSetting(kApp, kPlaceSection, QLatin1String(xKey)).toInt(&one);
        ok = ok && one;
        return value;
    };
    QRect place(read("Left"), read("Top"), read("Width"), read("Height"));
    // A size of zero or less would give an unusable window, so the default place stays instead.
    if (!ok || place.width() <= 0 || place.height() <= 0)
        return;
    // Within the visible part of the screen it was on (the screen may be gone or smaller now).
    QScreen* screen = QGuiApplication::screenAt(place.center());
    // No screen holds the centre of the saved place when, for example, its monitor has been
    // unplugged.
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen) {
        const QRect visible = screen->availableGeometry();
        // Cut to the screen, then raised to the minimum size, itself cut to the screen: the result
        // never exceeds the visible part, which the qBound() calls below need for their lower
        // limit not to pass the upper. A saved 2000 x 900 on a visible 1280 x 720 becomes 1280 x
        // 720.
        place.setSize(place.size().boundedTo(visible.size()).expandedTo(minimumSizeHint().boundedTo(visible.size())));
        // QRect::right() is left + width - 1, hence the + 1. With a visible part from 0 to 1279
        // and a window 1000 wide, the largest left is 1279 - 1000 + 1 = 280, so a saved left of
        // 1500 becomes 280.
        place.moveLeft(qBound(visible.left(), place.left(), visible.right() - place.width() + 1));
        place.moveTop(qBound(visible.top(), place.top(), visible.bottom() - place.height() + 1));
    }
    // Set before maximising, so the window has this place to return to when it is restored.
    setGeometry(place);
    if (store->GetSetting(kApp, kPlaceSection, QStringLiteral("Maximized")) == u"1")
        setWindowState(windowState() | Qt::WindowMaximized);
}

void frmInicio::SavePlace() {
    platform::ISettingsStore* store = platform::App().settings;
    if (!store)
        return;
    // While maximised, geometry() is the enlarged one; saving it would lose the size the user
    // chose for the normal state.
    const QRect place = isMaximized() ? normalGeometry() : geometry();
    // Without a valid rectangle the four numbers saved earlier stay, and only the maximised state
    // is written.
    if (place.isValid()) {
        store->SaveSetting(kApp, kPlaceSection, QStringLiteral("Left"), QString::number(place.left()));
        store->SaveSetting(kApp, kPlaceSection, QStringLiteral("Top"), QString::number(place.top()));
        store->SaveSetting(kApp, kPlaceSection, QStringLiteral("Width"), QString::number(place.width()));
        store->SaveSetting(kApp, kPlaceSection, QStringLiteral("Height"), QString::number(place.height()));
    }
    store->SaveSetting(kApp, kPlaceSection, QStringLiteral("Maximized"),
                       isMaximized() ? QStringLiteral("1") : QStringLiteral("0"));
}

frmInicio::~frmInicio() {
    // Tearing down hides the child windows, which must no longer reach a half-destroyed frame.
    disconnect(mdiArea, nullptr, this, nullptr);
}

QAction* frmInicio::AddMenuItem(QMenu* xMenu, const QString& xCaption, const QString& xKey) {
    QAction* item = xMenu->addAction(xCaption);
    // The key is copied into the lambda, so a menu item runs exactly what a toolbar button with
    // that key runs.
    connect(item, &QAction::triggered, this, [this, xKey] { tlbOpciones_ButtonClick(xKey); });
    return item;
}

void frmInicio::BuildMenus() {
    mnufile = new QMenu(QStringLiteral("&File"), this);
    mnufileConvertir = AddMenuItem(mnufile, QStringLiteral("&Convert"), QStringLiteral("Convertir"));
    // This command has no toolbar button and is reached through the menu alone.
    mnufileNueva = AddMenuItem(mnufile, QStringLiteral("&New Database..."), QStringLiteral("Nueva"));
    mnufileImportar = AddMenuItem(mnufile, QStringLiteral("&Import Text..."), QStringLiteral("Importar"));
    mnufileExplorar = AddMenuItem(mnufile, QStringLiteral("&Explore PDB"), QStringLiteral("Mantenimiento"));
    mnufile->addSeparator(); // Separador
    mnufileSalir = AddMenuItem(mnufile, QStringLiteral("E&xit"), QStringLiteral("Salir"));
    mnuhelp = new QMenu(QStringLiteral("&Help"), this);
    mnuhelpAbout = AddMenuItem(mnuhelp, QStringLiteral("&About Quillmark..."), QStringLiteral("AcercaDe"));
}

void frmInicio::ShowMenusOf(QMdiSubWindow* xWindow) {
    // An active explorer's menus replace this window's while it is active.
    // Its File menu holds this window's commands too, and Help stays.
    QList<QMenu*> menus{mnufile, mnuhelp};
    // Null when no child is active. A child that is not an explorer, such as the export window,
    // leaves the frame's own menus in place.
    if (xWindow)
        if (auto* explorer = qobject_cast<frmMantenimiento*>(xWindow->widget()))
            menus = explorer->Menus() << mnuhelp;
    QList<QAction*> wanted;
    for (QMenu* menu : menus)
        wanted.append(menu->menuAction());
    // Actions are compared by identity and order, so the bar is not rebuilt when it already shows
    // these menus.
    if (menuBar()->actions() == wanted)
        return;
    // Clearing takes the menus out of the bar without deleting them; mnufile and mnuhelp belong to
    // this window and can be added again later.
    menuBar()->clear();
    for (QMenu* menu : menus)
        menuBar()->addMenu(menu);
}

void frmInicio::MantenimientoPDB(const QString& xPDB) {
    auto* explorer = new frmMantenimiento;
    // The toolbar and menu pass an empty name, which skips this step; a dropped file passes its
    // path.
    if (!textforms::TrimSpaces(xPDB).isEmpty())
        explorer->OpenPDB(xPDB);
    explorer->Parametros(this);
    explorer->OpenExport = [this](const QString& xFile) { AbrirConvertir(xFile); };
    // These are the frame's own QAction objects, not copies, so choosing one in an explorer still
    // reaches this window's dispatcher. The null entry stands where mnufile has its separator.
    explorer->AddFrameCommands(
        {mnufileConvertir, mnufileNueva, mnufileImportar, mnufileExplorar, nullptr, mnufileSalir});
    // The area wraps the explorer in a sub-window and owns it from here; ShowMenusOf gets back to
    // the explorer through widget().
    QMdiSubWindow* window = mdiArea->addSubWindow(explorer);
    window->setWindowIcon(explorer->windowIcon());
    // The explorer's "&Close" item owns Ctrl+F4; the frame's own close shortcut would make the
    // key ambiguous and neither would run.
    if (QMenu* systemMenu = window->systemMenu())
        for (QAction* action : systemMenu->actions())
            if (action->shortcut() == QKeySequence(Qt::CTRL | Qt::Key_F4))
                action->setShortcut(QKeySequence());
    window->showMaximized();
    GiveKeysTo(window);
}

// The keys must match those given in the constructor and BuildMenus letter for letter, case
// included; an unknown key does nothing.
void frmInicio::tlbOpciones_ButtonClick(const QString& xKey) {
    if (xKey == QLatin1String("Convertir"))
        AbrirConvertir();
    else if (xKey == QLatin1String("Nueva"))
        AbrirNuevaBase();
    else if (xKey == QLatin1String("Importar"))
        AbrirImportar();
    else if (xKey == QLatin1String("Mantenimiento"))
        MantenimientoPDB(QString());
    else if (xKey == QLatin1String("AcercaDe"))
        AbrirAcercaDe();
    else if (xKey == QLatin1String("Salir"))
        close();
}

void frmInicio::Arrange(int xCode) {
    platform::ArrangeMdi(mdiArea, xCode);
}

void frmInicio::closeEvent(QCloseEvent* xEvent) {
    // Saved first, while the window is still on the screen in the state the user left it. The Exit
    // command comes through here too, as close() sends this event.
    SavePlace();
    mdiArea->closeAllSubWindows();
    QMainWindow::closeEvent(xEvent);
}

QStringList frmInicio::DroppedDatabases(const QMimeData* xData) {
    QStringList files;
    if (!xData || !xData->hasUrls())
        return files;
    for (const QUrl& url : xData->urls()) {
        // Empty for a URL that is not a local file, such as a web link, which is then passed over.
        const QString path = url.toLocalFile();
        if (!path.isEmpty() && path.endsWith(QStringLiteral(".pdb"), Qt::CaseInsensitive))
            files.append(path);
    }
    return files;
}

void frmInicio::dragEnterEvent(QDragEnterEvent* xEvent) {
    // Qt delivers the drop only if the drag was accepted here. One database among the dragged
    // files is enough; dropEvent filters again and ignores the others.
    if (!DroppedDatabases(xEvent->mimeData()).isEmpty())
        xEvent->acceptProposedAction();
}

void frmInicio::dropEvent(QDropEvent* xEvent) {
    const QStringList files = DroppedDatabases(xEvent->mimeData());
    if (files.isEmpty())
        return;
    xEvent->acceptProposedAction();
    // Each database gets an explorer of its own. toLocalFile() returns forward slashes, so on
    // Windows C:/data/a.pdb is turned into the backslash form first.
    for (const QString& file : files)
        MantenimientoPDB(QDir::toNativeSeparators(file));
}
