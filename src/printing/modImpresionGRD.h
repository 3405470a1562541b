// modImpresionGRD: prints a grid as a paged report on the application's printer canvas: a page
// header on every page, the column headings scaled to the paper, one line per grid row and a
// footer after the last. Errors carry a number, a source and a description (RuntimeError).
#pragma once

#include "printing/clsColImpresionGrd.h"

#include <QList>
#include <QString>
#include <QtGlobal>

namespace platform {
class CommonDialog;
class IGridSource;
class IPrinterCanvas;
} // namespace platform

namespace modImpresionGRD {

// Run state, recomputed at the top of every page and kept as the last run left it.
extern qint32 AnchoUtil;              // usable width: canvas Width - 700 (twips)
extern double AnchoGrilla;            // the grid's width: sum of (ColWidth + 50)
extern qint16 TamanoLetraDetalle;     // points of the headings, body and footer
extern QList<qint32> PosicionColumna; // left edge of each column

// Prints the report: print dialog, then every page. True when the dialog was confirmed and
// the report printed; false when it was cancelled or failed (nothing printed). An error while
// printing goes to the caller, and the document begun is thrown away.
bool OutImpresion(const QString& xTitulo, const platform::IGridSource& xGrilla, platform::CommonDialog& xDialogo,
                  const clsColImpresionGrd& xEncabezado, const clsColImpresionGrd& xPie);

// Top of the current page: page header, column layout, headings and the rule under them.
void ImprimirRotulo(const platform::IGridSource& xGrilla, const clsColImpresionGrd& xEncabezado,
                    const QString& xTitulo);
// Before each body row: a new page when xContador has reached xLineasPorHoja.
void Veri_Hoja(qint16& xContador, qint16 xLineasPorHoja, qint16 xTopeCuerpo, const platform::IGridSource& xGrilla,
               float& xPosicionFila, const clsColImpresionGrd& xEncabezado, const QString& xTitulo);

// The page header (user, page, date, time, rules, title, header lines); ends in 10-point
// Arial with the pen at the right end of its last rule.
void ImprimirEncabezado(const clsColImpresionGrd& xEncabezado, const QString& xTitulo);
// The footer block: a rule, the footer lines, an empty line.
void ImprimirPiePagina(const clsColImpresionGrd& xPie);
// Shows the print dialog; false when it was cancelled or failed (a failure is told once).
bool Veri_Impresora(platform::CommonDialog& xDialogo);

// The body lines a page holds: ((xHeight - xY0 + 1000) / (1.5 xH)) - 1, rounded to 16 bits.
qint16 LineasPorHoja(qint32 xHeight, float xY0, float xH);

// The print dialog's options and the message of its failure.
constexpr int kPrintFlags = 262;
extern const QString kPrinterFailure;

} // namespace modImpresionGRD
