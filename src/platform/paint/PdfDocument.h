// A PDF document written onto a device a page at a time, drawn in twips from the printable
// area's top-left: its glyphs where the painter canvas on Qt's PDF writer puts them.
#pragma once

#include <QString>

#include <QList>
#include <QPageLayout>
#include <QPointF>

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class QIODevice;

namespace platform {

class FontFace;

namespace pdf {
class FontSet;
class PdfFile;
class SizedFont;
} // namespace pdf

class PdfDocument {
public:
    // Pages of xLayout's paper, orientation and margins. The printable area's corner is placed as
    // a device of xResolution places it (in its whole pixels), a printer's or a twip's. xTitle and
    // xCreator go to the document's information.
    PdfDocument(QIODevice* xDevice, const QPageLayout& xLayout, const QString& xTitle, const QString& xCreator,
                int xResolution = 1440);
    ~PdfDocument();
    PdfDocument(const PdfDocument&) = delete;
    PdfDocument& operator=(const PdfDocument&) = delete;

    // Each raises the printer's error when the device fails.
    void Begin();
    // xText with its top-left at (xX, xY).
    void Text(const FontFace& xFace, double xX, double xY, const QString& xText);
    void Line(double xX1, double xY1, double xX2, double xY2);
    void EndPage();
    void End();
    // Stops writing; what was written is no document (a file is emptied).
    void Abort();

private:
    // A glyph to draw: its number in its font and its baseline origin in twips.
    struct Placed {
        quint32 glyph;
        QPointF at;
    };
    // A face's font in the document, and the code of each character it has drawn. The faces are
    // the canvas's, which outlive its documents.
    struct FaceCodes {
        pdf::SizedFont* font = nullptr;
        std::vector<quint16> byUnit; // by UTF-16 code unit
    };
    FaceCodes& CodesOf(const FontFace& xFace);
    // Writes xText when the face is the last one drawn with and each of its characters has a
    // code already; false, writing nothing, otherwise.
    bool KnownCodes(const FontFace& xFace, double xX, double xBaseline, const QString& xText);
    // Writes the text's glyphs from xX, each where the one before it ends, as the face measures
    // the text. A character without a code is given one when xFace is given; without it, the
    // writing stops there, false, and what it wrote is the caller's to take back.
    bool FaceGlyphs(FaceCodes& xCodes, const FontFace* xFace, double xX, double xBaseline, const QString& xText);
    void Shaped(const FontFace& xFace, double xX, double xBaseline, const QString& xText);
    // Writes glyphs of one font; xTextOf gives the characters of the i-th glyph.
    void Glyphs(pdf::SizedFont& xFont, const Placed* xGlyphs, qsizetype xCount,
                const std::function<QString(qsizetype)>& xTextOf);
    // Writes one glyph with its baseline origin at (xX, xBaseline): the glyphs of a line in one
    // font are one array of strings, with a move between two where the widths of the glyphs
    // before would put the next elsewhere.
    void Put(const pdf::SizedFont& xFont, quint16 xCode, double xX, double xBaseline);
    // Appends a code to the string being written.
    void AppendCode(quint16 xCode) {
        const char byte = char(xCode & 0xFF);
        if (byte == '(' || byte == ')' || byte == '\\' || byte == '\r') [[unlikely]] {
            content_.push_back('\\');
            content_.push_back(byte == '\r' ? 'r' : byte);
            return;
        }
        content_.push_back(byte);
    }
    void Outlines(pdf::SizedFont& xFont, const Placed* xGlyphs, qsizetype xCount);
    void EndArray();
    void EndText();
    void BeginPage();
    void WritePage();

    QIODevice* device_;
    QPageLayout layout_;
    QString title_;
    QString creator_;
    int resolution_;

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
    double nextX_ = 0;
    double nextY_ = 0;

    const FontFace* lastFace_ = nullptr;
    FaceCodes* lastCodes_ = nullptr;
    std::unordered_map<const FontFace*, std::unique_ptr<FaceCodes>> faceCodes_;
    std::vector<Placed> placed_;
};

} // namespace platform
