// The frame of a report: the page header, the footer block and the print dialog before a run.
#include "printing/modImpresionGRD.h"

#include "platform/AppContext.h"
#include "platform/CommonDialog.h"
#include "platform/MessageBox.h"
#include "platform/PrinterCanvas.h"
#include "platform/RuntimeError.h"
#include "platform/os/modMainHelpers.h"
#include "printing/ReportSupport.h"
#include "printing/ReportText.h"

#include <exception>

namespace modImpresionGRD {

const QString kPrinterFailure = QStringLiteral("Error de la Impresora, verifique que esté lista para imprimir.");

namespace {

// Prints a header or footer line where its alignment code puts it.
void PrintLine(platform::IPrinterCanvas& xPrinter, qint32 xAnchoUtil, const clsItemImpresionGrd& xLine) {
    const QString text = xLine.Detalle();
    switch (xLine.Alineacion()) {
    case 0:
        xPrinter.SetCurrentX(float(double(xAnchoUtil) - double(xPrinter.TextWidth(text))));
        break;
    case 1:
        xPrinter.SetCurrentX(0);
        break;
    case 2:
        xPrinter.SetCurrentX(float((double(xAnchoUtil) - double(xPrinter.TextWidth(text))) / 2));
        break;
    default:
        break; // the pen stays where the last drawing left it
    }
    xPrinter.Print(text);
}

void PrintLines(platform::IPrinterCanvas& xPrinter, qint32 xAnchoUtil, const clsColImpresionGrd& xLines) {
    for (qint32 i = 1; i <= xLines.Count(); ++i)
        PrintLine(xPrinter, xAnchoUtil, xLines.Item(i));
}

void PrintRightAligned(platform::IPrinterCanvas& xPrinter, qint32 xAnchoUtil, const QString& xText) {
    xPrinter.SetCurrentX(float(double(xAnchoUtil) - double(xPrinter.TextWidth(xText))));
    xPrinter.Print(xText);
}

// The header's date and time lines now. They change once a second at most, and a large report
// prints thousands of pages a second: the lines of the last second are kept. With the system's
// clock the second is read without the time zone, which is looked up once a second; another
// clock is asked each time.
struct ClockLines {
    qint64 key = -1; // the second since the epoch, or the day and second of the local time
    QString date;
    QString time;
};

const ClockLines& ClockLinesNow() {
    thread_local ClockLines last;
    const bool system = !platform::App().clock;
    const QDateTime asked = system ? QDateTime() : platform::Now();
    const qint64 key = system ? QDateTime::currentSecsSinceEpoch()
                              : asked.date().toJulianDay() * 86400 + asked.time().msecsSinceStartOfDay() / 1000;
    if (key != last.key) {
        const QDateTime now = system ? QDateTime::fromSecsSinceEpoch(key) : asked;
        last.date = QStringLiteral("Date : ") + printing::DateText(now);
        last.time = QStringLiteral("Time : ") + printing::TimeText(now);
        last.key = key;
    }
    return last;
}

void SetFont(platform::IPrinterCanvas& xPrinter, const QString& xName, float xSize, bool xBold) {
    xPrinter.SetFontName(xName);
    xPrinter.SetFontSize(xSize);
    xPrinter.SetFontBold(xBold);
}

} // namespace

void ImprimirEncabezado(platform::IPrinterCanvas& printer, const ReportLayout& xLayout,
                        const clsColImpresionGrd& xEncabezado, const QString& xTitulo, int xPagina) {
    try {
        const qint32 anchoUtil = xLayout.AnchoUtil;
        printer.SetCurrentX(0);
        printer.SetCurrentY(1);
        SetFont(printer, QStringLiteral("Times New Roman"), 16, true);
        // The user is looked up once a run (the system's lookup reads the user database each time).
        printer.Print(xLayout.Usuario.isEmpty() ? printing::ProperCase(modMain::UserName()) : xLayout.Usuario);

        printer.SetFontBold(false);
        printer.SetCurrentX(0);
        SetFont(printer, QStringLiteral("Arial"), 10, false);
        printer.SetCurrentY(1); // the page lines start on the user name's line
        PrintRightAligned(printer, anchoUtil, QStringLiteral("Page : ") + QString::number(xPagina));
        const ClockLines& clock = ClockLinesNow();
        PrintRightAligned(printer, anchoUtil, clock.date);
        PrintRightAligned(printer, anchoUtil, clock.time);
        printer.Print(QString());
        Rule(printer, xLayout);
        printer.Print(QString());

        SetFont(printer, QStringLiteral("Times New Roman"), 14, true);
        // A title wider than the page (a long file name) is cut at its end, not pushed off the left.
        const QString title = CutToWidth(printer, xTitulo, anchoUtil);
        printer.SetCurrentX(float((double(anchoUtil) - double(printer.TextWidth(title))) / 2));
        printer.Print(title);
        SetFont(printer, QStringLiteral("Arial"), 10, false);
        PrintLines(printer, anchoUtil, xEncabezado);
        printer.Print(QString());
        Rule(printer, xLayout);
    } catch (...) {
        RethrowFrom(QStringLiteral("ImprimirEncabezado"));
    }
}

void ImprimirPiePagina(platform::IPrinterCanvas& printer, const ReportLayout& xLayout, const clsColImpresionGrd& xPie) {
    try {
        Rule(printer, xLayout);
        PrintLines(printer, xLayout.AnchoUtil, xPie);
        printer.Print(QString());
    } catch (...) {
        RethrowFrom(QStringLiteral("ImprimirPiePagina"));
    }
}

bool Veri_Impresora(platform::CommonDialog& xDialogo) {
    xDialogo.Flags = kPrintFlags;
    try {
        xDialogo.ShowPrinter();
        return true;
    } catch (const platform::RuntimeError& error) {
        if (error.number != platform::errCancel)
            platform::MsgBox(kPrinterFailure, QStringLiteral("Error"), platform::vbOKOnly, platform::vbNoIcon);
    } catch (const std::exception&) {
        platform::MsgBox(kPrinterFailure, QStringLiteral("Error"), platform::vbOKOnly, platform::vbNoIcon);
    }
    return false;
}

} // namespace modImpresionGRD
