// The canvas state shared by every printer canvas.
#include "platform/paint/CanvasBase.h"

#include "platform/RuntimeError.h"

#include <QSizeF>

#include <cmath>

namespace platform {

namespace {

// Keeps the pen, font, page count and open flag, and leaves the output itself to the virtual calls
// of a derived canvas. Print, Line and NewPage go through EnsureDocument, which begins a document
// when none is open; EndDoc or KillDoc closes it and resets page and pen. Measuring and printing
// both take their metrics from Face.
qint32 Twips(double xValue) {
    return qint32(std::nearbyint(xValue));
}

} // namespace

int CanvasBase::Orientation() const {
    return orientation_;
}

void CanvasBase::SetOrientation(int xValue) {
    if (open_)
        throw RuntimeError(errOrientationInPage, AppErrorSource(),
                           QStringLiteral("'Orientation' property cannot be set within a page"));
    orientation_ = xValue == vbPRORLandscape ? vbPRORLandscape : vbPRORPortrait;
    ApplyOrientation(orientation_);
}

void CanvasBase::ApplyOrientation(int) {}

qint32 CanvasBase::Width() const {
    const QSizeF paper = PaperTwips();
    return Twips(Orientation() == vbPRORLandscape ? paper.height() : paper.width());
}

qint32 CanvasBase::Height() const {
    const QSizeF paper = PaperTwips();
    return Twips(Orientation() == vbPRORLandscape ? paper.width() : paper.height());
}

qint32 CanvasBase::PrintableWidth() const {
    const double printable = PrintableTwips();
    // Rounded down so the result never exceeds the real area: 11000.7 gives 11000.
    return printable < 0 ? Width() : qMin(Width(), qint32(std::floor(printable)));
}

void CanvasBase::SetFontName(const QString& xValue) {
    if (xValue != fontName_)
        face_ = nullptr;
    fontName_ = xValue;
}

void CanvasBase::SetFontSize(float xValue) {
    if (xValue != fontSize_)
        face_ = nullptr;
    fontSize_ = xValue;
}

void CanvasBase::SetFontBold(bool xValue) {
    if (xValue != fontBold_)
        face_ = nullptr;
    fontBold_ = xValue;
}

const FontFace& CanvasBase::Face() {
    if (face_)
        return *face_;
    // Clamped before the key is formed, so sizes 0.5 and 1 share one face.
    const float points = fontSize_ < 1.0f ? 1.0f : fontSize_;
    auto key = std::make_tuple(fontName_, points, fontBold_);
    auto found = faces_.find(key);
    if (found == faces_.end())
        found = faces_.emplace(std::move(key), std::make_unique<FontFace>(fontName_, points, fontBold_)).first;
    // The map owns each face through a pointer and drops none, so this address stays valid as
    // others are added.
    face_ = found->second.get();
    return *face_;
}

float CanvasBase::TextWidth(const QString& xText) {
    return float(Face().Width(xText));
}

float CanvasBase::TextHeight(const QString&) {
    return float(Face().LineHeight());
}

void CanvasBase::EnsureDocument() {
    if (open_)
        return;
    BeginDocument();
    // Set only after BeginDocument returns; if that throws, the canvas stays closed and the next
    // drawing tries again.
    open_ = true;
    page_ = 1;
}

void CanvasBase::Print(const QString& xText) {
    EnsureDocument();
    const FontFace& face = Face();
    DrawText(face, x_, y_, xText);
    x_ = 0;
    y_ = float(double(y_) + face.LineHeight());
}

void CanvasBase::Line(float xX1, float xY1, float xX2, float xY2) {
    EnsureDocument();
    DrawLine(xX1, xY1, xX2, xY2);
    x_ = xX2;
    y_ = xY2;
}

void CanvasBase::NewPage() {
    // With no document open, this begins one and ends its blank first page, so Page becomes 2.
    EnsureDocument();
    EndPage();
    ++page_;
    x_ = 0;
    y_ = 0;
}

void CanvasBase::EndDoc() {
    if (!open_)
        return;
    EndDocument(); // when it fails the document stays open, for KillDoc to throw away
    // Taken before page_ is reset: after two NewPage calls it is 3.
    lastPages_ = page_;
    open_ = false;
    page_ = 1;
    x_ = 0;
    y_ = 0;
}

void CanvasBase::KillDoc() {
    if (!open_)
        return;
    // The state is reset before AbortDocument, so the canvas counts as closed even if that call
    // throws.
    open_ = false;
    page_ = 1;
    x_ = 0;
    y_ = 0;
    AbortDocument();
}

} // namespace platform
