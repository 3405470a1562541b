// Child windows of a QMdiArea: cascade, tiles in stripes, and the Window menu's list.
#include "platform/widgets/MdiWindows.h"

#include "platform/widgets/Pictures.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>

namespace platform {

namespace {

const char* const kWindowListItem = "qmWindowListItem";

QList<QMdiSubWindow*> ArrangedWindows(QMdiArea* xArea) {
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* window : xArea->subWindowList(QMdiArea::CreationOrder))
        if (window->isVisible() && !window->isMinimized())
            windows.append(window);
    return windows;
}

} // namespace

void ArrangeMdi(QMdiArea* xArea, int xCode) {
    if (!xArea)
        return;
    if (xCode == vbCascade) {
        xArea->cascadeSubWindows();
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
            const int top = area.height() * i / n, bottom = area.height() * (i + 1) / n;
            place = QRect(0, top, area.width(), bottom - top);
        } else {
            const int left = area.width() * i / n, right = area.width() * (i + 1) / n;
            place = QRect(left, 0, right - left, area.height());
        }
        window->setGeometry(place);
    }
}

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
        QString caption = window->widget() ? window->widget()->windowTitle() : window->windowTitle();
        caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
        const QString label =
            (number < 10 ? QStringLiteral("&%1 ").arg(number) : QStringLiteral("%1 ").arg(number)) + caption;
        QAction* item = xMenu->addAction(label);
        item->setProperty(kWindowListItem, true);
        item->setCheckable(true);
        item->setChecked(window == xArea->activeSubWindow());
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
