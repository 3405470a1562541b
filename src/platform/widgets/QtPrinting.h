// The program's printer: one QPrinter, the print dialog that chooses it (QPrintDialog) and the
// printer canvas bound to it, so that what the dialog chose is what the canvas prints on.
#pragma once

#include "platform/PrintDialogs.h"
#include "platform/widgets/PrinterCanvas.h"

#include <QPrinter>

namespace platform {

class QtPrinting : public IPrintDialogs {
public:
    QtPrinting();

    PrintDialogResult ShowPrinter(const PrintDialogRequest& xRequest) override;
    PrinterCanvas& Canvas() { return canvas_; }
    QPrinter& Printer() { return printer_; }

    // Settings every printer of the program starts with: the printable area of a common
    // printer (a quarter of an inch all round) where the device itself gives none, as in a PDF file.
    static void PreparePrinter(QPrinter& xPrinter);

private:
    QPrinter printer_;
    PrinterCanvas canvas_;
};

} // namespace platform
