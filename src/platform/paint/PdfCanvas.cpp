// The printer canvas on a PDF document of its own.
#include "platform/paint/PdfCanvas.h"

#include "platform/paint/PainterCanvas.h"
#include "platform/paint/PdfDocument.h"

namespace platform {

// Starts in portrait; ApplyOrientation turns the layout later.
PdfCanvas::PdfCanvas(QIODevice* xDevice, const QPageSize& xPaper, const QString& xTitle, const QString& xCreator)
    : device_(xDevice), layout_(xPaper, QPageLayout::Portrait, PainterCanvas::PdfMargins()), title_(xTitle),
      creator_(xCreator) {}

// Defined here because the header only declares PdfDocument, and unique_ptr needs the full type to
// delete it.
PdfCanvas::~PdfCanvas() = default;

QSizeF PdfCanvas::PaperTwips() const {
    return PainterCanvas::PageTwips(layout_.pageSize());
}

// Letter paper in portrait gives (612 - 9 - 9) * 20 = 11880 twips.
double PdfCanvas::PrintableTwips() const {
    return layout_.paintRect(QPageLayout::Point).width() * 20.0;
}

void PdfCanvas::ApplyOrientation(int xOrientation) {
    layout_.setOrientation(xOrientation == vbPRORLandscape ? QPageLayout::Landscape : QPageLayout::Portrait);
}

// The document copies the layout, so a later change of orientation does not reach it. Drawing and
// ending pages use document_ unchecked and need this call first.
void PdfCanvas::BeginDocument() {
    document_ = std::make_unique<PdfDocument>(device_, layout_, title_, creator_);
    document_->Begin();
}

void PdfCanvas::DrawText(const FontFace& xFace, double xX, double xY, const QString& xText) {
    document_->Text(xFace, xX, xY, xText);
}

void PdfCanvas::DrawLine(double xX1, double xY1, double xX2, double xY2) {
    document_->Line(xX1, xY1, xX2, xY2);
}

void PdfCanvas::EndPage() {
    document_->EndPage();
}

void PdfCanvas::EndDocument() {
    // When this raises, document_ is kept, so AbortDocument can still empty the file.
    document_->End();
    document_.reset();
}

void PdfCanvas::AbortDocument() {
    if (document_)
        document_->Abort();
    document_.reset();
}

} // namespace platform
