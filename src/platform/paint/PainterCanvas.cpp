// The printer canvas on a paged paint device.
#include "platform/paint/PainterCanvas.h"

#include "platform/RuntimeError.h"

#include <QPageLayout>
#include <QPagedPaintDevice>

namespace platform {

void RaisePrinterError(const QString& xDetail) {
    throw RuntimeError(errPrinter, AppErrorSource(), QStringLiteral("Printer error: %1").arg(xDetail));
}

// Reads the device at once and keeps the pointer, so xDevice must not be null and must outlive the
// canvas, whose destructor may still end the painting on it.
PainterCanvas::PainterCanvas(QPagedPaintDevice* xDevice) : device_(xDevice) {
    SetOrientation(device_->pageLayout().orientation() == QPageLayout::Landscape ? vbPRORLandscape : vbPRORPortrait);
}

// Does nothing after EndDocument or AbortDocument; otherwise it closes the painter, ignoring a
// failure rather than throwing from a destructor.
PainterCanvas::~PainterCanvas() {
    painter_.End();
}

// Converts from the defining unit to avoid the rounding of whole points: A4's 210 mm give 210 *
// 1440 / 25.4 = 11905.5 twips, where 595 points would give 11900.
QSizeF PainterCanvas::PageTwips(const QPageSize& xPageSize) {
    const QSizeF size = xPageSize.definitionSize();
    switch (xPageSize.definitionUnits()) {
    case QPageSize::Millimeter:
        return size * (1440.0 / 25.4);
    case QPageSize::Point:
        return size * 20.0;
    case QPageSize::Inch:
        return size * 1440.0;
    default:
        return xPageSize.size(QPageSize::Point) * 20.0;
    }
}

QMarginsF PainterCanvas::PdfMargins() {
    return QMarginsF(9, 18, 9, 18);
}

QSizeF PainterCanvas::PaperTwips() const {
    return PageTwips(device_->pageLayout().pageSize());
}

// The paint rectangle follows the orientation, so in landscape this is the paper's long side less
// its margins.
double PainterCanvas::PrintableTwips() const {
    return device_->pageLayout().paintRect(QPageLayout::Point).width() * 20.0;
}

void PainterCanvas::ApplyOrientation(int xOrientation) {
    device_->setPageOrientation(xOrientation == vbPRORLandscape ? QPageLayout::Landscape : QPageLayout::Portrait);
}

void PainterCanvas::BeginDocument() {
    if (!painter_.Begin(device_))
        RaisePrinterError(QStringLiteral("the document could not be begun"));
}

void PainterCanvas::DrawText(const FontFace& xFace, double xX, double xY, const QString& xText) {
    painter_.Text(xFace, xX, xY, xText);
}

void PainterCanvas::DrawLine(double xX1, double xY1, double xX2, double xY2) {
    painter_.Line(xX1, xY1, xX2, xY2);
}

// Leaving a page starts the next one at once, so a call after the last page would add an empty
// page; EndDocument closes the last page itself.
void PainterCanvas::EndPage() {
    if (!painter_.NewPage())
        RaisePrinterError(QStringLiteral("a new page could not be begun"));
}

void PainterCanvas::EndDocument() {
    if (!painter_.End())
        RaisePrinterError(QStringLiteral("the document could not be finished"));
}

// Unlike EndDocument, ignores the result, so giving up raises no second error.
void PainterCanvas::AbortDocument() {
    painter_.End();
}

} // namespace platform
