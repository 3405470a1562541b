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

// The layout of one report, worked out once from the grid and the paper before its first page.
struct ReportLayout {
    qint32 AnchoUtil = 0;           // usable width (twips): every column lies between 0 and it
    double AnchoGrilla = 0;         // the grid's width: sum of (ColWidth + 50)
    qint16 TamanoLetraDetalle = 10; // points of the headings, body and footer
    QList<qint32> PosicionColumna;  // left edge of each column
    QList<qint32> FinColumna;       // right end of each column's texts (its heading and cells)
    float AltoLinea = 0;            // height of a line of 10-point Arial: the page break's measure
    float TopeCuerpo = 0;           // y of the rule under the headings: where the body begins
    qint16 LineasPorHoja = 0;       // the page break's limit
    int Filas = 0;                  // body rows
    int Paginas = 0;                // pages of the whole report
    QString Usuario;                // the user named in every page's header, looked up once a run
};

// Told of every page a run prints; a run ends as a failed one (nothing kept) when it returns false.
class IReportProgress {
public:
    virtual ~IReportProgress() = default;
    // Page xPage (of the report) is about to be printed; it is the xDone-th of xTotal of this run.
    virtual bool Page(int xPage, int xDone, int xTotal) = 0;
};

// The error a run ended by IReportProgress raises.
constexpr int errReportCancelled = 18;

// One report: its grid, fixed texts and layout. Pages are printed one at a time, in any order,
// each with its own number, header and headings; the footer follows the last page's rows only.
class GridReport {
public:
    GridReport(const QString& xTitulo, const platform::IGridSource& xGrilla, const clsColImpresionGrd& xEncabezado,
               const clsColImpresionGrd& xPie);

    // With xFit, the columns share the width by the widths of their texts (heading and values, as
    // printed) instead of the grid's widths, so dates and long names print whole where they can.
    void FitColumnsToContent(bool xFit) { fit_ = xFit; }

    // Works out the layout on xPrinter's paper and orientation (drawing nothing). Raises the
    // layout's error (a grid without columns, positions beyond their widths).
    void Prepare(platform::IPrinterCanvas& xPrinter);
    const ReportLayout& Layout() const { return layout_; }
    int PageCount() const { return layout_.Paginas; }
    // The body rows page xPage holds: [xFirst, xLast], empty when xLast < xFirst.
    void RowsOfPage(int xPage, int& xFirst, int& xLast) const;

    // Prints page xPage (1 to PageCount) on the canvas's current page.
    void PrintPage(platform::IPrinterCanvas& xPrinter, int xPage);
    // Top of page xPage only: page header, headings and the rule under them.
    void ImprimirRotulo(platform::IPrinterCanvas& xPrinter, int xPage);

private:
    void PrintRow(platform::IPrinterCanvas& xPrinter, int xRow, float xPosicionFila);
    // The widths the columns share the usable width by: the grid's, or their texts' when fitting.
    const QList<double>& ColumnWidths(platform::IPrinterCanvas& xPrinter);

    const QString titulo_;
    const platform::IGridSource& grilla_;
    const clsColImpresionGrd& encabezado_;
    const clsColImpresionGrd& pie_;
    ReportLayout layout_;
    bool fit_ = false;
    QList<double> widths_;
};

// What a run prints: pages xFromPage to xToPage of the report (0: from the first, to the last).
struct PrintOptions {
    int fromPage = 0;
    int toPage = 0;
    bool fitColumns = false; // columns by the widths of their texts (GridReport::FitColumnsToContent)
    IReportProgress* progress = nullptr;
    ReportLayout* layout = nullptr; // receives the run's layout when given
};

// Prints the report: print dialog, then every page (or the range the dialog or xOptions name).
// True when the dialog was confirmed and the report printed; false when it was cancelled or
// failed (nothing printed). An error while printing goes to the caller, and the document begun
// is thrown away.
bool OutImpresion(const QString& xTitulo, const platform::IGridSource& xGrilla, platform::CommonDialog& xDialogo,
                  const clsColImpresionGrd& xEncabezado, const clsColImpresionGrd& xPie,
                  const PrintOptions& xOptions = {});

// The page header (user, page number, date, time, rules, title, header lines); ends in
// 10-point Arial with the pen at the right end of its last rule.
void ImprimirEncabezado(platform::IPrinterCanvas& xPrinter, const ReportLayout& xLayout,
                        const clsColImpresionGrd& xEncabezado, const QString& xTitulo, int xPagina);
// The footer block: a rule, the footer lines, an empty line.
void ImprimirPiePagina(platform::IPrinterCanvas& xPrinter, const ReportLayout& xLayout, const clsColImpresionGrd& xPie);
// Shows the print dialog; false when it was cancelled or failed (a failure is told once).
bool Veri_Impresora(platform::CommonDialog& xDialogo);

// The body lines a page holds: ((xHeight - xY0 + 1000) / (1.5 xH)) - 1, rounded to 16 bits.
qint16 LineasPorHoja(qint32 xHeight, float xY0, float xH);

// The print dialog's options and the message of its failure.
constexpr int kPrintFlags = 262;
extern const QString kPrinterFailure;

} // namespace modImpresionGRD
