// The print dialog on QPrintDialog, bound to the program's printer and its canvas.
#include "platform/widgets/QtPrinting.h"

#include "platform/AppContext.h"
#include "platform/MessageBox.h"
#include "platform/paint/PainterCanvas.h"
#include "platform/widgets/PrinterCanvas.h"
#include "safefile/TargetRules.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>

namespace platform {

namespace {

// More pages than any report has: a table holds at most 65,535 records, one line each.
constexpr int kLastPageOffered = 999999;

// The dialog is for the user to work in, so it shows the normal pointer even while the
// report's busy pointer is up.
class NormalPointer {
public:
    NormalPointer() { QGuiApplication::setOverrideCursor(QCursor(Qt::ArrowCursor)); }
    ~NormalPointer() { QGuiApplication::restoreOverrideCursor(); }
};

} // namespace

QtPrinting::QtPrinting() = default;

QtPrinting::~QtPrinting() {
    if (canvas_ && App().printer == canvas_.get())
        App().printer = nullptr;
}

QPrinter& QtPrinting::Printer() {
    if (!printer_) {
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
        PreparePrinter(*printer_);
        canvas_ = std::make_unique<PrinterCanvas>(printer_.get());
    }
    return *printer_;
}

void QtPrinting::PreparePrinter(QPrinter& xPrinter) {
    if (xPrinter.outputFormat() == QPrinter::PdfFormat)
        xPrinter.setPageMargins(PainterCanvas::PdfMargins(), QPageLayout::Point);
}

PrintDialogResult QtPrinting::ShowPrinter(const PrintDialogRequest& xRequest) {
    QPrinter& printer = Printer();
    printer.setPageOrientation(xRequest.orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
    QPrintDialog dialog(&printer, QApplication::activeWindow());
    if (xRequest.flags & cdlPDNoSelection)
        dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    if (xRequest.flags & cdlPDPageNums) {
        // A range of pages is offered, with every page chosen: the pages printed are the ones
        // the user asks for, and a user who only presses Print gets the whole report.
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
        dialog.setMinMax(1, kLastPageOffered);
    }
    dialog.setPrintRange(QAbstractPrintDialog::AllPages);
    int answer;
    {
        NormalPointer pointer;
        answer = dialog.exec();
    }
    PrintDialogResult result;
    if (answer != QDialog::Accepted)
        return result;
    if (printer.outputFormat() == QPrinter::PdfFormat) {
        const QFileInfo file(printer.outputFileName());
        if (printer.outputFileName().isEmpty() || !file.absoluteDir().exists()) {
            result.outcome = PrintDialogResult::Failed;
            result.errorNumber = cdlInvalidFileName;
            result.description = QStringLiteral("Invalid file name: %1").arg(QDir::toNativeSeparators(file.filePath()));
            return result;
        }
        // The database would be lost under its own report, whichever name or link leads to it.
        for (const QString& source : App().printSources) {
            if (safefile::SameFile(source, printer.outputFileName())) {
                MsgBox(QStringLiteral("The target file %1 is the source database itself.")
                           .arg(QDir::toNativeSeparators(printer.outputFileName())),
                       QStringLiteral("Print"), vbOKOnly, vbExclamation);
                return result;
            }
        }
    } else if (!printer.isValid()) {
        result.outcome = PrintDialogResult::Failed;
        result.errorNumber = cdlPrinterNotFound;
        result.description = QStringLiteral("Printer not found");
        return result;
    }
    App().printer = canvas_.get();
    result.outcome = PrintDialogResult::Printed;
    result.orientation = printer.pageLayout().orientation() == QPageLayout::Landscape ? 2 : 1;
    if (printer.printRange() == QPrinter::PageRange) {
        result.fromPage = printer.fromPage();
        result.toPage = printer.toPage();
    }
    return result;
}

} // namespace platform
