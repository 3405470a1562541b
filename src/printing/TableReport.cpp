// The table report's lines, title and unattended run.
#include "printing/TableReport.h"

#include "platform/AppContext.h"
#include "platform/CommonDialog.h"
#include "platform/PrintDialogs.h"

#include <QFileInfo>

namespace printing {

namespace {

// Fills the header and footer lines once, in the constructor, and hands them to
// modImpresionGRD::OutImpresion for a run. The printer and print dialogs are application-wide
// pointers, so PrintWithoutDialogs swaps both for the length of the call. Runs may nest but must
// end in reverse order, or the wrong pointers are put back.
constexpr qint32 kCentred = 2;

// Points the application's printer and print dialogs at a run's own, and back when it ends.
class RunDevices {
public:
    RunDevices(platform::IPrinterCanvas& xPrinter, platform::IPrintDialogs& xDialogs)
        : printer_(platform::App().printer), dialogs_(platform::App().printDialogs) {
        platform::App().printer = &xPrinter;
        platform::App().printDialogs = &xDialogs;
    }
    // Runs on an exception as well, so a failed print does not leave the application pointing at
    // the run's devices.
    ~RunDevices() {
        platform::App().printer = printer_;
        platform::App().printDialogs = dialogs_;
    }
    // A copy would put the saved pointers back a second time.
    RunDevices(const RunDevices&) = delete;
    RunDevices& operator=(const RunDevices&) = delete;

private:
    platform::IPrinterCanvas* printer_;
    platform::IPrintDialogs* dialogs_;
};

} // namespace

TableReport::TableReport() {
    AddHeaderLines(encabezado_);
    AddFooterLines(pie_);
}

QString TableReport::TitleOf(const QString& xDatabase) {
    QString name = xDatabase;
    // "data/Sales.PDB" gives "Sales" and "stock.old.pdb" gives "stock.old", as only this ending is
    // cut.
    if (name.endsWith(QLatin1StringView(".pdb"), Qt::CaseInsensitive))
        name.chop(4);
    return QFileInfo(name).fileName();
}

void TableReport::AddHeaderLines(clsColImpresionGrd& xEncabezado) {
    xEncabezado.Add(QStringLiteral("Data Base Report"), kCentred);
}

void TableReport::AddFooterLines(clsColImpresionGrd& xPie) {
    xPie.Add(QStringLiteral("End of Report"), kCentred);
}

bool TableReport::PrintWithoutDialogs(platform::IPrinterCanvas& xCanvas, const QString& xTitulo,
                                      const platform::IGridSource& xGrilla, int xOrientation,
                                      const modImpresionGRD::PrintOptions& xOptions) const {
    platform::PresetPrintDialogs confirm(xOrientation);
    // Declared after confirm, so it is destroyed first and restores the pointers while confirm
    // still exists.
    const RunDevices devices(xCanvas, confirm);
    platform::CommonDialog dialog;
    return modImpresionGRD::OutImpresion(xTitulo, xGrilla, dialog, encabezado_, pie_, xOptions);
}

} // namespace printing
