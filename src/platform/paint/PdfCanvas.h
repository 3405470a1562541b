// The printer canvas that writes a PDF document itself onto a device, a page at a time, with the
// paper, margins and glyph places of the painter canvas on a PDF writer.
#pragma once

#include "platform/paint/CanvasBase.h"

#include <QList>
#include <QPageLayout>
#include <QPointF>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class QIODevice;
class QPageSize;

namespace platform {

namespace pdf {
class FontSet;
class PdfFile;
class SizedFont;
} // namespace pdf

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
    // A glyph to draw: its number in its font, its baseline origin in twips, and the characters
    // it stands for when it is first given a code.
    struct Placed {
        quint32 glyph;
        QPointF at;
    };
    pdf::SizedFont& FontOf(const FontFace& xFace);
    void Shaped(const FontFace& xFace, double xX, double xBaseline, const QString& xText);
    // Writes glyphs of one font, one string for each stretch of them that sits where the widths
    // put it; xTextOf gives the characters of the i-th glyph.
    template <typename TextOf>
    void Glyphs(pdf::SizedFont& xFont, const Placed* xGlyphs, qsizetype xCount, TextOf xTextOf);
    void Outlines(pdf::SizedFont& xFont, const Placed* xGlyphs, qsizetype xCount);
    void EndString();
    void EndText();
    void BeginPage();
    void WritePage();

    QIODevice* device_;
    QPageLayout layout_;
    QString title_;
    QString creator_;

    std::unique_ptr<pdf::PdfFile> file_;
    std::unique_ptr<pdf::FontSet> fonts_;
    int catalog_ = 0;
    int pages_ = 0;
    int resources_ = 0;
    int info_ = 0;
    std::vector<int> pageObjects_;
    std::string content_; // of the page being drawn

    // The text object open in the content, if any: its line's origin, the font set, and where the
    // string being written would put its next glyph.
    bool inText_ = false;
    bool inString_ = false;
    QPointF line_;
    int fontResource_ = -1;
    double fontSize_ = 0;
    QPointF next_;

    const FontFace* lastFace_ = nullptr;
    pdf::SizedFont* lastFont_ = nullptr;
    std::unordered_map<const FontFace*, pdf::SizedFont*> faceFonts_;
    QList<quint32> glyphs_;
    QList<QPointF> positions_;
    std::vector<Placed> placed_;
};

} // namespace platform
