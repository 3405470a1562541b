// The grid report: the run, the column layout with the headings, the page breaks and the body
// cells. The page header, footer and print dialog are in modImpresionGRDPagina.cpp.
#include "printing/modImpresionGRD.h"

#include "platform/AppContext.h"
#include "platform/CommonDialog.h"
#include "platform/GridSource.h"
#include "platform/PrinterCanvas.h"
#include "platform/RuntimeError.h"
#include "platform/paint/BusyPointer.h"
#include "printing/NumberRules.h"
#include "printing/ReportSupport.h"
#include "printing/ReportText.h"

#include <cmath>

using printing::AddInt32;
using printing::SubInt32;
using printing::ToInt16;
using printing::ToInt32;

namespace modImpresionGRD {

qint32 AnchoUtil = 0;
double AnchoGrilla = 0;
qint16 TamanoLetraDetalle = 10;
QList<qint32> PosicionColumna;

namespace {

constexpr int kMargin = 700;   // AnchoUtil = Width - kMargin
constexpr int kColumnGap = 50; // added to every column's width
constexpr int kFontSize = 10;

// Where a cell or heading goes within its column.
void Place(platform::IPrinterCanvas& xPrinter, int xAlignment, qint32 xLeft, qint32 xWidth, const QString& xText) {
    switch (AlignmentGroupOf(xAlignment)) {
    case AlignmentGroup::Left:
        xPrinter.SetCurrentX(float(xLeft));
        break;
    case AlignmentGroup::Right:
        xPrinter.SetCurrentX(float(double(AddInt32(xLeft, xWidth)) - double(xPrinter.TextWidth(xText))));
        break;
    case AlignmentGroup::Centre:
        xPrinter.SetCurrentX(float(double(xLeft) + (double(xWidth) - double(xPrinter.TextWidth(xText))) / 2));
        break;
    case AlignmentGroup::None:
        break; // the pen stays where the last drawing left it
    }
}

// Drops characters from the end until the text fits xRoom (a surrogate pair goes whole).
void FitInto(platform::IPrinterCanvas& xPrinter, QString& xText, qint32 xRoom) {
    while (!xText.isEmpty() && double(xPrinter.TextWidth(xText)) > double(xRoom)) {
        const bool pair =
            xText.size() >= 2 && xText.back().isLowSurrogate() && xText[xText.size() - 2].isHighSurrogate();
        xText.chop(pair ? 2 : 1);
    }
}

void PrintCell(platform::IPrinterCanvas& xPrinter, const platform::IGridSource& xGrilla, int xRow, int xCol, int xCols,
               float xPosicionFila) {
    const qint32 w = ToInt32(printing::Divide(double(AnchoUtil) * xGrilla.ColWidth(xCol), AnchoGrilla));
    QString text = printing::TrimSpaces(xGrilla.TextMatrix(xRow, xCol));
    const qint32 left = PosicionColumna.at(xCol);
    Place(xPrinter, xGrilla.ColAlignment(xCol), left, w, text);
    xPrinter.SetCurrentY(xPosicionFila);
    // The pen was placed by the whole text; the last column is never cut.
    if (xCol < xCols - 1)
        FitInto(xPrinter, text, SubInt32(PosicionColumna.at(xCol + 1), left));
    xPrinter.Print(text);
}

void PrintBody(platform::IPrinterCanvas& xPrinter, const platform::IGridSource& xGrilla,
               const clsColImpresionGrd& xEncabezado, const QString& xTitulo, float xH) {
    qint16 contador = 1;
    const float y0 = xPrinter.CurrentY();
    const qint16 lineas = LineasPorHoja(xPrinter.Height(), y0, xH);
    xPrinter.SetCurrentX(0);
    float posicionFila = xPrinter.CurrentY();
    xPrinter.SetFontSize(TamanoLetraDetalle);
    const int rows = xGrilla.Rows();
    for (int r = 1; r < rows; ++r) {
        Veri_Hoja(contador, lineas, ToInt16(y0), xGrilla, posicionFila, xEncabezado, xTitulo);
        const int cols = xGrilla.Cols();
        for (int c = 0; c < cols; ++c)
            PrintCell(xPrinter, xGrilla, r, c, cols, posicionFila);
        posicionFila = xPrinter.CurrentY();
    }
}

void PrintReport(platform::IPrinterCanvas& xPrinter, const platform::IGridSource& xGrilla,
                 platform::CommonDialog& xDialogo, const clsColImpresionGrd& xEncabezado,
                 const clsColImpresionGrd& xPie, const QString& xTitulo) {
    xPrinter.SetOrientation(xDialogo.Orientation);
    xPrinter.SetFontName(QStringLiteral("Arial"));
    xPrinter.SetFontSize(kFontSize);
    const float h = xPrinter.TextHeight(QStringLiteral("W"));
    AnchoUtil = SubInt32(xPrinter.Width(), kMargin);
    ImprimirRotulo(xGrilla, xEncabezado, xTitulo);
    PrintBody(xPrinter, xGrilla, xEncabezado, xTitulo, h);
    ImprimirPiePagina(xPie);
    xPrinter.EndDoc();
}

} // namespace

qint16 LineasPorHoja(qint32 xHeight, float xY0, float xH) {
    return ToInt16((double(xHeight) - double(xY0) + 1000) / (1.5 * double(xH)) - 1);
}

bool OutImpresion(const QString& xTitulo, const platform::IGridSource& xGrilla, platform::CommonDialog& xDialogo,
                  const clsColImpresionGrd& xEncabezado, const clsColImpresionGrd& xPie) {
    const platform::BusyPointer busy;
    try {
        if (!Veri_Impresora(xDialogo))
            return false;
        platform::IPrinterCanvas& printer = Printer();
        try {
            PrintReport(printer, xGrilla, xDialogo, xEncabezado, xPie, xTitulo);
        } catch (...) {
            // No half report reaches the printer or stays behind as a file.
            KillDocument(printer);
            throw;
        }
        return true;
    } catch (...) {
        RethrowFrom(QStringLiteral("OutImpresion"));
    }
}

void ImprimirRotulo(const platform::IGridSource& xGrilla, const clsColImpresionGrd& xEncabezado,
                    const QString& xTitulo) {
    try {
        platform::IPrinterCanvas& printer = Printer();
        PosicionColumna = QList<qint32>(1, 0);
        ImprimirEncabezado(xEncabezado, xTitulo);
        const float y1 = printer.CurrentY();
        const int cols = xGrilla.Cols();
        AnchoGrilla = 0;
        for (int c = 0; c < cols; ++c)
            AnchoGrilla = AnchoGrilla + xGrilla.ColWidth(c) + kColumnGap;
        TamanoLetraDetalle = kFontSize;
        const double q = printing::RoundDecimals(printing::Divide(printer.Width(), AnchoGrilla), 2);
        if (q < 1)
            TamanoLetraDetalle = ToInt16(std::floor(q * double(printer.FontSize())));
        printer.SetFontSize(TamanoLetraDetalle);

        qint32 x = 0;
        for (int c = 0; c < cols; ++c) {
            const qint32 w = ToInt32(double(AnchoUtil) * (double(xGrilla.ColWidth(c)) + kColumnGap) / AnchoGrilla);
            const QString heading = printing::TrimSpaces(xGrilla.TextMatrix(0, c));
            Place(printer, xGrilla.ColAlignment(c), x, w, heading);
            PosicionColumna.resize(c + 1);
            PosicionColumna[c] = x;
            printer.Print(heading); // headings are never cut
            x = AddInt32(AddInt32(x, w), kColumnGap);
            printer.SetCurrentY(y1);
        }
        printer.Print(QString());
        Rule(printer);
    } catch (...) {
        PosicionColumna.clear();
        RethrowWithLineBreak();
    }
}

void Veri_Hoja(qint16& xContador, qint16 xLineasPorHoja, qint16 xTopeCuerpo, const platform::IGridSource& xGrilla,
               float& xPosicionFila, const clsColImpresionGrd& xEncabezado, const QString& xTitulo) {
    try {
        if (xContador >= xLineasPorHoja) {
            platform::IPrinterCanvas& printer = Printer();
            printer.NewPage();
            ImprimirRotulo(xGrilla, xEncabezado, xTitulo);
            printer.SetCurrentY(xTopeCuerpo);
            printer.SetCurrentX(0);
            xPosicionFila = printer.CurrentY();
            xContador = 1;
        }
        xContador = ToInt16(double(xContador) + 1);
    } catch (...) {
        RethrowFrom(QStringLiteral("Veri_Hoja"));
    }
}

} // namespace modImpresionGRD
