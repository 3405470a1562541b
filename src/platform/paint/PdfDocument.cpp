// A PDF document written page by page: each page's content goes to the device as the page ends
// (compressed a few pages later); the fonts, the page tree and the cross-reference table follow
// the last page.
#include "platform/paint/PdfDocument.h"

#include "platform/paint/PainterCanvas.h"
#include "platform/paint/PdfFile.h"
#include "platform/paint/PdfFont.h"

#include <QDateTime>
#include <QFileDevice>
#include <QGlyphRun>
#include <QHash>
#include <QPainterPath>
#include <QTextLayout>

#include <cmath>

namespace platform {

PdfDocument::PdfDocument(QIODevice* xDevice, const QPageLayout& xLayout, const QString& xTitle, const QString& xCreator,
                         int xResolution)
    : device_(xDevice), layout_(xLayout), title_(xTitle), creator_(xCreator), resolution_(xResolution) {}

PdfDocument::~PdfDocument() = default;

void PdfDocument::Begin() {
    file_ = std::make_unique<pdf::PdfFile>(device_);
    fonts_ = std::make_unique<pdf::FontSet>(*file_);
    faceCodes_.clear();
    lastFace_ = nullptr;
    lastCodes_ = nullptr;
    pageObjects_.clear();
    file_->Header();
    catalog_ = file_->Reserve();
    pages_ = file_->Reserve();
    resources_ = file_->Reserve();
    info_ = file_->Reserve();
    std::string info = "<< /Title ";
    pdf::AppendTextString(info, title_);
    info += " /Creator ";
    pdf::AppendTextString(info, creator_);
    info += " /CreationDate (D:" +
            QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmss")).toStdString() + "Z) >>";
    file_->Object(info_, info);
    if (!file_->Flush())
        RaisePrinterError(QStringLiteral("the document could not be begun"));
    BeginPage();
}

void PdfDocument::BeginPage() {
    // One unit a twip from the printable area's top-left, y downwards, as on the PDF writer.
    const QRect paper = layout_.fullRectPoints();
    const QRect printable = layout_.paintRectPixels(resolution_);
    content_.clear();
    content_.reserve(1 << 14);
    content_ += "0.05 0 0 -0.05 ";
    const double pointsPerPixel = 72.0 / resolution_;
    pdf::AppendNumber(content_, printable.left() * pointsPerPixel);
    content_.push_back(' ');
    pdf::AppendNumber(content_, paper.height() - printable.top() * pointsPerPixel);
    // Rules half a point wide with square ends.
    content_ += " cm\n10 w 2 J 2 j\n";
    inText_ = false;
    inArray_ = false;
    fontResource_ = -1;
}

PdfDocument::FaceCodes& PdfDocument::CodesOf(const FontFace& xFace) {
    if (&xFace != lastFace_) {
        auto& codes = faceCodes_[&xFace];
        if (!codes) {
            codes = std::make_unique<FaceCodes>();
            codes->font = &fonts_->For(xFace.Raw());
            codes->byUnit.assign(0x10000, pdf::SizedFont::kNoCode);
        }
        lastFace_ = &xFace;
        lastCodes_ = codes.get();
    }
    return *lastCodes_;
}

void PdfDocument::Text(const FontFace& xFace, double xX, double xY, const QString& xText) {
    if (xText.isEmpty())
        return;
    const double baseline = xY + xFace.Ascent();
    if (inText_ && baseline != line_.y())
        EndText(); // a text object for each line
    if (KnownCodes(xFace, xX, baseline, xText))
        return;
    if (!xFace.Covers(xText)) {
        Shaped(xFace, xX, baseline, xText);
        return;
    }
    // Glyph by glyph, each where the one before it ends, as the face measures the text.
    FaceCodes& codes = CodesOf(xFace);
    pdf::SizedFont& font = *codes.font;
    if (!font.Program().Embeddable()) {
        QList<quint32> glyphs;
        QList<QPointF> positions;
        xFace.Glyphs(xText, xX, glyphs, positions);
        placed_.clear();
        for (qsizetype i = 0; i < glyphs.size(); ++i)
            placed_.push_back({glyphs[i], QPointF(positions[i].x(), baseline)});
        Outlines(font, placed_.data(), qsizetype(placed_.size()));
        return;
    }
    FaceGlyphs(codes, &xFace, xX, baseline, xText);
}

bool PdfDocument::KnownCodes(const FontFace& xFace, double xX, double xBaseline, const QString& xText) {
    if (&xFace != lastFace_ || !lastCodes_)
        return false;
    // Every character with a code is one the face draws glyph by glyph in an embedded font (the
    // codes are given only to those): such a text is written as the general way writes it, with
    // no pass to check it first. At the first character without a code, what was written goes.
    const size_t written = content_.size();
    const bool inText = inText_;
    const bool inArray = inArray_;
    const QPointF line = line_;
    const int fontResource = fontResource_;
    const double nextX = nextX_;
    const double nextY = nextY_;
    if (FaceGlyphs(*lastCodes_, nullptr, xX, xBaseline, xText))
        return true;
    content_.resize(written);
    inText_ = inText;
    inArray_ = inArray;
    line_ = line;
    fontResource_ = fontResource;
    nextX_ = nextX;
    nextY_ = nextY;
    return false;
}

bool PdfDocument::FaceGlyphs(FaceCodes& xCodes, const FontFace* xFace, double xX, double xBaseline,
                             const QString& xText) {
    pdf::SizedFont& font = *xCodes.font;
    double x = xX;
    bool placed = false; // a glyph is written, the next goes where it ends
    // Room for every code of the text, escaped, and a move before it: the loop never grows it.
    content_.reserve(content_.size() + 2 * size_t(xText.size()) + 64);
    for (QChar c : xText) {
        quint16& code = xCodes.byUnit[c.unicode()];
        if (code == pdf::SizedFont::kNoCode) [[unlikely]] {
            if (!xFace)
                return false;
            const quint32 glyph = xFace->GlyphOf(c);
            code = font.CodeOf(glyph);
            if (code == pdf::SizedFont::kNoCode)
                code = font.Add(glyph, QString(c));
            if (code == pdf::SizedFont::kNoCode) {
                // The font's codes are all taken: the glyph is left out, the next placed anew.
                x += xFace->Width(QStringView(&c, 1));
                placed = false;
                continue;
            }
        }
        if (placed && font.Block(code) == fontResource_) {
            AppendCode(code);
        } else {
            Put(font, code, x, xBaseline);
            placed = true;
        }
        x += font.Advance(code);
        nextX_ = x;
    }
    return true;
}

// A text the face cannot draw glyph by glyph is laid out as the painter's text drawing lays it
// out at (xX, xBaseline): shaped, with other fonts for the characters the face lacks.
void PdfDocument::Shaped(const FontFace& xFace, double xX, double xBaseline, const QString& xText) {
    QTextLayout layout(xText, xFace.Font());
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    line.setPosition(QPointF(xX, 0));
    const double shift = xBaseline - line.ascent();
    // The characters a glyph stands for: those the font maps to it, in the text as written or
    // composed (a letter and its mark may be one glyph).
    QList<uint> characters = xText.toUcs4();
    characters += xText.normalized(QString::NormalizationForm_C).toUcs4();
    for (const QGlyphRun& run : layout.glyphRuns()) {
        const QRawFont raw = run.rawFont();
        QHash<quint32, QString> textOf;
        for (const uint c : characters) {
            const QString piece = QString::fromUcs4(reinterpret_cast<const char32_t*>(&c), 1);
            quint32 glyphs[2] = {0, 0};
            int count = 2;
            if (raw.glyphIndexesForChars(piece.constData(), int(piece.size()), glyphs, &count) && count == 1 &&
                glyphs[0] && !textOf.contains(glyphs[0]))
                textOf.insert(glyphs[0], piece);
        }
        const QList<quint32> indexes = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        placed_.clear();
        for (qsizetype i = 0; i < indexes.size() && i < positions.size(); ++i)
            placed_.push_back({indexes[i], positions[i] + QPointF(0, shift)});
        Glyphs(fonts_->For(raw), placed_.data(), qsizetype(placed_.size()),
               [&](qsizetype i) { return textOf.value(placed_[size_t(i)].glyph); });
    }
}

void PdfDocument::Glyphs(pdf::SizedFont& xFont, const Placed* xGlyphs, qsizetype xCount,
                         const std::function<QString(qsizetype)>& xTextOf) {
    if (!xFont.Program().Embeddable()) {
        Outlines(xFont, xGlyphs, xCount);
        return;
    }
    for (qsizetype i = 0; i < xCount; ++i) {
        quint16 code = xFont.CodeOf(xGlyphs[i].glyph);
        if (code == pdf::SizedFont::kNoCode)
            code = xFont.Add(xGlyphs[i].glyph, xTextOf(i));
        if (code != pdf::SizedFont::kNoCode)
            Put(xFont, code, xGlyphs[i].at.x(), xGlyphs[i].at.y());
    }
}

void PdfDocument::Put(const pdf::SizedFont& xFont, quint16 xCode, double xX, double xBaseline) {
    const int resource = xFont.Block(xCode);
    if (!inArray_ || resource != fontResource_ || xBaseline != nextY_) {
        EndArray();
        if (!inText_) {
            content_ += "BT\n1 0 0 -1 ";
            pdf::AppendNumber(content_, xX);
            content_.push_back(' ');
            pdf::AppendNumber(content_, xBaseline);
            content_ += " Tm\n";
            inText_ = true;
            line_ = QPointF(xX, xBaseline);
        } else if (xX != line_.x() || xBaseline != line_.y()) {
            pdf::AppendNumber(content_, xX - line_.x());
            content_.push_back(' ');
            pdf::AppendNumber(content_, line_.y() - xBaseline);
            content_ += " Td\n";
            line_ = QPointF(xX, xBaseline);
        }
        if (resource != fontResource_) {
            content_ += "/F";
            pdf::AppendInt(content_, resource);
            content_.push_back(' ');
            pdf::AppendNumber(content_, xFont.Size());
            content_ += " Tf\n";
            fontResource_ = resource;
        }
        content_ += "[(";
        inArray_ = true;
    } else if (std::abs(xX - nextX_) > 1e-3) {
        // A glyph away from where the widths of those before put it: a move within the array, in
        // thousandths of the font's size, leftwards.
        content_.push_back(')');
        pdf::AppendNumber(content_, (nextX_ - xX) * 1000 / xFont.Size());
        content_.push_back('(');
    }
    AppendCode(xCode);
    nextX_ = xX + xFont.Advance(xCode);
    nextY_ = xBaseline;
}

// A font that does not embed (not TrueType) is drawn as the filled outlines of its glyphs.
void PdfDocument::Outlines(pdf::SizedFont& xFont, const Placed* xGlyphs, qsizetype xCount) {
    EndText();
    for (qsizetype i = 0; i < xCount; ++i) {
        const QPainterPath path = xFont.Raw().pathForGlyph(xGlyphs[i].glyph);
        if (path.isEmpty())
            continue;
        const QPointF at = xGlyphs[i].at;
        for (int e = 0; e < path.elementCount(); ++e) {
            const QPainterPath::Element element = path.elementAt(e);
            const int points = element.isCurveTo() ? 3 : 1;
            for (int p = 0; p < points && e + p < path.elementCount(); ++p) {
                const QPainterPath::Element point = path.elementAt(e + p);
                pdf::AppendNumber(content_, point.x + at.x());
                content_.push_back(' ');
                pdf::AppendNumber(content_, point.y + at.y());
                content_.push_back(' ');
            }
            content_ += element.isMoveTo() ? "m\n" : element.isLineTo() ? "l\n" : "c\n";
            e += points - 1;
        }
        content_ += "f\n";
    }
}

void PdfDocument::EndArray() {
    if (inArray_)
        content_ += ")] TJ\n";
    inArray_ = false;
}

void PdfDocument::EndText() {
    EndArray();
    if (inText_)
        content_ += "ET\n";
    inText_ = false;
}

void PdfDocument::Line(double xX1, double xY1, double xX2, double xY2) {
    EndText();
    pdf::AppendNumber(content_, xX1);
    content_.push_back(' ');
    pdf::AppendNumber(content_, xY1);
    content_ += " m ";
    pdf::AppendNumber(content_, xX2);
    content_.push_back(' ');
    pdf::AppendNumber(content_, xY2);
    content_ += " l S\n";
}

void PdfDocument::WritePage() {
    EndText();
    const int contents = file_->Reserve();
    file_->StreamInBackground(contents, std::move(content_));
    content_.clear();
    const QRect paper = layout_.fullRectPoints();
    std::string page = "<< /Type /Page /Parent ";
    pdf::AppendRef(page, pages_);
    page += " /MediaBox [0 0 ";
    pdf::AppendInt(page, paper.width());
    page.push_back(' ');
    pdf::AppendInt(page, paper.height());
    page += "] /Resources ";
    pdf::AppendRef(page, resources_);
    page += " /Contents ";
    pdf::AppendRef(page, contents);
    page += " >>";
    const int object = file_->Reserve();
    file_->Object(object, page);
    pageObjects_.push_back(object);
}

void PdfDocument::EndPage() {
    WritePage();
    if (!file_->Flush())
        RaisePrinterError(QStringLiteral("a new page could not be begun"));
    BeginPage();
}

void PdfDocument::End() {
    if (!file_)
        return;
    WritePage();
    std::string fonts;
    fonts_->Write(fonts);
    file_->Object(resources_, "<< /Font <<" + fonts + " >> /ProcSet [/PDF /Text] >>");
    std::string pages = "<< /Type /Pages /Kids [";
    for (size_t i = 0; i < pageObjects_.size(); ++i) {
        if (i)
            pages.push_back(' ');
        pdf::AppendRef(pages, pageObjects_[i]);
    }
    pages += "] /Count ";
    pdf::AppendInt(pages, (long long)pageObjects_.size());
    pages += " >>";
    file_->Object(pages_, pages);
    std::string catalog = "<< /Type /Catalog /Pages ";
    pdf::AppendRef(catalog, pages_);
    catalog += " >>";
    file_->Object(catalog_, catalog);
    file_->Finish(catalog_, info_);
    if (file_->Failed()) {
        fonts_.reset(); // what was written stays for the caller to throw away
        file_.reset();
        RaisePrinterError(QStringLiteral("the document could not be finished"));
    }
    fonts_.reset();
    file_.reset();
    content_.clear();
    content_.shrink_to_fit();
}

void PdfDocument::Abort() {
    fonts_.reset();
    file_.reset();
    content_.clear();
    // What was written is no document: a file is emptied.
    if (auto* file = qobject_cast<QFileDevice*>(device_); file && file->isOpen())
        file->resize(0);
}

} // namespace platform
