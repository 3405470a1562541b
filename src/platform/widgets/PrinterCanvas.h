// The printer canvas on a QPrinter: paper, preview and PDF file alike. A document for a
// printer is laid out whole before the printer gets it, and one for a PDF file is written by our
// own PDF writer beside it and takes its name at the end, so a document thrown away leaves
// nothing behind.
#pragma once

#include "platform/paint/CanvasBase.h"
#include "platform/paint/GlyphPainter.h"

#include <QList>
#include <QString>

#include <memory>

class QPrinter;

namespace safefile {
class FileReplacement;
}

namespace platform {

class PdfDocument;

class PrinterCanvas : public CanvasBase {
public:
    explicit PrinterCanvas(QPrinter* xPrinter);
    ~PrinterCanvas() override;

    int Orientation() const override;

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
    enum class Mode { Direct, PdfFile, Spooled };
    struct Step {
        enum Kind { Text, Line, Page } kind;
        const FontFace* face;
        double x1, y1, x2, y2;
        QString text;
    };

    void BeginPainting();
    void Replay();
    void DiscardPartial();

    QPrinter* printer_;
    GlyphPainter painter_;
    Mode mode_ = Mode::Direct;
    QString target_; // the PDF file asked for, while its document is written beside it
    std::unique_ptr<safefile::FileReplacement> partial_; // that file being written
    std::unique_ptr<PdfDocument> document_;              // written into it
    QList<Step> steps_;
};

} // namespace platform
