// TableReport: a database table's report as every part of the program prints it: titled with the
// file's base name, "Data Base Report" centred under the title, "End of Report" centred after the
// last row; and its run without any dialog shown, as a print to a file makes it.
#pragma once

#include "printing/clsColImpresionGrd.h"
#include "printing/modImpresionGRD.h"

#include <QString>

namespace platform {
class IGridSource;
class IPrinterCanvas;
} // namespace platform

namespace printing {

class TableReport {
public:
    // The collections, filled with the report's lines.
    TableReport();

    // The report's title for a database file: its base name, without ".pdb".
    static QString TitleOf(const QString& xDatabase);
    // The lines of the page header under the title, added to xEncabezado.
    static void AddHeaderLines(clsColImpresionGrd& xEncabezado);
    // The lines after the last row, added to xPie.
    static void AddFooterLines(clsColImpresionGrd& xPie);

    const clsColImpresionGrd& Encabezado() const { return encabezado_; }
    const clsColImpresionGrd& Pie() const { return pie_; }

    // Prints the report of xGrilla on xCanvas without showing a dialog: the print dialog answers
    // with xOrientation and xOptions names the pages and the fitting. The application's printer
    // and print dialogs are these for the run only. True when printed; an error goes to the caller.
    bool PrintWithoutDialogs(platform::IPrinterCanvas& xCanvas, const QString& xTitulo,
                             const platform::IGridSource& xGrilla, int xOrientation,
                             const modImpresionGRD::PrintOptions& xOptions = {}) const;

private:
    clsColImpresionGrd encabezado_;
    clsColImpresionGrd pie_;
};

} // namespace printing
