// The printer canvas on a paged paint device (a PDF file written with QPdfWriter, or any other):
// the paper and orientation are the device's, the drawing goes straight to it.
#pragma once

#include "platform/paint/CanvasBase.h"
#include "platform/paint/GlyphPainter.h"

#include <QMarginsF>
#include <QPageSize>

class QPagedPaintDevice;

namespace platform {

class PainterCanvas : public CanvasBase {
public:
    explicit PainterCanvas(QPagedPaintDevice* xDevice);
    ~PainterCanvas() override;

    // A page size in twips, portrait, from the size it is defined in.
    static QSizeF PageTwips(const QPageSize& xPageSize);
    // The printable area given to a PDF page, which has no hardware margins, in points: a
    // quarter of an inch above and below, an eighth at the sides. A report's headings reach 50
    // twips a column past the paper's width less 700, so a narrow left margin keeps up to ten
    // columns on the paper.
    static QMarginsF PdfMargins();

protected:
    QSizeF PaperTwips() const override;
    void ApplyOrientation(int xOrientation) override;
    double PrintableTwips() const override;
    void BeginDocument() override;
    void DrawText(const FontFace& xFace, double xX, double xY, const QString& xText) override;
    void DrawLine(double xX1, double xY1, double xX2, double xY2) override;
    void EndPage() override;
    // The device's document is ended in both cases; throwing it away is the device owner's
    // part (for a file: removing it).
    void EndDocument() override;
    void AbortDocument() override;

private:
    QPagedPaintDevice* device_;
    GlyphPainter painter_;
};

// The error a failing device raises.
[[noreturn]] void RaisePrinterError(const QString& xDetail);

} // namespace platform
