// The print preview window: a report's pages drawn one at a time, when they are looked at, by
// the same report code that prints, on a canvas that paints an image of the page.
#pragma once

#include <functional>

class QWidget;

namespace platform {

class IPrinterCanvas;

// A report that draws any of its pages on demand.
class IPagedReport {
public:
    virtual ~IPagedReport() = default;
    // Lays the report out on xCanvas (its paper and orientation as set); the number of pages.
    virtual int Prepare(IPrinterCanvas& xCanvas) = 0;
    // Draws page xPage (from 1) on xCanvas.
    virtual void DrawPage(IPrinterCanvas& xCanvas, int xPage) = 0;
};

// Shows the preview modal on the program's paper, at first on page 1; xPrint runs when its Print
// button is pressed. It returns once the window is closed.
void ShowPrintPreview(QWidget* xParent, IPagedReport& xReport, const std::function<void()>& xPrint);

} // namespace platform
