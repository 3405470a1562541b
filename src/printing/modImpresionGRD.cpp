// The grid report: the run, the column layout with the headings, the pages and the body cells.
// The page header, footer and print dialog are in modImpresionGRDPagina.cpp.
#include "printing/modImpresionGRD.h"

#include "platform/AppContext.h"
#include "platform/CommonDialog.h"
#include "platform/GridSource.h"
#include "platform/PrinterCanvas.h"
#include "platform/RuntimeError.h"
#include "platform/os/FreedMemory.h"
#include "platform/os/modMainHelpers.h"
#include "platform/paint/BusyPointer.h"
#include "printing/NumberRules.h"
#include "printing/ReportSupport.h"
#include "printing/ReportText.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

using printing::AddInt32;
using printing::SubInt32;
using printing::ToInt16;
using printing::ToInt32;

namespace modImpresionGRD {

namespace {

constexpr int kMargin = 700;       // the usable width is at most Width - kMargin
constexpr int kRuleOverhang = 100; // rules run 100 twips past the usable width
constexpr int kColumnGap = 50;     // counted in every column's share of the width
constexpr int kFontSize = 10;
// No character of a text printed at a size of S points (1 at least) is narrower than 2 S twips,
// a tenth of its em, unless it is a mark, a joiner or a space of its own kind: a text is measured
// from no more of its first UTF-16 units than its room in twips allows at that width, and from
// more only when all of those fit.
constexpr double kNarrowestCharacter = 2;

// A canvas that draws nothing: it keeps the pen and the font and measures on the real canvas,
// so a page's top can be laid out without printing it.
class MeasuringCanvas : public platform::IPrinterCanvas {
public:
    explicit MeasuringCanvas(platform::IPrinterCanvas& xReal) : real_(xReal) {}
    float CurrentX() const override { return x_; }
    void SetCurrentX(float xValue) override { x_ = xValue; }
    float CurrentY() const override { return y_; }
    void SetCurrentY(float xValue) override { y_ = xValue; }
    QString FontName() const override { return real_.FontName(); }
    void SetFontName(const QString& xValue) override { real_.SetFontName(xValue); }
    float FontSize() const override { return real_.FontSize(); }
    void SetFontSize(float xValue) override { real_.SetFontSize(xValue); }
    bool FontBold() const override { return real_.FontBold(); }
    void SetFontBold(bool xValue) override { real_.SetFontBold(xValue); }
    int Orientation() const override { return real_.Orientation(); }
    void SetOrientation(int) override {}
    int Page() const override { return 1; }
    qint32 Width() const override { return real_.Width(); }
    qint32 Height() const override { return real_.Height(); }
    qint32 PrintableWidth() const override { return real_.PrintableWidth(); }
    float TextWidth(const QString& xText) override { return real_.TextWidth(xText); }
    float TextHeight(const QString& xText) override { return real_.TextHeight(xText); }
    void Print(const QString& xText) override {
        x_ = 0;
        y_ = float(double(y_) + double(real_.TextHeight(xText)));
    }
    void Line(float, float, float xX2, float xY2) override {
        x_ = xX2;
        y_ = xY2;
    }
    void NewPage() override {}
    void EndDoc() override {}
    void KillDoc() override {}

private:
    platform::IPrinterCanvas& real_;
    float x_ = 0;
    float y_ = 0;
};

// Whether every character of xText is a printable one of Latin-1, each of which is a grapheme
// cluster of its own (none combines with its neighbours, as CR and LF or a mark would).
bool PrintableLatin1(QStringView xText) {
    for (const QChar c : xText) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7F && u < 0xA0) || u > 0xFF)
            return false;
    }
    return true;
}

// The width of a text on the canvas, measured in place, without a copy of its characters.
float WidthOf(platform::IPrinterCanvas& xPrinter, QStringView xText) {
    return xPrinter.TextWidth(QString::fromRawData(xText.data(), xText.size()));
}

// CutToWidth on a view: the start of xText that fits, as a view of it.
QStringView CutView(platform::IPrinterCanvas& xPrinter, QStringView xText, double xRoom, float* xWidth) {
    if (xWidth)
        *xWidth = -1;
    if (xText.isEmpty() || xRoom <= 0)
        return {};
    const double narrowest = kNarrowestCharacter * std::max(1.0, double(xPrinter.FontSize()));
    QStringView text = xText;
    for (qsizetype longest = 64 + qsizetype(xRoom / narrowest);; longest *= 4) {
        text = xText;
        if (text.size() > longest)
            text.truncate(text[longest - 1].isHighSurrogate() ? longest - 1 : longest);
        const float width = WidthOf(xPrinter, text);
        if (double(width) > xRoom)
            break;
        if (text.size() == xText.size()) {
            if (xWidth)
                *xWidth = width;
            return text;
        }
    }
    // Where each character (a grapheme cluster) ends: a printable Latin-1 text's characters are
    // its units, so only another text's ends are found and kept.
    const bool units = PrintableLatin1(text);
    QList<qsizetype> ends;
    if (!units) {
        ends.reserve(text.size());
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
        for (qsizetype at = finder.toNextBoundary(); at > 0; at = finder.toNextBoundary())
            ends.append(at);
    }
    const auto endOf = [&](qsizetype xCharacter) { return units ? xCharacter + 1 : ends[xCharacter]; };
    // The widths of a text's starts grow with their length: find the last that fits.
    qsizetype low = 0;                                        // starts of characters 0 .. low - 1 fit
    qsizetype high = (units ? text.size() : ends.size()) - 1; // the whole does not
    float fitting = -1;                                       // the width of the start of low - 1
    while (low < high) {
        const qsizetype middle = (low + high) / 2;
        const float width = WidthOf(xPrinter, text.left(endOf(middle)));
        if (double(width) <= xRoom) {
            low = middle + 1;
            fitting = width;
        } else {
            high = middle;
        }
    }
    if (low == 0)
        return {};
    if (xWidth)
        *xWidth = fitting;
    return text.left(endOf(low - 1));
}

} // namespace

QString CutToWidth(platform::IPrinterCanvas& xPrinter, const QString& xText, double xRoom, float* xWidth) {
    const QStringView cut = CutView(xPrinter, xText, xRoom, xWidth);
    return cut.size() == xText.size() ? xText : cut.toString();
}

namespace {

// Prints a heading or cell in column xCol, cut to the column and placed there by its alignment.
void PrintInColumn(platform::IPrinterCanvas& xPrinter, const ReportLayout& xLayout, int xCol, int xAlignment,
                   const QString& xText, float xY) {
    const qint32 left = xLayout.PosicionColumna.at(xCol);
    const qint32 room = SubInt32(xLayout.FinColumna.at(xCol), left);
    // The cell is trimmed and cut as views of it: a cell printed whole goes to the canvas as it
    // came, and only a part of one is copied, for a canvas that keeps its texts.
    float width = -1; // of the text printed, when the cut measured it whole
    const QStringView text = CutView(xPrinter, printing::TrimSpaces(QStringView(xText)), room, &width);
    const auto measured = [&] { return double(width >= 0 ? width : WidthOf(xPrinter, text)); };
    double x = left;
    switch (AlignmentGroupOf(xAlignment)) {
    case AlignmentGroup::Right:
        x = double(left) + double(room) - measured();
        break;
    case AlignmentGroup::Centre:
        x = double(left) + (double(room) - measured()) / 2;
        break;
    case AlignmentGroup::Left:
    case AlignmentGroup::None: // the grid's general alignment reads as left
        break;
    }
    xPrinter.SetCurrentX(float(std::max(x, double(left))));
    xPrinter.SetCurrentY(xY);
    // Not one expression of the two: that would copy the whole cell for the call.
    if (text.size() == xText.size())
        xPrinter.Print(xText);
    else
        xPrinter.Print(text.toString());
}

// The widths of the texts of each column at the detail font, heading and values as printed
// (spaces trimmed). Only a column's longest texts by length are measured: in any font a text
// many characters longer than another is wider, and measuring every cell of a large table
// would cost more than printing it. Each width is xAllowance times its text's.
QList<double> ContentWidths(platform::IPrinterCanvas& xPrinter, const platform::IGridSource& xGrilla,
                            double xAllowance) {
    constexpr int kMeasured = 24; // texts measured in each column, the longest first
    const int cols = xGrilla.Cols();
    const int rows = xGrilla.Rows();
    std::vector<std::vector<std::pair<qsizetype, int>>> longest(size_t(std::max(0, cols)));
    for (int r = 1; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            const qsizetype length = xGrilla.TextMatrix(r, c).size();
            auto& kept = longest[size_t(c)]; // a min-heap on the length
            if (kept.size() < size_t(kMeasured)) {
                kept.emplace_back(length, r);
                std::push_heap(kept.begin(), kept.end(), std::greater<>());
            } else if (length > kept.front().first) {
                std::pop_heap(kept.begin(), kept.end(), std::greater<>());
                kept.back() = {length, r};
                std::push_heap(kept.begin(), kept.end(), std::greater<>());
            }
        }
    }
    const float size = xPrinter.FontSize();
    xPrinter.SetFontSize(kFontSize);
    QList<double> widths;
    for (int c = 0; c < cols; ++c) {
        double widest = double(xPrinter.TextWidth(printing::TrimSpaces(xGrilla.TextMatrix(0, c))));
        for (const auto& [length, row] : longest[size_t(c)])
            if (length > 0)
                widest = std::max(widest, double(xPrinter.TextWidth(printing::TrimSpaces(xGrilla.TextMatrix(row, c)))));
        widths.append(std::ceil(widest * xAllowance));
    }
    xPrinter.SetFontSize(size);
    return widths;
}

// The columns' places: each column's share of the usable width is in proportion to its width
// plus the gap, so the last one ends at the usable width whatever their number; a column's texts
// use its share less the gap.
void LayColumns(platform::IPrinterCanvas& xPrinter, const QList<double>& xWidths, ReportLayout& xLayout) {
    const qsizetype cols = xWidths.size();
    xLayout.AnchoGrilla = 0;
    for (const double width : xWidths)
        xLayout.AnchoGrilla = xLayout.AnchoGrilla + width + kColumnGap;
    xLayout.TamanoLetraDetalle = kFontSize;
    const double q = printing::RoundDecimals(printing::Divide(xPrinter.Width(), xLayout.AnchoGrilla), 2);
    if (q < 1)
        xLayout.TamanoLetraDetalle = ToInt16(std::floor(q * double(xPrinter.FontSize())));
    xPrinter.SetFontSize(xLayout.TamanoLetraDetalle);

    const double scale = double(xLayout.AnchoUtil) / xLayout.AnchoGrilla;
    QList<qint32> lefts;
    QList<qint32> ends;
    double before = 0; // the grid's width left of the column
    for (qsizetype c = 0; c < cols; ++c) {
        lefts.append(ToInt32(before * scale));
        ends.append(ToInt32((before + xWidths[c]) * scale));
        before += xWidths[c] + kColumnGap;
    }
    xLayout.PosicionColumna = lefts;
    xLayout.FinColumna = ends;
}

} // namespace

qint16 LineasPorHoja(qint32 xHeight, float xY0, float xH) {
    return ToInt16((double(xHeight) - double(xY0) + 1000) / (1.5 * double(xH)) - 1);
}

GridReport::GridReport(const QString& xTitulo, const platform::IGridSource& xGrilla,
                       const clsColImpresionGrd& xEncabezado, const clsColImpresionGrd& xPie)
    : titulo_(xTitulo), grilla_(xGrilla), encabezado_(xEncabezado), pie_(xPie) {}

const QList<double>& GridReport::ColumnWidths(platform::IPrinterCanvas& xPrinter) {
    if (widths_.size() != grilla_.Cols()) {
        widths_.clear();
        if (fit_) {
            // The columns share the usable width, but the font shrinks by the paper's width
            // (rounded down to whole points, the ratio to two decimals): widths that allow for
            // the margin and that rounding give every text its room.
            const double allowance =
                1.01 * std::max(1.0, printing::Divide(xPrinter.Width(), std::max<qint32>(1, layout_.AnchoUtil)));
            widths_ = ContentWidths(xPrinter, grilla_, allowance);
        } else {
            for (int c = 0; c < grilla_.Cols(); ++c)
                widths_.append(std::max(0, grilla_.ColWidth(c)));
        }
    }
    return widths_;
}

void GridReport::Prepare(platform::IPrinterCanvas& xPrinter) {
    layout_ = ReportLayout();
    layout_.Usuario = printing::ProperCase(modMain::UserName());
    widths_.clear();
    xPrinter.SetFontName(QStringLiteral("Arial"));
    xPrinter.SetFontSize(kFontSize);
    layout_.AltoLinea = xPrinter.TextHeight(QStringLiteral("W"));
    // The rules reach 100 twips past the usable width, and stay on the printable area.
    layout_.AnchoUtil =
        std::min(SubInt32(xPrinter.Width(), kMargin), SubInt32(xPrinter.PrintableWidth(), kRuleOverhang));
    ColumnWidths(xPrinter);
    MeasuringCanvas measure(xPrinter);
    ImprimirRotulo(measure, 1);
    layout_.TopeCuerpo = measure.CurrentY();
    ToInt16(layout_.TopeCuerpo); // later pages' body begins at it, rounded to 16 bits
    layout_.LineasPorHoja = LineasPorHoja(xPrinter.Height(), layout_.TopeCuerpo, layout_.AltoLinea);
    layout_.Filas = std::max(0, grilla_.Rows() - 1);
    // Every page but the last holds LineasPorHoja - 1 rows; with a limit below 2, page 1 holds
    // none and every other page one.
    const int perPage = layout_.LineasPorHoja - 1;
    if (perPage >= 1)
        layout_.Paginas = std::max(1, (layout_.Filas + perPage - 1) / perPage);
    else
        layout_.Paginas = layout_.Filas + 1;
}

void GridReport::RowsOfPage(int xPage, int& xFirst, int& xLast) const {
    const int perPage = layout_.LineasPorHoja - 1;
    if (perPage >= 1) {
        xFirst = (xPage - 1) * perPage + 1;
        xLast = std::min(layout_.Filas, xPage * perPage);
    } else {
        xFirst = xPage == 1 ? 1 : xPage - 1;
        xLast = xPage - 1;
    }
}

void GridReport::ImprimirRotulo(platform::IPrinterCanvas& xPrinter, int xPage) {
    try {
        ImprimirEncabezado(xPrinter, layout_, encabezado_, titulo_, xPage);
        const float y1 = xPrinter.CurrentY();
        LayColumns(xPrinter, ColumnWidths(xPrinter), layout_);
        const int cols = grilla_.Cols();
        for (int c = 0; c < cols; ++c)
            PrintInColumn(xPrinter, layout_, c, grilla_.ColAlignment(c), grilla_.TextMatrix(0, c), y1);
        xPrinter.SetCurrentY(y1);
        xPrinter.SetCurrentX(0);
        xPrinter.Print(QString());
        Rule(xPrinter, layout_);
    } catch (...) {
        layout_.PosicionColumna.clear();
        layout_.FinColumna.clear();
        RethrowWithLineBreak();
    }
}

void GridReport::PrintRow(platform::IPrinterCanvas& xPrinter, int xRow, float xPosicionFila) {
    const int cols = grilla_.Cols();
    for (int c = 0; c < cols; ++c)
        PrintInColumn(xPrinter, layout_, c, grilla_.ColAlignment(c), grilla_.TextMatrix(xRow, c), xPosicionFila);
}

void GridReport::PrintPage(platform::IPrinterCanvas& xPrinter, int xPage) {
    ImprimirRotulo(xPrinter, xPage);
    // Page 1's body begins under its own headings, the others' at that place rounded.
    if (xPage > 1)
        xPrinter.SetCurrentY(ToInt16(layout_.TopeCuerpo));
    xPrinter.SetCurrentX(0);
    xPrinter.SetFontSize(layout_.TamanoLetraDetalle);
    float posicionFila = xPrinter.CurrentY();
    int first = 0;
    int last = 0;
    RowsOfPage(xPage, first, last);
    for (int r = first; r <= last; ++r) {
        PrintRow(xPrinter, r, posicionFila);
        posicionFila = xPrinter.CurrentY();
    }
    if (xPage == layout_.Paginas)
        ImprimirPiePagina(xPrinter, layout_, pie_);
}

namespace {

void NewPage(platform::IPrinterCanvas& xPrinter) {
    try {
        xPrinter.NewPage();
    } catch (...) {
        RethrowFrom(QStringLiteral("Veri_Hoja"));
    }
}

void RunReport(platform::IPrinterCanvas& xPrinter, GridReport& xReport, const platform::CommonDialog& xDialogo,
               const PrintOptions& xOptions) {
    xPrinter.SetOrientation(xDialogo.Orientation);
    xReport.FitColumnsToContent(xOptions.fitColumns);
    try {
        xReport.Prepare(xPrinter);
    } catch (...) {
        // The error shows where printing page 1 meets it: its top is printed first.
        xReport.ImprimirRotulo(xPrinter, 1);
        throw;
    }
    if (xOptions.layout)
        *xOptions.layout = xReport.Layout();
    const int from = std::max(1, xOptions.fromPage > 0 ? xOptions.fromPage : xDialogo.FromPage);
    const int asked = xOptions.toPage > 0 ? xOptions.toPage : xDialogo.ToPage;
    const int to = asked > 0 ? std::min(asked, xReport.PageCount()) : xReport.PageCount();
    for (int page = from; page <= to; ++page) {
        if (xOptions.progress && !xOptions.progress->Page(page, page - from + 1, to - from + 1))
            throw platform::RuntimeError(errReportCancelled, platform::AppErrorSource(),
                                         QStringLiteral("The report was cancelled"));
        if (page > from)
            NewPage(xPrinter);
        xReport.PrintPage(xPrinter, page);
    }
    xPrinter.EndDoc();
}

} // namespace

bool OutImpresion(const QString& xTitulo, const platform::IGridSource& xGrilla, platform::CommonDialog& xDialogo,
                  const clsColImpresionGrd& xEncabezado, const clsColImpresionGrd& xPie, const PrintOptions& xOptions) {
    const platform::BusyPointer busy;
    try {
        if (!Veri_Impresora(xDialogo))
            return false;
        platform::IPrinterCanvas& printer = Printer();
        GridReport report(xTitulo, xGrilla, xEncabezado, xPie);
        // Each page's buffers are made and freed alike: kept, they are not faulted in afresh.
        const platform::os::KeepFreedMemory keep;
        try {
            RunReport(printer, report, xDialogo, xOptions);
        } catch (...) {
            if (xOptions.layout)
                *xOptions.layout = report.Layout();
            // No half report reaches the printer or stays behind as a file.
            KillDocument(printer);
            throw;
        }
        return true;
    } catch (...) {
        RethrowFrom(QStringLiteral("OutImpresion"));
    }
}

} // namespace modImpresionGRD
