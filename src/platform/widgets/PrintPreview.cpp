// The print preview window around the report.
#include "platform/widgets/PrintPreview.h"

#include "platform/AppContext.h"
#include "platform/PrintDialogs.h"
#include "platform/widgets/PrinterCanvas.h"
#include "platform/widgets/QtPrinting.h"

#include <QPageLayout>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace platform {

namespace {

// Puts a canvas and a print dialog in the application context for one report, and the ones
// that were there back afterwards.
class BoundPrinter {
public:
    BoundPrinter(IPrinterCanvas* xCanvas, IPrintDialogs* xDialogs)
        : canvas_(App().printer), dialogs_(App().printDialogs) {
        App().printer = xCanvas;
        App().printDialogs = xDialogs;
    }
    ~BoundPrinter() {
        App().printer = canvas_;
        App().printDialogs = dialogs_;
    }

private:
    IPrinterCanvas* canvas_;
    IPrintDialogs* dialogs_;
};

} // namespace

void ShowPrintPreview(QWidget* xParent, const std::function<void()>& xReport) {
    QPrinter printer(QPrinter::HighResolution);
    QtPrinting::PreparePrinter(printer);
    QPrintPreviewDialog preview(&printer, xParent);
    preview.setWindowTitle(QStringLiteral("Print Preview"));
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, [&xReport](QPrinter* xPrinter) {
        PrinterCanvas canvas(xPrinter);
        PresetPrintDialogs confirm(xPrinter->pageLayout().orientation() == QPageLayout::Landscape ? vbPRORLandscape
                                                                                                  : vbPRORPortrait);
        // Printed from the preview: the range chosen in its print dialog.
        if (xPrinter->printRange() == QPrinter::PageRange) {
            confirm.fromPage = xPrinter->fromPage();
            confirm.toPage = xPrinter->toPage();
        }
        BoundPrinter bound(&canvas, &confirm);
        xReport();
    });
    preview.exec();
}

} // namespace platform
