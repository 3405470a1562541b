// Every window as a screen reader reads it, through Qt's accessibility interfaces: each control
// that takes the focus or acts has a name of its own, each input a label or a name, each button
// a key that reaches it, each toolbar and grid column a name.
#include "explorer/frmActualizarValor.h"
#include "explorer/frmBuscarRegistro.h"
#include "explorer/frmMantenimiento.h"
#include "explorer/frmOrdenar.h"
#include "export/frmConvertir.h"
#include "fixtures/PdbFixture.h"
#include "fixtures/TempDir.h"
#include "importui/frmImportar.h"
#include "importui/frmNuevaBase.h"
#include "platform/AppContext.h"
#include "platform/widgets/GridControl.h"
#include "platform/widgets/ToolbarControl.h"
#include "shell/frmInicio.h"
#include "support/DarkPalette.h"
#include "support/MemorySettingsStore.h"
#include "support/ScriptedFileDialogs.h"
#include "support/ScriptedMessageBox.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPaintEvent>
#include <QPalette>
#include <QPointer>
#include <QRegion>
#include <QSet>
#include <QTableView>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QtMath>

#include <memory>

namespace {

// How a control is told in a fault: its object name, else its class.
QString Called(const QWidget* xWidget) {
    if (const auto* tool = qobject_cast<const QToolButton*>(xWidget); tool && tool->defaultAction())
        return QStringLiteral("toolbar button ") + tool->defaultAction()->objectName();
    return xWidget->objectName().isEmpty() ? QString::fromLatin1(xWidget->metaObject()->className())
                                           : xWidget->objectName();
}

bool HasLetter(const QString& xText) {
    for (const QChar c : xText)
        if (c.isLetter())
            return true;
    return false;
}

// Qt's own parts of a control (a grid's headers, scroll bars and corner, a toolbar's overflow
// button) are the control's, not controls of the window.
bool IsQtPart(const QWidget* xWidget) {
    if (xWidget->objectName().startsWith(u"qt_"))
        return true;
    // A control shown in a grid's cell is the window's; the grid's own parts are not.
    const QWidget* parent = xWidget->parentWidget();
    if (!parent || parent->objectName() == u"qt_scrollarea_viewport")
        return false;
    return qobject_cast<const QAbstractItemView*>(parent) || parent->objectName().startsWith(u"qt_");
}

bool IsInput(QAccessible::Role xRole) {
    switch (xRole) {
    case QAccessible::EditableText:
    case QAccessible::ComboBox:
    case QAccessible::List:
    case QAccessible::Table:
    case QAccessible::Tree:
    case QAccessible::SpinBox:
        return true;
    default:
        return false;
    }
}

// A label of its own: a name given to it, or a label tied to it (not a frame's title, which
// several controls share).
bool HasOwnLabel(const QWidget* xWidget, QAccessibleInterface* xAccessible) {
    if (!xWidget->accessibleName().isEmpty())
        return true;
    for (const auto& relation : xAccessible->relations(QAccessible::Label))
        if (relation.first && qobject_cast<QLabel*>(relation.first->object()))
            return true;
    return false;
}

// The controls Tab reaches, pressed from the window's first control until the focus comes round.
QSet<QWidget*> ReachedByTab(QWidget* xWindow) {
    QSet<QWidget*> reached;
    QWidget* top = xWindow->window();
    QApplication::setActiveWindow(top);
    if (!QTest::qWaitForWindowActive(top))
        return reached;
    if (!QApplication::focusWidget())
        QTest::keyClick(top, Qt::Key_Tab);
    const qsizetype controls = xWindow->findChildren<QWidget*>().size();
    for (qsizetype i = 0; i < 2 * controls + 2 && QApplication::focusWidget(); ++i) {
        QWidget* focus = QApplication::focusWidget();
        if (xWindow->isAncestorOf(focus))
            reached.insert(focus);
        QTest::keyClick(focus, Qt::Key_Tab);
    }
    return reached;
}

// What a screen reader user would miss in the window, one line each.
QStringList Faults(QWidget* xWindow) {
    QStringList faults;
    const QSet<QWidget*> tabbed = ReachedByTab(xWindow);
    QHash<QString, QString> named; // name -> the control that has it
    for (QWidget* widget : xWindow->findChildren<QWidget*>()) {
        if (widget->window() != xWindow->window() || IsQtPart(widget))
            continue; // a drop-down's open list is its drop-down's part
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
        if (!accessible)
            continue;
        const QAccessible::Role role = accessible->role();
        const QString name = accessible->text(QAccessible::Name);
        if (role == QAccessible::ToolBar && !HasLetter(name))
            faults << Called(widget) + QStringLiteral(": toolbar without a name");
        // Qt's own buttons on a toolbar (the one for commands with no room) and a drop-down's
        // open list are read out as controls too, shown or not.
        QList<QWidget*> parts;
        if (role == QAccessible::ToolBar)
            for (QAbstractButton* part : widget->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly))
                if (IsQtPart(part))
                    parts << part;
        if (auto* choice = qobject_cast<QComboBox*>(widget))
            parts << choice->view();
        for (QWidget* part : parts)
            if (!HasLetter(QAccessible::queryAccessibleInterface(part)->text(QAccessible::Name)))
                faults << Called(widget) + QStringLiteral(": its %1 without a name").arg(Called(part));
        auto* button = qobject_cast<QAbstractButton*>(widget);
        if (!button && !(widget->focusPolicy() & Qt::TabFocus))
            continue;
        const bool labelled = HasOwnLabel(widget, accessible);
        if (!HasLetter(name))
            faults << Called(widget) + QStringLiteral(": no name (\"%1\")").arg(name);
        else if (widget->accessibleName().isEmpty() && name == accessible->text(QAccessible::Value))
            faults << Called(widget) + QStringLiteral(": named by its value (\"%1\")").arg(name);
        // A drop-down list is told by its value on some systems, by the name given it on others.
        const QString told = widget->accessibleName().isEmpty() ? name : widget->accessibleName();
        if (HasLetter(name) && named.contains(told))
            faults << Called(widget) + QStringLiteral(": same name as %1 (\"%2\")").arg(named.value(told), told);
        named.insert(told, Called(widget));
        if (IsInput(role) && !labelled)
            faults << Called(widget) + QStringLiteral(": input without a label or a name");
        // A button out of sight or disabled now is reached when it is shown or enabled.
        const bool canTab = widget->isVisibleTo(xWindow) && widget->isEnabled()
                                ? tabbed.contains(widget)
                                : bool(widget->focusPolicy() & Qt::TabFocus);
        if (button && !canTab && button->shortcut().isEmpty())
            faults << Called(widget) + QStringLiteral(": button reached by no key");
        // Each column of a grid is told by its heading, shown or not.
        if (auto* view = qobject_cast<QAbstractItemView*>(widget); view && accessible->tableInterface())
            for (int c = 0; c < accessible->tableInterface()->columnCount(); ++c)
                if (view->model()->headerData(c, Qt::Horizontal, Qt::AccessibleTextRole).toString().isEmpty() &&
                    view->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString().isEmpty())
                    faults << Called(widget) + QStringLiteral(": column %1 without a heading").arg(c);
    }
    return faults;
}

// What is cut or covered in the window as laid out at the screen's scale, one line each: a
// control that reaches past its parent, a control whose text does not fit it, two sibling
// controls on top of each other.
QStringList CutOrCovered(QWidget* xWindow) {
    QStringList faults;
    for (QWidget* widget : xWindow->findChildren<QWidget*>()) {
        if (widget->isWindow() || IsQtPart(widget) || !widget->isVisibleTo(xWindow))
            continue;
        QWidget* parent = widget->parentWidget();
        if (qobject_cast<QAbstractItemView*>(parent) || parent->objectName() == u"qt_scrollarea_viewport")
            continue; // a cell's editor or a scrolled control: the view shows what fits
        if (!parent->rect().contains(widget->geometry()))
            faults << Called(widget) + QStringLiteral(": reaches past %1").arg(Called(parent));
        QString text;
        if (const auto* label = qobject_cast<const QLabel*>(widget); label && !label->wordWrap())
            text = label->text();
        else if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
            text = button->text();
        if (HasLetter(text) && widget->width() < widget->sizeHint().width())
            faults << Called(widget) + QStringLiteral(": \"%1\" cut (%2 of %3 wide)")
                                           .arg(text)
                                           .arg(widget->width())
                                           .arg(widget->sizeHint().width());
        for (QWidget* sibling : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (sibling < widget && !sibling->isWindow() && !IsQtPart(sibling) && sibling->isVisibleTo(xWindow) &&
                sibling->geometry().intersects(widget->geometry()))
                faults << Called(widget) + QStringLiteral(": over %1").arg(Called(sibling));
    }
    return faults;
}

// Sides of a list's or grid's frame that do not show in the window's picture at its device
// pixel ratio: the rows or columns at the edge have the inside's or the surround's colour.
QStringList FrameSidesMissing(QWidget* xWindow) {
    QStringList faults;
    const QImage picture = xWindow->window()->grab().toImage();
    const double ratio = picture.devicePixelRatio();
    for (QAbstractScrollArea* area : xWindow->findChildren<QAbstractScrollArea*>()) {
        if (!area->isVisibleTo(xWindow) || area->frameShape() == QFrame::NoFrame || qobject_cast<QMdiArea*>(area))
            continue;
        const QRect box(area->mapTo(xWindow->window(), QPoint(0, 0)), area->size());
        const QRect device(qCeil(box.left() * ratio), qCeil(box.top() * ratio), qFloor(box.width() * ratio),
                           qFloor(box.height() * ratio));
        const QRgb inside = area->viewport()->palette().color(area->viewport()->backgroundRole()).rgb();
        const QRgb outside = area->parentWidget()->palette().color(area->parentWidget()->backgroundRole()).rgb();
        // The frame's line is the outermost device pixel of the side, or the one within it, in
        // a colour of its own.
        const auto lineShown = [&](bool xAcross, int xAt, int xStep) {
            for (int depth = 0; depth < 2; ++depth) {
                const int at = xAt + depth * xStep;
                int differ = 0;
                const int length = xAcross ? device.width() : device.height();
                for (int i = length / 4; i < 3 * length / 4; ++i) {
                    const QPoint p = xAcross ? QPoint(device.left() + i, at) : QPoint(at, device.top() + i);
                    if (picture.rect().contains(p) && picture.pixel(p) != inside && picture.pixel(p) != outside)
                        ++differ;
                }
                if (differ > length / 4)
                    return true;
            }
            return false;
        };
        const struct {
            const char* side;
            bool across;
            int at, step;
        } sides[] = {{"top", true, device.top(), 1},
                     {"bottom", true, device.bottom(), -1},
                     {"left", false, device.left(), 1},
                     {"right", false, device.right(), -1}};
        // A grid's shown headings lie along its top and left and bound it there with their own edge.
        const auto* view = qobject_cast<QAbstractItemView*>(area);
        const auto* table = qobject_cast<const QTableView*>(view);
        const bool headed[] = {table && table->horizontalHeader()->isVisible(), false,
                               table && table->verticalHeader()->isVisible(), false};
        for (int i = 0; i < 4; ++i)
            if (const auto& side = sides[i]; !headed[i] && !lineShown(side.across, side.at, side.step))
                faults << Called(area) + QStringLiteral(": %1 of the frame not shown").arg(QLatin1String(side.side));
    }
    return faults;
}

// The largest difference in brightness (0 to 255) between two pictures of the same size.
// Collects the regions a widget is asked to repaint.
class PaintedRegions : public QObject {
public:
    explicit PaintedRegions(QWidget* xWidget) { xWidget->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* xEvent) override {
        if (xEvent->type() == QEvent::Paint)
            region += static_cast<QPaintEvent*>(xEvent)->region();
        return false;
    }
    QRegion region;
};

int LargestChange(const QImage& xBefore, const QImage& xAfter) {
    if (xBefore.size() != xAfter.size())
        return 255;
    const QImage a = xBefore.convertToFormat(QImage::Format_RGB32);
    const QImage b = xAfter.convertToFormat(QImage::Format_RGB32);
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            largest = qMax(largest, qAbs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y))));
    return largest;
}

} // namespace

class TestAccessibility : public QObject {
    Q_OBJECT

private:
    TempDir dir_;
    platform::ScriptedMessageBox boxes_;
    platform::ScriptedFileDialogs dialogs_;
    platform::MemorySettingsStore settings_;
    QString pdb_;      // a table of three fields and two records, without ".pdb"
    QString text_;     // a comma-delimited text of two columns
    QPalette palette_; // the application's own, put back after each case

    // The windows a case opens; deleted after it.
    std::vector<std::unique_ptr<QWidget>> open_;

    template <class T> T* Keep(T* xWidget) {
        open_.emplace_back(xWidget);
        return xWidget;
    }

    frmMantenimiento* Explorer() {
        auto* explorer = Keep(new frmMantenimiento);
        explorer->OpenPDB(pdb_ + QStringLiteral(".pdb"));
        explorer->show();
        return explorer;
    }

    // A tool window in a frame area of its own, its names filled in so that its accepting
    // command is enabled.
    QWidget* ToolWindow(QMdiSubWindow* xWindow) {
        auto* area = Keep(new QMdiArea);
        area->resize(900, 700);
        area->addSubWindow(xWindow);
        area->show();
        xWindow->show();
        if (auto* source = xWindow->findChild<QLineEdit*>(QStringLiteral("txtArchivoOrigen")))
            source->setText(xWindow->windowTitle().startsWith(u"Import") ? text_ : pdb_ + QStringLiteral(".pdb"));
        xWindow->findChild<QLineEdit*>(QStringLiteral("txtArchivoDestino"))->setText(dir_.Path(QStringLiteral("out")));
        return xWindow;
    }

    QWidget* Open(const QString& xWindow) {
        if (xWindow == u"explorer")
            return Explorer();
        if (xWindow == u"Update value") {
            auto* dialog = Keep(new frmActualizarValor);
            dialog->Parametros(pdb_, 1, 0, QStringLiteral("b"));
            dialog->show();
            return dialog;
        }
        if (xWindow == u"Find") {
            frmMantenimiento* explorer = Explorer();
            auto* dialog = Keep(new frmBuscarRegistro);
            dialog->Parametros(explorer->grdPDB, pdb_);
            dialog->show();
            return dialog;
        }
        if (xWindow == u"Sort Fields") {
            auto* dialog = Keep(new frmOrdenar);
            dialog->Parametros(pdb_);
            dialog->show();
            return dialog;
        }
        if (xWindow == u"export")
            return ToolWindow(new frmConvertir);
        if (xWindow == u"import") {
            auto* window = new frmImportar(std::function<void(const QString&)>());
            QWidget* shown = ToolWindow(window);
            window->LoadPreview(); // a type list for each column
            return shown;
        }
        if (xWindow == u"new database") {
            QWidget* window = ToolWindow(new frmNuevaBase(std::function<void(const QString&)>()));
            auto* add = window->findChild<QAbstractButton*>(QStringLiteral("cmdAgregar"));
            QTest::mouseClick(add, Qt::LeftButton); // two fields, each with its type list
            QTest::mouseClick(add, Qt::LeftButton);
            return window;
        }
        auto* main = Keep(new frmInicio);
        main->show();
        return main;
    }

private slots:
    void initTestCase() {
        QVERIFY(dir_.IsValid());
        PdbFixture fixture;
        fixture.AddField(QStringLiteral("Name"), PdbFixture::String)
            .AddField(QStringLiteral("Qty"), PdbFixture::Int)
            .AddField(QStringLiteral("Paid"), PdbFixture::Boolean);
        fixture.AddRecord({QStringLiteral("b"), 2, true});
        fixture.AddRecord({QStringLiteral("a"), 1, false});
        QVERIFY(fixture.Save(dir_.Path(QStringLiteral("table.pdb"))));
        pdb_ = dir_.Path(QStringLiteral("table"));
        text_ = dir_.Path(QStringLiteral("two.csv"));
        QFile text(text_);
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("Name,Qty\nb,2\na,1\n");
        text.close();
        platform::App().messageBox = &boxes_;
        platform::App().fileDialogs = &dialogs_;
        platform::App().settings = &settings_;
        palette_ = QApplication::palette();
    }

    void cleanup() {
        QApplication::setPalette(palette_);
        while (!open_.empty())
            open_.pop_back(); // the last opened (a dialog over its explorer) first
        QCOMPARE(boxes_.calls.size(), 0);
    }

    // A list or grid given the focus shows it, on a light palette and on a dark one: empty, or
    // with a current item or a selected cell (which looks the same with the focus or without).
    void listShowsFocus_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("view");
        QTest::addColumn<bool>("empty");
        QTest::addColumn<bool>("dark");
        for (const bool dark : {false, true}) {
            const char* shade = dark ? ", dark" : ", light";
            QTest::newRow(QByteArray("Sort Fields' sort list") + shade) << "Sort Fields"
                                                                        << "lstOrdenados" << true << dark;
            QTest::newRow(QByteArray("Sort Fields' field list") + shade) << "Sort Fields"
                                                                         << "lstDisponibles" << false << dark;
            QTest::newRow(QByteArray("explorer's records grid, no file") + shade) << "explorer, empty"
                                                                                  << "grdPDB" << true << dark;
            QTest::newRow(QByteArray("explorer's records grid") + shade) << "explorer"
                                                                         << "grdPDB" << false << dark;
            QTest::newRow(QByteArray("explorer's schema grid") + shade) << "explorer"
                                                                        << "grdCampos" << false << dark;
            QTest::newRow(QByteArray("import preview, no source") + shade) << "import"
                                                                           << "grdVista" << true << dark;
            QTest::newRow(QByteArray("new database's field grid") + shade) << "new database"
                                                                           << "grdCampos" << true << dark;
        }
    }
    void listShowsFocus() {
        QFETCH(QString, window);
        QFETCH(QString, view);
        QFETCH(bool, empty);
        QFETCH(bool, dark);
        if (dark)
            QApplication::setPalette(testsupport::DarkPalette());
        QWidget* shown = nullptr;
        if (window == u"Sort Fields" || window == u"explorer")
            shown = Open(window);
        else if (window == u"explorer, empty")
            shown = Keep(new frmMantenimiento);
        else if (window == u"import")
            shown = Keep(new frmImportar(std::function<void(const QString&)>()));
        else
            shown = Keep(new frmNuevaBase(std::function<void(const QString&)>()));
        shown->show();
        auto* list = shown->findChild<QAbstractItemView*>(view);
        QVERIFY(list);
        QApplication::setActiveWindow(shown->window());
        QVERIFY(QTest::qWaitForWindowActive(shown->window()));
        QCOMPARE(list->model()->rowCount() == 0, empty);
        list->clearFocus();
        QTRY_VERIFY(!list->hasFocus());
        const QImage unfocused = list->grab().toImage();

        list->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(list->hasFocus());
        // Told apart at a glance: a change in brightness of a fifth of the range at least.
        QTRY_VERIFY2(LargestChange(unfocused, list->grab().toImage()) >= 50, qPrintable(view));
    }

    // The focus frame coming and going repaints the grid's edges only, not its headings, which
    // do not change with the focus: a dialog opening over the records grid and closing again
    // repainted every heading and scroll bar besides the cells.
    void focusFrameRepaintsEdgesOnly() {
        QWidget* shown = Open(QStringLiteral("explorer"));
        auto* grid = shown->findChild<QTableView*>(QStringLiteral("grdPDB"));
        QVERIFY(grid);
        QApplication::setActiveWindow(shown->window());
        QVERIFY(QTest::qWaitForWindowActive(shown->window()));
        grid->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(grid->hasFocus());
        QTest::qWait(50); // the first paints are over

        QWidget* headings = grid->horizontalHeader()->viewport();
        PaintedRegions painted(headings);
        grid->clearFocus();
        QTRY_VERIFY(!grid->hasFocus());
        QTest::qWait(50);
        grid->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(grid->hasFocus());
        QTest::qWait(50);
        QVERIFY2(!painted.region.contains(headings->rect().center()), "the headings were repainted");
    }

    // A toolbar button reached by Tab shows the focus, on a light palette and on a dark one.
    void toolbarButtonShowsFocus_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("dark");
        for (const bool dark : {false, true})
            for (const char* window : {"Sort Fields", "main window"})
                QTest::newRow(QByteArray(window) + (dark ? ", dark" : ", light"))
                    << QString::fromLatin1(window) << dark;
    }
    void toolbarButtonShowsFocus() {
        QFETCH(QString, window);
        QFETCH(bool, dark);
        if (dark)
            QApplication::setPalette(testsupport::DarkPalette());
        QWidget* shown = Open(window);
        QApplication::setActiveWindow(shown->window());
        QVERIFY(QTest::qWaitForWindowActive(shown->window()));
        auto* toolbar = shown->findChild<platform::ToolbarControl*>(QStringLiteral("tlbOpciones"));
        QVERIFY(toolbar);
        for (QAction* action : toolbar->actions()) {
            QWidget* button = toolbar->widgetForAction(action);
            if (!button || !action->isVisible() || action->isSeparator())
                continue;
            button->clearFocus();
            QTRY_VERIFY(!button->hasFocus());
            const QImage unfocused = button->grab().toImage();
            button->setFocus(Qt::TabFocusReason);
            QTRY_VERIFY(button->hasFocus());
            QTRY_VERIFY2(LargestChange(unfocused, button->grab().toImage()) >= 50, qPrintable(action->toolTip()));
        }
    }

    // A window opens with the focus on its first control, not on a toolbar button, which Tab
    // reaches after the controls: Enter then does what the window is for, not a button's command.
    // (The main window has no control but its toolbar.)
    void firstFocusOnAControl_data() {
        QTest::addColumn<QString>("window");
        for (const char* window :
             {"explorer", "Update value", "Find", "Sort Fields", "export", "import", "new database"})
            QTest::newRow(window) << QString::fromLatin1(window);
    }
    void firstFocusOnAControl() {
        QFETCH(QString, window);
        QWidget* shown = Open(window);
        shown->window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(shown->window()));
        QTRY_VERIFY(QApplication::focusWidget() != nullptr);
        QWidget* focus = QApplication::focusWidget();
        QVERIFY2(!qobject_cast<platform::ToolbarControl*>(focus->parentWidget()),
                 qPrintable(focus->accessibleName() + QLatin1Char('/') + focus->toolTip()));
    }

    void everyControlTold_data() {
        QTest::addColumn<QString>("window");
        for (const char* window :
             {"explorer", "Update value", "Find", "Sort Fields", "export", "import", "new database", "main window"})
            QTest::newRow(window) << QString::fromLatin1(window);
    }
    void everyControlTold() {
        QFETCH(QString, window);
        QWidget* shown = Open(window);
        QVERIFY(QTest::qWaitForWindowExposed(shown->window()));
        const QStringList faults = Faults(shown);
        QVERIFY2(faults.isEmpty(), qPrintable(QLatin1Char('\n') + faults.join(QLatin1Char('\n'))));
    }

    // Nothing is cut or covered, at the scale the screen is run at (the test runs at 1, 1.5 and 2).
    void nothingCut_data() { everyControlTold_data(); }
    void nothingCut() {
        QFETCH(QString, window);
        QWidget* shown = Open(window);
        QVERIFY(QTest::qWaitForWindowExposed(shown->window()));
        const QStringList faults = CutOrCovered(shown) + FrameSidesMissing(shown);
        QVERIFY2(faults.isEmpty(), qPrintable(QLatin1Char('\n') + faults.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(TestAccessibility)
#include "test_accessibility.moc"
