// The printer canvas: one document at a time, begun by the first drawing and drawn page by
// page, in twips from the top-left corner of the printable area (y grows downwards).
#pragma once

#include <QString>
#include <QtGlobal>

namespace platform {

// Page orientations (Orientation).
enum PrinterOrientation { vbPRORPortrait = 1, vbPRORLandscape = 2 };

// Error numbers the canvas raises.
constexpr int errPrinter = 482;            // the device failed to begin, take or end a document
constexpr int errPrinterUnavailable = 484; // there is no canvas to print on
constexpr int errOrientationInPage = 396;  // Orientation set while a document is open

class IPrinterCanvas {
public:
    virtual ~IPrinterCanvas() = default;

    // The pen.
    virtual float CurrentX() const = 0;
    virtual void SetCurrentX(float xValue) = 0;
    virtual float CurrentY() const = 0;
    virtual void SetCurrentY(float xValue) = 0;

    // The font. A size below 1 point prints (and measures) at 1 point.
    virtual QString FontName() const = 0;
    virtual void SetFontName(const QString& xValue) = 0;
    virtual float FontSize() const = 0;
    virtual void SetFontSize(float xValue) = 0;
    virtual bool FontBold() const = 0;
    virtual void SetFontBold(bool xValue) = 0;

    // A PrinterOrientation; it can change only between documents.
    virtual int Orientation() const = 0;
    virtual void SetOrientation(int xValue) = 0;
    // The current page, 1 on the first page of a document.
    virtual int Page() const = 0;
    // The paper size in twips, in the current orientation.
    virtual qint32 Width() const = 0;
    virtual qint32 Height() const = 0;
    // The width of the area the device can print on (the paper's less its margins), in the
    // current orientation; drawing starts at that area's left edge.
    virtual qint32 PrintableWidth() const { return Width(); }

    // Size of a text in the current font.
    virtual float TextWidth(const QString& xText) = 0;
    virtual float TextHeight(const QString& xText) = 0;

    // Draws the text with its top-left corner at the pen, then moves the pen to x = 0, one
    // line height down.
    virtual void Print(const QString& xText) = 0;
    // A thin line; the pen is left at its end point.
    virtual void Line(float xX1, float xY1, float xX2, float xY2) = 0;
    // Ends the page; Page grows by 1.
    virtual void NewPage() = 0;
    // Ends the document and hands it to the printer.
    virtual void EndDoc() = 0;
    // Throws the document away: nothing of it reaches the printer or stays behind as a file.
    virtual void KillDoc() = 0;
};

} // namespace platform
