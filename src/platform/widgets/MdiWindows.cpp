// Child windows of a QMdiArea: cascade, tiles in stripes, and the Window menu's list.
#include "platform/widgets/MdiWindows.h"

#include "platform/widgets/Pictures.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QStyle>

namespace platform {

namespace {

// Set as a property on the actions AppendWindowList adds, so that ClearWindowList can find them
// and leave the menu's other items alone.
const char* const kWindowListItem = "qmWindowListItem";

// Creation order keeps a window's place independent of which one was used last. Maximised windows
// are included, so both arrangements restore them first.
QList<QMdiSubWindow*> ArrangedWindows(QMdiArea* xArea) {
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* window : xArea->subWindowList(QMdiArea::CreationOrder))
        if (window->isVisible() && !window->isMinimized())
            windows.append(window);
    return windows;
}

} // namespace

// Each window one title bar below and right of the one before, the active one last (on top).
// A window that can be resized gets the size the area leaves for the last of the pile, the
// same for all; one of fixed size keeps it.
static void Cascade(QMdiArea* xArea) {
    QList<QMdiSubWindow*> windows = ArrangedWindows(xArea);
    if (windows.isEmpty())
        return;
    // With no active window, or one that is hidden or minimised, removeOne finds nothing and the
    // creation order stands.
    if (QMdiSubWindow* active = xArea->activeSubWindow(); windows.removeOne(active))
        windows.append(active);
    const QRect area = xArea->viewport()->rect();
    const int step =
        qMax(16, windows.first()->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, windows.first()));
    const int n = int(windows.size());
    // With an area 1000 wide, a step of 30 and 4 windows, the width is 1000 - 90 = 910. Half the
    // area is the floor, so a long pile doesn't shrink its windows to nothing.
    const QSize usable(qMax(area.width() - step * (n - 1), area.width() / 2),
                       qMax(area.height() - step * (n - 1), area.height() / 2));
    for (int i = 0; i < n; ++i) {
        QMdiSubWindow* window = windows[i];
        if (window->isMaximized())
            window->showNormal();
        const bool fixed = window->minimumSize() == window->maximumSize();
        QSize size = fixed ? window->size() : usable.expandedTo(window->minimumSize());
        // Offsets wrap round where a window would pass the area's edge: 300 high with a window of
        // 250 gives 60 % 51 = 9 for the third at step 30. The qMax keeps the divisor positive when
        // a window is larger than the area, which then puts it at 0.
        const QPoint place((step * i) % qMax(1, area.width() - size.width() + 1),
                           (step * i) % qMax(1, area.height() - size.height() + 1));
        window->setGeometry(QRect(place, size));
        // Raising in list order is what leaves the last window, the active one, on top.
        window->raise();
    }
}

void ArrangeMdi(QMdiArea* xArea, int xCode) {
    if (!xArea)
        return;
    if (xCode == vbCascade) {
        Cascade(xArea);
        return;
    }
    if (xCode != vbTileHorizontal && xCode != vbTileVertical)
        return;
    const QList<QMdiSubWindow*> windows = ArrangedWindows(xArea);
    if (windows.isEmpty())
        return;
    const QRect area = xArea->viewport()->rect();
    const int n = int(windows.size());
    for (int i = 0; i < n; ++i) {
        QMdiSubWindow* window = windows[i];
        if (window->isMaximized())
            window->showNormal();
        QRect place;
        if (xCode == vbTileHorizontal) {
            // Each edge is computed from the whole height, so neighbours share it and rounding
            // leaves no gap: 500 over 3 windows gives edges 0, 166, 333, 500.
            const int top = area.height() * i / n, bottom = area.height() * (i + 1) / n;
            place = QRect(0, top, area.width(), bottom - top);
        } else {
            const int left = area.width() * i / n, right = area.width() * (i + 1) / n;
            place = QRect(left, 0, right - left, area.height());
        }
        window->setGeometry(place);
    }
}

// Adds to whatever is there, so a menu being refreshed needs ClearWindowList first or the windows
// are listed twice.
void AppendWindowList(QMenu* xMenu, QMdiArea* xArea) {
    if (!xMenu || !xArea)
        return;
    const QList<QMdiSubWindow*> windows = xArea->subWindowList(QMdiArea::CreationOrder);
    if (windows.isEmpty())
        return;
    QAction* separator = xMenu->addSeparator();
    separator->setProperty(kWindowListItem, true);
    int number = 0;
    for (QMdiSubWindow* window : windows) {
        ++number;
        // A window that shows a widget of its own takes that widget's caption; a tool window
        // holds a plain client area and carries the caption itself.
        QString caption = window->widget() ? window->widget()->windowTitle() : QString();
        if (caption.isEmpty())
            caption = window->windowTitle();
        // A single ampersand in a caption would be taken as a shortcut mark and not shown.
        caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
        // Only 1 to 9 get a shortcut digit. The caption is joined on after arg(), so a "%1" inside
        // it stays as it is.
        const QString label =
            (number < 10 ? QStringLiteral("&%1 ").arg(number) : QStringLiteral("%1 ").arg(number)) + caption;
        QAction* item = xMenu->addAction(label);
        item->setProperty(kWindowListItem, true);
        item->setCheckable(true);
        item->setChecked(window == xArea->activeSubWindow());
        // The window or the area may be destroyed while the item is still in the menu; the guarded
        // pointers then turn null and choosing it does nothing.
        QPointer<QMdiSubWindow> target(window);
        QPointer<QMdiArea> area(xArea);
        QObject::connect(item, &QAction::triggered, xMenu, [target, area] {
            if (target && area)
                area->setActiveSubWindow(target);
        });
    }
}

void ClearWindowList(QMenu* xMenu) {
    if (!xMenu)
        return;
    // actions() returns a list of its own, so removing items doesn't disturb the loop.
    for (QAction* action : xMenu->actions())
        if (action->property(kWindowListItem).toBool()) {
            xMenu->removeAction(action);
            delete action;
        }
}

void SetUpToolWindow(QMdiSubWindow* xWindow, const QString& xCaption, const QString& xPicture) {
    xWindow->setAttribute(Qt::WA_DeleteOnClose);
    xWindow->setWindowTitle(xCaption);
    xWindow->setWindowIcon(Picture(xPicture));
    xWindow->setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                            Qt::WindowCloseButtonHint);
}

} // namespace platform
