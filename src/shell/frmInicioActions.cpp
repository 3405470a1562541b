// The main window's commands that open the export, import and About windows, and the keys
// given to a window opened.
#include "shell/frmInicio.h"

#include "export/frmConvertir.h"
#include "importui/frmImportar.h"
#include "importui/frmNuevaBase.h"
#include "shell/frmSplash.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>

void frmInicio::AbrirConvertir(const QString& xSource) {
    // A new, independent export window each time, shown without blocking.
    auto* window = new frmConvertir;
    if (!xSource.isEmpty())
        window->Parametros(xSource);
    mdiArea->addSubWindow(window);
    // Its size is fixed: it opens at that size even beside a maximised explorer.
    window->showNormal();
    GiveKeysTo(window);
}

void frmInicio::AbrirImportar() {
    auto* window = new frmImportar([this](const QString& xPDB) { MantenimientoPDB(xPDB); });
    mdiArea->addSubWindow(window);
    window->showNormal();
    GiveKeysTo(window);
}

void frmInicio::AbrirNuevaBase() {
    auto* window = new frmNuevaBase([this](const QString& xPDB) { MantenimientoPDB(xPDB); });
    mdiArea->addSubWindow(window);
    window->showNormal();
    GiveKeysTo(window);
}

void frmInicio::GiveKeysTo(QMdiSubWindow* xWindow) {
    // A menu chosen by keys gives the focus, as it closes, back to the control that had it before
    // it opened (in another window), or leaves no window active: the new window takes it after
    // that, where it would start.
    QTimer::singleShot(0, xWindow, [this, xWindow] {
        if (xWindow->isAncestorOf(QApplication::focusWidget()))
            return;
        activateWindow();
        mdiArea->setActiveSubWindow(xWindow);
        QWidget* content = xWindow->widget() ? xWindow->widget() : xWindow;
        const auto takesKeys = [content](QWidget* xControl) {
            return content->isAncestorOf(xControl) && xControl->isEnabled() && xControl->isVisible() &&
                   (xControl->focusPolicy() & Qt::TabFocus);
        };
        QWidget* first = content->focusWidget();
        for (QWidget* next = content->nextInFocusChain(); !(first && takesKeys(first)) && next != content;
             next = next->nextInFocusChain())
            first = next;
        if (first && takesKeys(first))
            first->setFocus(Qt::ActiveWindowFocusReason);
    });
}

void frmInicio::AbrirAcercaDe() {
    // The About role: it closes after its time or at a key and opens nothing; this window waits.
    frmSplash about(this);
    about.Parametros(true);
    about.exec();
}
