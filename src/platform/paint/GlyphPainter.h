// Paints a printer canvas's texts and rules on a paged device in twips. The texts of one line
// in one font are gathered and drawn as one run of glyphs, each at the place measured for it.
#pragma once

#include <QList>
#include <QPainter>
#include <QPointF>

class QPagedPaintDevice;
class QPaintDevice;

namespace platform {

class FontFace;

class GlyphPainter {
public:
    // Begins a document on xDevice; one unit is one twip from the printable area's top-left.
    bool Begin(QPagedPaintDevice* xDevice);
    // Begins one page on any device (an image), xScale device units a twip, from xOrigin.
    bool Begin(QPaintDevice* xDevice, double xScale, QPointF xOrigin);
    bool IsActive() const { return painter_.isActive(); }
    // Draws xText with its top-left corner at (xX, xY).
    void Text(const FontFace& xFace, double xX, double xY, const QString& xText);
    void Line(double xX1, double xY1, double xX2, double xY2);
    bool NewPage();
    // Ends the document; false when the device could not finish it.
    bool End();

private:
    void Flush();

    QPainter painter_;
    QPagedPaintDevice* device_ = nullptr; // null on a device without pages
    const FontFace* face_ = nullptr;      // of the glyphs gathered so far
    double baseline_ = 0;
    QList<quint32> glyphs_;
    QList<QPointF> positions_;
};

} // namespace platform
