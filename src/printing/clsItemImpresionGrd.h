// clsItemImpresionGrd: one free text line of a report (page header or footer) with its
// alignment code: 0 right-aligned, 1 left margin, 2 centred; any other code is kept as it is.
#pragma once

#include <QString>
#include <QtGlobal>

class clsItemImpresionGrd {
public:
    clsItemImpresionGrd();

    // The stored 256 characters without leading and trailing spaces.
    QString Detalle() const;
    // Stores the text cut to its first 256 characters, or padded with spaces to 256.
    void SetDetalle(const QString& xValue);
    qint32 Alineacion() const;
    void SetAlineacion(qint32 xValue);

    static constexpr int kDetalleLength = 256;

private:
    QString detalle_;
    qint32 alineacion_ = 0;
};
