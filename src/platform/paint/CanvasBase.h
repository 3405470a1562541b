// What the printer canvases share: the pen, the font, the page count and the measuring of
// texts; a canvas adds where the drawing goes.
#pragma once

#include "platform/PrinterCanvas.h"
#include "platform/paint/FontFace.h"

#include <map>
#include <memory>
#include <tuple>

namespace platform {

class CanvasBase : public IPrinterCanvas {
public:
    float CurrentX() const override { return x_; }
    void SetCurrentX(float xValue) override { x_ = xValue; }
    float CurrentY() const override { return y_; }
    void SetCurrentY(float xValue) override { y_ = xValue; }
    QString FontName() const override { return fontName_; }
    void SetFontName(const QString& xValue) override;
    float FontSize() const override { return fontSize_; }
    void SetFontSize(float xValue) override;
    bool FontBold() const override { return fontBold_; }
    void SetFontBold(bool xValue) override;
    int Orientation() const override;
    void SetOrientation(int xValue) override;
    int Page() const override { return page_; }
    qint32 Width() const override;
    qint32 Height() const override;
    qint32 PrintableWidth() const override;

    float TextWidth(const QString& xText) override;
    float TextHeight(const QString& xText) override;
    void Print(const QString& xText) override;
    void Line(float xX1, float xY1, float xX2, float xY2) override;
    void NewPage() override;
    void EndDoc() override;
    void KillDoc() override;

    bool DocumentOpen() const { return open_; }
    // Pages of the last document ended.
    int LastPageCount() const { return lastPages_; }
    // The face of the current font (shared by every use of the same name, size and boldness).
    const FontFace& Face();

protected:
    // The paper in twips, portrait; and the orientation the next document takes.
    virtual QSizeF PaperTwips() const = 0;
    virtual void ApplyOrientation(int xOrientation);
    // The printable width in twips in the current orientation; below 0 when it is the paper's.
    virtual double PrintableTwips() const { return -1; }

    // Where the drawing goes. BeginDocument runs at the first drawing of a document; the others
    // only while one is open (DrawText also for an empty text). Failures raise RuntimeError.
    virtual void BeginDocument() = 0;
    virtual void DrawText(const FontFace& xFace, double xX, double xY, const QString& xText) = 0;
    virtual void DrawLine(double xX1, double xY1, double xX2, double xY2) = 0;
    virtual void EndPage() = 0;
    virtual void EndDocument() = 0;
    virtual void AbortDocument() = 0;

private:
    void EnsureDocument();

    float x_ = 0;
    float y_ = 0;
    QString fontName_ = QStringLiteral("Arial");
    float fontSize_ = 10;
    bool fontBold_ = false;
    int orientation_ = vbPRORPortrait;
    int page_ = 1;
    int lastPages_ = 0;
    bool open_ = false;
    std::map<std::tuple<QString, float, bool>, std::unique_ptr<FontFace>> faces_;
    const FontFace* face_ = nullptr; // of the current font, once found; null after a change of it
};

} // namespace platform
