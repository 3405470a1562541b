// Glyphs and advances of a font at a size in twips (1 point is 20 twips).
#include "platform/paint/FontFace.h"

#include <QFontMetricsF>

namespace platform {

namespace {
constexpr double kTwipsPerPoint = 20.0;
}

FontFace::FontFace(const QString& xFamily, float xPoints, bool xBold)
    : points_(xPoints < 1.0f ? 1.0f : xPoints), bold_(xBold) {
    const double twips = points_ * kTwipsPerPoint;
    font_ = QFont(xFamily);
    font_.setBold(xBold);
    font_.setPixelSize(qMax(1, qRound(twips)));
    font_.setHintingPreference(QFont::PreferNoHinting);
    font_.setKerning(false);
    raw_ = QRawFont::fromFont(font_);
    raw_.setPixelSize(twips);
    ascent_ = raw_.ascent();
    lineHeight_ = raw_.ascent() + raw_.descent() + raw_.leading();
}

const FontFace::Glyph& FontFace::Lookup(QChar xChar) const {
    std::unique_ptr<Glyph[]>& block = blocks_[xChar.unicode() >> 8];
    if (!block)
        block = std::make_unique<Glyph[]>(256);
    Glyph& glyph = block[xChar.unicode() & 0xFF];
    if (glyph.index == kUnknown) {
        quint32 index = kMissing;
        int count = 1;
        if (xChar.isSurrogate() || !raw_.glyphIndexesForChars(&xChar, 1, &index, &count) || count != 1)
            index = kMissing;
        QPointF advance;
        if (index != kMissing)
            raw_.advancesForGlyphIndexes(&index, &advance, 1, QRawFont::UseDesignMetrics);
        glyph.index = index;
        glyph.advance = float(advance.x());
        // A mark, a joiner or a variation selector changes the letters around it: a text with one
        // is shaped as a whole (and falls back on another font where this one lacks a glyph).
        const char16_t u = xChar.unicode();
        glyph.plain =
            index != kMissing && !xChar.isMark() && !(u >= 0x200B && u <= 0x200F) && !(u >= 0xFE00 && u <= 0xFE0F);
    }
    return glyph;
}

bool FontFace::Covers(QStringView xText) const {
    // Each character's answer is kept with its glyph, found once.
    for (QChar c : xText) {
        if (!Known(c).plain)
            return false;
    }
    return true;
}

double FontFace::Width(QStringView xText) const {
    // The sum of the advances, in one pass with the check that the text is drawn glyph by glyph.
    double width = 0;
    for (QChar c : xText) {
        const Glyph& known = Known(c);
        if (!known.plain)
            return QFontMetricsF(font_).horizontalAdvance(xText.toString());
        width += known.advance;
    }
    return width;
}

bool FontFace::Glyphs(QStringView xText, double xLeft, QList<quint32>& xGlyphs, QList<QPointF>& xPositions) const {
    if (!Covers(xText))
        return false;
    double x = xLeft;
    for (QChar c : xText) {
        const Glyph& glyph = Known(c);
        xGlyphs.append(glyph.index);
        xPositions.append(QPointF(x, 0));
        x += glyph.advance;
    }
    return true;
}

} // namespace platform
