// One font at one size, measured in twips from the font file itself: a text's width is the
// plain sum of its characters' advances (no kerning), exactly as the drawing places them.
#pragma once

#include <QFont>
#include <QList>
#include <QRawFont>
#include <QString>
#include <QStringView>

#include <array>
#include <memory>

namespace platform {

class FontFace {
public:
    // xPoints below 1 are taken as 1. The family name goes through the system's font
    // matching, so "Arial" may give a metric-compatible font of another name.
    FontFace(const QString& xFamily, float xPoints, bool xBold);

    // The family of the font actually used.
    QString FamilyName() const { return raw_.familyName(); }
    float Points() const { return points_; }
    bool Bold() const { return bold_; }
    // Top of the line to the baseline, and the height of a line (ascent, descent and leading).
    double Ascent() const { return ascent_; }
    double LineHeight() const { return lineHeight_; }

    double Width(QStringView xText) const;

    // Appends the text's glyphs with the x of each (from xLeft); false, appending nothing, when
    // the font lacks a character of it or it holds a combining mark, a joiner or a variation
    // selector: such a text is measured and drawn through Font(), shaped, with font fallback.
    bool Glyphs(QStringView xText, double xLeft, QList<quint32>& xGlyphs, QList<QPointF>& xPositions) const;
    // Whether Glyphs takes xText, and the glyph of one of its characters.
    bool Covers(QStringView xText) const;
    quint32 GlyphOf(QChar xChar) const { return Known(xChar).index; }
    const QRawFont& Raw() const { return raw_; }
    const QFont& Font() const { return font_; }

private:
    struct Glyph {
        quint32 index = kUnknown;
        float advance = 0;
        bool plain = false; // in the font, and no mark, joiner or variation selector
    };
    static constexpr quint32 kUnknown = 0xFFFFFFFFu;
    static constexpr quint32 kMissing = 0;

    // The character's glyph, found in the font the first time it is asked for.
    const Glyph& Known(QChar xChar) const {
        const Glyph* block = blocks_[xChar.unicode() >> 8].get();
        if (!block || block[xChar.unicode() & 0xFF].index == kUnknown) [[unlikely]]
            return Lookup(xChar);
        return block[xChar.unicode() & 0xFF];
    }
    // Finds the character's glyph in the font the first time, and keeps it.
    const Glyph& Lookup(QChar xChar) const;

    float points_;
    bool bold_;
    QFont font_;
    QRawFont raw_;
    double ascent_ = 0;
    double lineHeight_ = 0;
    // By UTF-16 code unit, filled as characters are met, in blocks of 256 units made as a unit of
    // theirs is first met: a face of a few scripts keeps a few small blocks.
    mutable std::array<std::unique_ptr<Glyph[]>, 256> blocks_;
};

} // namespace platform
