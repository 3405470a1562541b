// The program's printer: one QPrinter, made when first needed, the print dialog that chooses it
// (QPrintDialog) and the printer canvas on it. Once the dialog is confirmed, that canvas is the
// application's printer canvas, so what the dialog chose is what the report prints on.
#pragma once

#include "platform/PrintDialogs.h"

#include <memory>

class QPrinter;

namespace platform {

class PrinterCanvas;

class QtPrinting : public IPrintDialogs {
public:
    QtPrinting();
    ~QtPrinting() override;

    PrintDialogResult ShowPrinter(const PrintDialogRequest& xRequest) override;

    // Settings every printer of the program starts with: for a PDF file, which has no hardware
    // margins, the printable area of PainterCanvas::PdfMargins.
    static void PreparePrinter(QPrinter& xPrinter);

private:
    QPrinter& Printer();

    std::unique_ptr<QPrinter> printer_;
    std::unique_ptr<PrinterCanvas> canvas_;
};

} // namespace platform
