// A print line: a fixed-length text and an alignment code.
#include "printing/clsItemImpresionGrd.h"

#include "printing/ClassErrors.h"
#include "printing/ReportText.h"

namespace {
const char* const kTag = "clsItemImpresionGRD";
}

// The text starts as 256 spaces, so a line never given a text reads back as empty.
clsItemImpresionGrd::clsItemImpresionGrd() {
    printing::WithClassTag(kTag, [this] { detalle_ = QString(kDetalleLength, QLatin1Char(' ')); });
}

QString clsItemImpresionGrd::Detalle() const {
    // Trimming removes the padding and also any spaces the caller put at either end.
    return printing::WithClassTag(kTag, [this] { return printing::TrimSpaces(detalle_); });
}

void clsItemImpresionGrd::SetDetalle(const QString& xValue) {
    printing::WithClassTag(kTag, [this, &xValue] {
        detalle_ = xValue.left(kDetalleLength);
        // A 5-unit text gains 251 spaces here; lengths count UTF-16 units.
        if (detalle_.size() < kDetalleLength)
            detalle_.append(QString(kDetalleLength - detalle_.size(), QLatin1Char(' ')));
    });
}

qint32 clsItemImpresionGrd::Alineacion() const {
    return printing::WithClassTag(kTag, [this] { return alineacion_; });
}

// With a code outside 0 to 2, PrintLine leaves the pen's x unchanged.
void clsItemImpresionGrd::SetAlineacion(qint32 xValue) {
    printing::WithClassTag(kTag, [this, xValue] { alineacion_ = xValue; });
}
