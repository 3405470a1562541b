// The printer canvas on a QPrinter.
#include "platform/widgets/PrinterCanvas.h"

#include "platform/AppContext.h"
#include "platform/paint/PainterCanvas.h"
#include "platform/paint/PdfDocument.h"
#include "safefile/FileReplacement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPaintEngine>
#include <QPrinter>

#include <memory>

namespace platform {

// Sends a report's text and lines to a QPrinter in one of three ways: painted at once, written as
// PDF into a partial file, or recorded as steps and painted at the end. BeginDocument picks the
// mode, and the later drawing, page and end calls follow it. EndDocument replays the steps or puts
// the finished PDF in the target's place, while AbortDocument drops what has been gathered. The
// printer is borrowed and has to outlive the canvas.
PrinterCanvas::PrinterCanvas(QPrinter* xPrinter) : printer_(xPrinter) {}

PrinterCanvas::~PrinterCanvas() {
    // Done here and not left to the base class, from whose destructor a virtual call no longer
    // reaches this class's AbortDocument.
    KillDoc();
}

int PrinterCanvas::Orientation() const {
    // Read from the printer at each call, so a change made in the print dialog is seen.
    return printer_->pageLayout().orientation() == QPageLayout::Landscape ? vbPRORLandscape : vbPRORPortrait;
}

QSizeF PrinterCanvas::PaperTwips() const {
    return PainterCanvas::PageTwips(printer_->pageLayout().pageSize());
}

double PrinterCanvas::PrintableTwips() const {
    return printer_->pageLayout().paintRect(QPageLayout::Point).width() * 20.0;
}

void PrinterCanvas::ApplyOrientation(int xOrientation) {
    printer_->setPageOrientation(xOrientation == vbPRORLandscape ? QPageLayout::Landscape : QPageLayout::Portrait);
}

void PrinterCanvas::BeginDocument() {
    steps_.clear();
    const QPaintEngine* engine = printer_->paintEngine();
    if (engine && engine->type() == QPaintEngine::Picture) {
        mode_ = Mode::Direct; // a print preview: its pages are only pictures
    } else if (printer_->outputFormat() == QPrinter::PdfFormat && !printer_->outputFileName().isEmpty()) {
        mode_ = Mode::PdfFile;
        target_ = printer_->outputFileName();
        const QFileInfo info(target_);
        // The document is written into a new file beside the target, which the printer opens
        // by its name.
        partial_ = std::make_unique<safefile::FileReplacement>(target_);
        for (const QString& source : App().printSources)
            partial_->Protect(source);
        // For a target named report.pdf the pattern is .report.pdf.XXXXXX.part.
        if (!partial_->Create(QStringLiteral(".%1.XXXXXX.part").arg(info.fileName()))) {
            // The reason is copied first, because the reset destroys the object that holds it.
            const QString why = partial_->Why();
            partial_.reset();
            RaisePrinterError(QStringLiteral("%1 cannot be written: %2").arg(QDir::toNativeSeparators(target_), why));
        }
        // The PDF is written by our own writer, on the printer's paper, orientation and margins,
        // its glyphs where the printer's painting would put them.
        document_ = std::make_unique<PdfDocument>(&partial_->File(), printer_->pageLayout(), printer_->docName(),
                                                  printer_->creator(), printer_->resolution());
        try {
            document_->Begin();
        } catch (...) {
            // The writer goes before the file it writes into; the error then passes on to the
            // caller.
            document_.reset();
            DiscardPartial();
            throw;
        }
        return;
    } else {
        // The printer is not touched yet: painting begins in Replay. A PDF printer without a file
        // name also ends up here.
        mode_ = Mode::Spooled;
        return;
    }
    BeginPainting();
}

void PrinterCanvas::BeginPainting() {
    if (!painter_.Begin(printer_))
        RaisePrinterError(QStringLiteral("the printer did not accept the document"));
}

// Throws away the file begun beside the one asked for.
void PrinterCanvas::DiscardPartial() {
    target_.clear();
    partial_.reset();
}

// A recorded step keeps the address of the face, not a copy, so a face has to stay alive until the
// document has ended.
void PrinterCanvas::DrawText(const FontFace& xFace, double xX, double xY, const QString& xText) {
    if (mode_ == Mode::PdfFile)
        document_->Text(xFace, xX, xY, xText);
    else if (mode_ == Mode::Spooled)
        steps_.append({Step::Text, &xFace, xX, xY, 0, 0, xText});
    else
        painter_.Text(xFace, xX, xY, xText);
}

void PrinterCanvas::DrawLine(double xX1, double xY1, double xX2, double xY2) {
    if (mode_ == Mode::PdfFile)
        document_->Line(xX1, xY1, xX2, xY2);
    else if (mode_ == Mode::Spooled)
        steps_.append({Step::Line, nullptr, xX1, xY1, xX2, xY2, {}});
    else
        painter_.Line(xX1, xY1, xX2, xY2);
}

void PrinterCanvas::EndPage() {
    if (mode_ == Mode::PdfFile)
        document_->EndPage();
    else if (mode_ == Mode::Spooled)
        steps_.append({Step::Page, nullptr, 0, 0, 0, 0, {}});
    else if (!painter_.NewPage())
        RaisePrinterError(QStringLiteral("a new page could not be begun"));
}

// Paints the recorded steps in their order. If a step throws, the list is left for AbortDocument
// to clear.
void PrinterCanvas::Replay() {
    BeginPainting();
    for (const Step& step : steps_) {
        switch (step.kind) {
        case Step::Text:
            painter_.Text(*step.face, step.x1, step.y1, step.text);
            break;
        case Step::Line:
            painter_.Line(step.x1, step.y1, step.x2, step.y2);
            break;
        case Step::Page:
            if (!painter_.NewPage())
                RaisePrinterError(QStringLiteral("a new page could not be begun"));
            break;
        }
    }
    steps_.clear();
}

void PrinterCanvas::EndDocument() {
    if (mode_ != Mode::PdfFile) {
        if (mode_ == Mode::Spooled)
            Replay();
        if (!painter_.End())
            RaisePrinterError(QStringLiteral("the document could not be finished"));
        return;
    }
    document_->End(); // a failure leaves the document open, for AbortDocument
    document_.reset();
    // Copied because DiscardPartial clears target_, and the message below still needs the name.
    const QString target = target_;
    // The target is replaced only after the flush has succeeded, so an incompletely written file
    // does not take its place.
    const bool placed = partial_->File().flush() && partial_->PutInPlace(safefile::FileReplacement::Existing::Replace);
    DiscardPartial();
    if (!placed)
        RaisePrinterError(QStringLiteral("%1 could not be written").arg(QDir::toNativeSeparators(target)));
}

// Has to work at any stage: the document and the partial file may already be gone, as after a
// failed begin. The writer is released before its file here too.
void PrinterCanvas::AbortDocument() {
    steps_.clear();
    painter_.End();
    if (document_)
        document_->Abort();
    document_.reset();
    if (mode_ == Mode::PdfFile && partial_)
        DiscardPartial();
}

} // namespace platform
