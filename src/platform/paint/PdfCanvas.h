// The printer canvas that writes a PDF document itself onto a device, a page at a time, with the
// paper, margins and glyph places of the painter canvas on a PDF writer.
#pragma once

#include "platform/paint/CanvasBase.h"

#include <QList>
#include <QPageLayout>
#include <QPointF>

#include <functional>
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
    // A face's font in the document, and the code of each character it has drawn.
    struct FaceCodes {
        pdf::SizedFont* font = nullptr;
        std::vector<quint16> byUnit; // by UTF-16 code unit
    };
    FaceCodes& CodesOf(const FontFace& xFace);
    void Shaped(const FontFace& xFace, double xX, double xBaseline, const QString& xText);
    // Writes glyphs of one font; xTextOf gives the characters of the i-th glyph.
    void Glyphs(pdf::SizedFont& xFont, const Placed* xGlyphs, qsizetype xCount,
                const std::function<QString(qsizetype)>& xTextOf);
    // Writes one glyph with its baseline origin at (xX, xBaseline): the glyphs of a line in one
    // font are one array of strings, with a move between two where the widths of the glyphs
    // before would put the next elsewhere.
    void Put(const pdf::SizedFont& xFont, quint16 xCode, double xX, double xBaseline);
    // Appends a code to the string being written.
    void AppendCode(quint16 xCode);
    void Outlines(pdf::SizedFont& xFont, const Placed* xGlyphs, qsizetype xCount);
    void EndArray();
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
    // strings being written would put the next glyph.
    bool inText_ = false;
    bool inArray_ = false;
    QPointF line_;
    int fontResource_ = -1;
    double fontSize_ = 0;
    double nextX_ = 0;
    double nextY_ = 0;

    const FontFace* lastFace_ = nullptr;
    FaceCodes* lastCodes_ = nullptr;
    std::unordered_map<const FontFace*, std::unique_ptr<FaceCodes>> faceCodes_;
    std::vector<Placed> placed_;
};

} // namespace platform
