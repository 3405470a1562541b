// The fonts of a PDF document: each TrueType font file embedded once as a subset of the glyphs
// its texts use, and each size of it a set of one-byte codes, 256 to a PDF font.
#pragma once

#include <QRawFont>
#include <QString>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform::pdf {

class PdfFile;

// One font file and the glyphs used from it at any size.
class FontProgram {
public:
    FontProgram(const QRawFont& xRaw, int xIndex);
    // TrueType outlines ('glyf'), which embed; other fonts are drawn as filled outlines.
    bool Embeddable() const { return embeddable_; }
    quint32 GlyphCount() const { return glyphCount_; }
    void Use(quint32 xGlyph) { used_[xGlyph] = true; }
    // The name the PDF gives it, "ABCDEF+PostScriptName"; known once every glyph is used.
    const std::string& Name() const { return name_; }
    int Descriptor() const { return descriptor_; }
    // Writes the subset font file and its descriptor.
    void Write(PdfFile& xFile);

private:
    QByteArray Subset();

    QRawFont raw_;
    int index_;
    bool embeddable_ = false;
    quint32 glyphCount_ = 0;
    std::vector<bool> used_;
    std::string postScript_;
    std::string name_;
    int descriptor_ = 0;
};

// A font at one size as pages draw it. A glyph gets a code at its first use, with its advance
// and the characters it stands for; each 256 codes are one PDF font, which the pages name.
class SizedFont {
public:
    static constexpr quint16 kNoCode = 0xFFFF;

    // xBlocks counts the PDF fonts of the document, for their resource names.
    SizedFont(FontProgram& xProgram, const QRawFont& xRaw, PdfFile& xFile, int& xBlocks);
    FontProgram& Program() const { return program_; }
    const QRawFont& Raw() const { return raw_; }
    double Size() const { return size_; }
    // The glyph's code, or kNoCode before its first use.
    quint16 CodeOf(quint32 xGlyph) const { return xGlyph < codes_.size() ? codes_[xGlyph] : kNoCode; }
    // Gives xGlyph its code (its characters xText); kNoCode when the font has no room left.
    quint16 Add(quint32 xGlyph, const QString& xText);
    // The advance of the glyph of a code in twips, as the font's widths give it.
    double Advance(quint16 xCode) const { return glyphs_[xCode].advance; }
    // The PDF font of a block of codes (xCode >> 8), a number its resource name carries.
    int Block(quint16 xCode) const { return blocks_[xCode >> 8].resource; }
    bool Used() const { return !glyphs_.empty(); }

    // Writes the PDF fonts, and their entries of the page resources' font dictionary.
    void Write(int xEncoding, std::string& xFonts);

private:
    struct Glyph {
        quint32 glyph;
        double advance;
        QString text;
    };
    struct BlockRef {
        int resource;
        int object;
    };

    FontProgram& program_;
    QRawFont raw_;
    PdfFile& file_;
    int& blockCount_;
    double size_;
    std::vector<quint16> codes_; // by glyph
    std::vector<Glyph> glyphs_;  // by code
    std::vector<BlockRef> blocks_;
};

// Every font of one document, found by the raw font a text is drawn in.
class FontSet {
public:
    explicit FontSet(PdfFile& xFile) : file_(xFile) {}
    SizedFont& For(const QRawFont& xRaw);
    // Writes every font; the page resources' font dictionary, "/F1 5 0 R ...", in xFonts.
    void Write(std::string& xFonts);

private:
    PdfFile& file_;
    int encoding_ = 0; // the one-byte encoding every font shares
    int blocks_ = 0;
    std::map<QByteArray, std::unique_ptr<FontProgram>> programs_;
    std::map<QByteArray, std::unique_ptr<SizedFont>> sizes_;
};

} // namespace platform::pdf
