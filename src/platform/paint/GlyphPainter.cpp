// Painting texts as runs of glyphs, one run per line and font.
#include "platform/paint/GlyphPainter.h"

#include "platform/paint/FontFace.h"

#include <QGlyphRun>
#include <QPagedPaintDevice>

namespace platform {

namespace {
constexpr double kTwipsPerInch = 1440.0;
constexpr double kRuleWidth = 10.0; // twips: half a point
} // namespace

// Empties the gathered glyphs first, so nothing left from an earlier document can reach this one,
// even when the painter fails to start.
bool GlyphPainter::Begin(QPagedPaintDevice* xDevice) {
    device_ = xDevice;
    face_ = nullptr;
    glyphs_.clear();
    positions_.clear();
    if (!painter_.begin(xDevice))
        return false;
    // At 1200 dots an inch, for example, a twip becomes 1200 / 1440 = 0.833 dots. The pen width
    // set next is in twips too.
    painter_.scale(xDevice->logicalDpiX() / kTwipsPerInch, xDevice->logicalDpiY() / kTwipsPerInch);
    painter_.setPen(QPen(Qt::black, kRuleWidth));
    return true;
}

// The null device_ makes NewPage answer false here.
bool GlyphPainter::Begin(QPaintDevice* xDevice, double xScale, QPointF xOrigin) {
    device_ = nullptr;
    face_ = nullptr;
    glyphs_.clear();
    positions_.clear();
    if (!painter_.begin(xDevice))
        return false;
    painter_.setRenderHint(QPainter::Antialiasing);
    painter_.setRenderHint(QPainter::TextAntialiasing);
    // The translation comes before the scaling, so xOrigin counts in device units and is not
    // multiplied by xScale.
    painter_.translate(xOrigin);
    painter_.scale(xScale, xScale);
    painter_.setPen(QPen(Qt::black, kRuleWidth));
    return true;
}

void GlyphPainter::Text(const FontFace& xFace, double xX, double xY, const QString& xText) {
    if (xText.isEmpty())
        return;
    const double baseline = xY + xFace.Ascent();
    // Flush draws everything gathered with one font at one height, so a change of either ends the
    // run. Faces are compared by address: xFace must live until the run is flushed.
    if (face_ && (face_ != &xFace || baseline != baseline_))
        Flush();
    face_ = &xFace;
    baseline_ = baseline;
    if (xFace.Glyphs(xText, xX, glyphs_, positions_))
        return;
    // A character the font lacks: this text goes through the usual text drawing, which falls
    // back on another font for it.
    Flush();
    painter_.setFont(xFace.Font());
    painter_.drawText(QPointF(xX, baseline), xText);
}

// The gathered x positions are already absolute, hence the origin's x of 0.
void GlyphPainter::Flush() {
    if (face_ && !glyphs_.isEmpty()) {
        QGlyphRun run;
        run.setRawFont(face_->Raw());
        run.setGlyphIndexes(glyphs_);
        run.setPositions(positions_);
        painter_.drawGlyphRun(QPointF(0, baseline_), run);
    }
    face_ = nullptr;
    glyphs_.clear();
    positions_.clear();
}

void GlyphPainter::Line(double xX1, double xY1, double xX2, double xY2) {
    Flush();
    painter_.drawLine(QPointF(xX1, xY1), QPointF(xX2, xY2));
}

bool GlyphPainter::NewPage() {
    // Glyphs still gathered belong to the page being left; drawn later, they would land on the
    // next one.
    Flush();
    return device_ && device_->newPage();
}

bool GlyphPainter::End() {
    // Ending twice, or without a document begun, counts as success.
    if (!painter_.isActive())
        return true;
    Flush();
    return painter_.end();
}

} // namespace platform
