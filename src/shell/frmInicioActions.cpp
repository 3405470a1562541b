// The main window's commands that open the export window and the About window.
//
// NOT YET BUILT: both are empty placeholders until the export window and the About window
// are wired here.
#include "shell/frmInicio.h"

#include "export/frmConvertir.h"

#include <QMdiArea>

void frmInicio::AbrirConvertir() {
    // A new, independent export window each time, shown without blocking.
    auto* window = new frmConvertir;
    mdiArea->addSubWindow(window);
    window->show();
}
void frmInicio::AbrirAcercaDe() {}  // placeholder: shows the About window, modal, once it exists
