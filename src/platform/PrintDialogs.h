// The print dialog behind one interface, with a preset answer
// for runs that need no dialog (the print preview, the command-line tool).
#pragma once

#include <QList>
#include <QString>

#include <functional>

namespace platform {

// Print dialog option flags (Flags).
constexpr int cdlPDPageNums = 2;    // open with the page-range choice selected
constexpr int cdlPDNoSelection = 4; // no choice of printing the selection
constexpr int cdlPDReturnDC = 256;  // bind the printer chosen to the printer canvas

// Error numbers of a failing print dialog.
constexpr int cdlInvalidFileName = 20477;
constexpr int cdlPrinterNotFound = 28660;

struct PrintDialogRequest {
    int flags = 0;
    int orientation = 1; // a PrinterOrientation
};

struct PrintDialogResult {
    enum Outcome { Printed, Cancelled, Failed };
    Outcome outcome = Cancelled;
    int orientation = 1; // chosen, when Printed
    int errorNumber = 0; // when Failed
    QString description; // when Failed
    int fromPage = 0;    // the page range chosen, when Printed; 0 and 0 for every page
    int toPage = 0;
};

class IPrintDialogs {
public:
    virtual ~IPrintDialogs() = default;
    // Shows the print dialog. When it is confirmed, the printer and paper chosen are those
    // the application's printer canvas prints on.
    virtual PrintDialogResult ShowPrinter(const PrintDialogRequest& xRequest) = 0;
};

// Confirms every time with one orientation, showing nothing.
class PresetPrintDialogs : public IPrintDialogs {
public:
    explicit PresetPrintDialogs(int xOrientation = 1) : orientation(xOrientation) {}
    PrintDialogResult ShowPrinter(const PrintDialogRequest&) override {
        PrintDialogResult result;
        result.outcome = PrintDialogResult::Printed;
        result.orientation = orientation;
        result.fromPage = fromPage;
        result.toPage = toPage;
        return result;
    }
    int orientation;
    int fromPage = 0;
    int toPage = 0;
};

} // namespace platform
