// The explorer's Table > Design command: the design window on the file shown, then a reread of
// the file with its new fields.
#include "explorer/frmMantenimiento.h"

#include "explorer/ExplorerMessages.h"
#include "explorer/frmDiseno.h"
#include "platform/widgets/FocusKeeper.h"

void frmMantenimiento::DesignTable() {
    if (!FileStillThere())
        return;
    const platform::FocusKeeper focus;
    frmDiseno dialog(this);
    if (!dialog.Parametros(fileShown_)) {
        ShowWarning(explorer::kFileIsNotPdb);
        return;
    }
    dialog.exec();
    // The change was written as the dialog closed: the grids take the new fields.
    if (dialog.IsChanged())
        RefreshTable();
}
