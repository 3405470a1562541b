// The printer canvas that writes a PDF document itself onto a device, a page at a time, with the
// paper, margins and glyph places of the painter canvas on a PDF writer.
#pragma once

#include "platform/paint/CanvasBase.h"

#include <QPageLayout>
#include <QString>

#include <memory>

class QIODevice;
class QPageSize;

namespace platform {

class PdfDocument;

class PdfCanvas : public CanvasBase {
public:
    // xTitle and xCreator go to the document's information.
    PdfCanvas(QIODevice* xDevice, const QPageSize& xPaper, const QString& xTitle, const QString& xCreator);
    ~PdfCanvas() override;

protected:
    QSizeF PaperTwips() const override;
    void ApplyOrientation(int xOrientation) override;
    double PrintableTwips() const override;
    void BeginDocument() override;
    void DrawText(const FontFace& xFace, double xX, double xY, const QString& xText) override;
    void DrawLine(double xX1, double xY1, double xX2, double xY2) override;
    void EndPage() override;
    void EndDocument() override;
    void AbortDocument() override;

private:
    QIODevice* device_;
    QPageLayout layout_;
    QString title_;
    QString creator_;
    std::unique_ptr<PdfDocument> document_;
};

} // namespace platform
