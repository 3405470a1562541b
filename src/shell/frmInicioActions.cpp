// The main window's commands that open the export, import and About windows.
#include "shell/frmInicio.h"

#include "export/frmConvertir.h"
#include "importui/frmImportar.h"
#include "importui/frmNuevaBase.h"
#include "shell/frmSplash.h"

#include <QMdiArea>

void frmInicio::AbrirConvertir(const QString& xSource) {
    // A new, independent export window each time, shown without blocking.
    auto* window = new frmConvertir;
    if (!xSource.isEmpty())
        window->Parametros(xSource);
    mdiArea->addSubWindow(window);
    // Its size is fixed: it opens at that size even beside a maximised explorer.
    window->showNormal();
}

void frmInicio::AbrirImportar() {
    auto* window = new frmImportar([this](const QString& xPDB) { MantenimientoPDB(xPDB); });
    mdiArea->addSubWindow(window);
    window->showNormal();
}

void frmInicio::AbrirNuevaBase() {
    auto* window = new frmNuevaBase([this](const QString& xPDB) { MantenimientoPDB(xPDB); });
    mdiArea->addSubWindow(window);
    window->showNormal();
}

void frmInicio::AbrirAcercaDe() {
    // The About role: it closes after its time or at a key and opens nothing; this window waits.
    frmSplash about(this);
    about.Parametros(true);
    about.exec();
}
