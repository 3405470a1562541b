// The explorer's print command, and its print preview: the records grid as a report titled
// with the window's caption, with "Data Base Report" under the title and "End of Report" after it.
#include "explorer/frmMantenimiento.h"

#include "platform/AppContext.h"
#include "platform/CommonDialog.h"
#include "platform/widgets/GridControl.h"
#include "platform/widgets/PrintPreview.h"
#include "printing/clsColImpresionGrd.h"
#include "printing/modImpresionGRD.h"

#include <exception>
#include <memory>

namespace {

// Runs one step of the command; an error it raises is dropped and the command goes on.
template <class Step> void IgnoringErrors(Step&& xStep) {
    try {
        xStep();
    } catch (const std::exception&) {
    }
}

} // namespace

void frmMantenimiento::PrintTable() {
    std::unique_ptr<clsColImpresionGrd> encabezado;
    std::unique_ptr<clsColImpresionGrd> pie;
    IgnoringErrors([&] { encabezado = std::make_unique<clsColImpresionGrd>(); });
    IgnoringErrors([&] { pie = std::make_unique<clsColImpresionGrd>(); });
    if (encabezado)
        IgnoringErrors([&] { encabezado->Add(QStringLiteral("Data Base Report"), 2); });
    if (pie)
        IgnoringErrors([&] { pie->Add(QStringLiteral("End of Report"), 2); });
    // A print to a file never takes the place of the database shown.
    platform::App().printSources = {fileShown_};
    if (encabezado && pie)
        IgnoringErrors([&] { modImpresionGRD::OutImpresion(windowTitle(), *grdPDB, *dlgArchivo, *encabezado, *pie); });
    platform::App().printSources.clear();
    // The collections are released here, whatever happened above.
}

void frmMantenimiento::PreviewTable() {
    platform::ShowPrintPreview(this, [this] { PrintTable(); });
}
