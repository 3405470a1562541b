// quillmark-pdb print: a database's table as the explorer prints it, to a PDF file, without a
// window: the same grid (field names, widths of 1300 twips, alignments from the field types,
// one row per record), the same report code, on a canvas writing the PDF file instead of a printer.
#include "Commands.h"
#include "Console.h"
#include "ProgressReporter.h"
#include "RecordRows.h"

#include "export/TextExport.h"
#include "import/NewFileSaver.h"
#include "pdb/modDB.h"
#include "platform/RuntimeError.h"
#include "platform/paint/PdfCanvas.h"
#include "printing/TableReport.h"
#include "safefile/TargetRules.h"

#include <QFile>
#include <QFileInfo>
#include <QPageSize>
#include <QRegularExpression>

namespace pdbtool {

namespace {

const QString kName = QStringLiteral("print");

struct Layout {
    QPageSize paper;
    int orientation;
    int fromPage = 0; // the pages printed, 0 and 0 for all
    int toPage = 0;
    bool fit = false; // the columns by the widths of their texts
};

// "N-M", "N-" or "N" (pages from 1) into xLayout; false when it is none of those.
bool ParsePages(const QString& xText, Layout& xLayout) {
    static const QRegularExpression form(QStringLiteral("^\\s*(\\d{1,9})\\s*(-\\s*(\\d{1,9})?)?\\s*$"));
    const QRegularExpressionMatch match = form.match(xText);
    if (!match.hasMatch())
        return false;
    xLayout.fromPage = match.captured(1).toInt();
    xLayout.toPage = match.captured(2).isEmpty() ? xLayout.fromPage : match.captured(3).toInt();
    return xLayout.fromPage >= 1 && (xLayout.toPage == 0 || xLayout.toPage >= xLayout.fromPage);
}

// Prints the report into xPdf; the pages printed, or raises the report's error.
int PrintReport(const QString& xTitle, RecordRows& xRows, const Layout& xLayout, QIODevice* xPdf) {
    platform::PdfCanvas canvas(xPdf, xLayout.paper, xTitle, QStringLiteral("quillmark-pdb"));
    ProgressReporter progress(kName, xRows.Rows() - 1);
    xRows.SetProgress([&progress](int xRow) { progress.Update(xRow); });
    modImpresionGRD::PrintOptions options;
    options.fromPage = xLayout.fromPage;
    options.toPage = xLayout.toPage;
    options.fitColumns = xLayout.fit;
    modImpresionGRD::ReportLayout laid;
    options.layout = &laid;
    try {
        printing::TableReport().PrintWithoutDialogs(canvas, xTitle, xRows, xLayout.orientation, options);
    } catch (...) {
        xRows.SetProgress(nullptr);
        throw;
    }
    xRows.SetProgress(nullptr);
    progress.Finish();
    if (xLayout.fromPage > laid.Paginas)
        throw platform::RuntimeError(0, kName,
                                     QStringLiteral("the report has %1 page%2: --pages asks for none of them")
                                         .arg(laid.Paginas)
                                         .arg(laid.Paginas == 1 ? QString() : QStringLiteral("s")));
    return canvas.LastPageCount();
}

int RunPrint(const CommandLine& xArgs) {
    const QStringList& args = xArgs.Positionals();
    if (args.size() != 2)
        return UsageError(kName, args.size() < 2 ? QStringLiteral("give the DATABASE and the TARGET PDF file")
                                                 : QStringLiteral("too many arguments"));
    const QString& database = args[0];
    const QString& target = args[1];
    Layout layout{QPageSize(QPageSize::Letter), xArgs.Has(QStringLiteral("landscape")) ? 2 : 1};
    if (xArgs.Has(QStringLiteral("paper"))) {
        const QString paper = xArgs.Value(QStringLiteral("paper")).toLower();
        if (paper == QLatin1StringView("a4"))
            layout.paper = QPageSize(QPageSize::A4);
        else if (paper != QLatin1StringView("letter"))
            return UsageError(
                kName,
                QStringLiteral("--paper takes letter or a4, not \"%1\"").arg(xArgs.Value(QStringLiteral("paper"))));
    }
    layout.fit = xArgs.Has(QStringLiteral("fit"));
    if (xArgs.Has(QStringLiteral("pages")) && !ParsePages(xArgs.Value(QStringLiteral("pages")), layout))
        return UsageError(kName, QStringLiteral("--pages takes FIRST-LAST, FIRST- or one page (from 1), not \"%1\"")
                                     .arg(xArgs.Value(QStringLiteral("pages"))));
    if (!QFileInfo(database).isFile() && !QFileInfo(database + QStringLiteral(".pdb")).isFile()) {
        // A name that is there but is no file to read is told for what it is.
        if (const QString kind = safefile::NotRegularBehind(database); !kind.isEmpty())
            return Fail(kName, QStringLiteral("cannot read %1: %2").arg(database, kind));
        return Fail(kName, QStringLiteral("%1 does not exist").arg(database));
    }
    // Refused with or without --force; checked again against the file the print opens.
    if (safefile::SameFile(database, target) || safefile::SameFile(database + QStringLiteral(".pdb"), target))
        return Fail(kName, TextExport::SameFileReason(target));
    if (const QString kind = safefile::NotRegularAt(target); !kind.isEmpty())
        return Fail(kName, QStringLiteral("cannot write %1: %2").arg(target, kind));
    if (!xArgs.Has(QStringLiteral("force")) && QFileInfo::exists(target))
        return Fail(kName, QStringLiteral("%1 already exists (--force replaces it)").arg(target));
    if (!QFileInfo(QFileInfo(target).absolutePath()).isDir())
        return Fail(kName, QStringLiteral("the folder %1 does not exist").arg(QFileInfo(target).absolutePath()));

    QString error;
    // The file is read once, as the report goes, never held whole: a table of any size prints.
    // Its records are checked as they are read; a broken one leaves no report.
    modDB::RecordReader reader;
    if (!reader.Open(database, true))
        return Fail(kName, QStringLiteral("%1 is not a PDB").arg(database));
    if (reader.FieldCount() <= 0)
        return Fail(kName, QStringLiteral("%1 has no fields: nothing to print").arg(database));
    const QString opened = reader.FileName();
    // The database would be lost under its own report, whichever name or link leads to it.
    if (safefile::SameFile(opened, target))
        return Fail(kName, TextExport::SameFileReason(target));
    RecordRows rows(reader);
    int pages = 0;
    // The document is written into a new file beside the target as it is made, and takes the
    // target's name once it is whole.
    const bool saved = textimport::NewFileSaver::SaveWith(
        target, xArgs.Has(QStringLiteral("force")),
        [&](QFile& xFile, QString& xWhy) {
            try {
                pages = PrintReport(printing::TableReport::TitleOf(database), rows, layout, &xFile);
                // Pages left out stop the report early: the records after them are still
                // checked, so a broken file is refused whatever pages are asked for.
                rows.TextMatrix(rows.Rows() - 1, 0);
            } catch (const platform::RuntimeError& e) {
                xWhy = e.description;
                return false;
            }
            return true;
        },
        error, {opened});
    rows.Stop();
    if (!saved && rows.Broken())
        return Fail(kName, QStringLiteral("%1 is not a PDB").arg(database));
    if (!saved)
        return Fail(kName, error);
    const int records = rows.Rows() - 1;
    PrintOut(QStringLiteral("Printed %1 record%2 from %3 to %4: %5 page%6, %7 %8.")
                 .arg(records)
                 .arg(records == 1 ? QString() : QStringLiteral("s"))
                 .arg(database, target)
                 .arg(pages)
                 .arg(pages == 1 ? QString() : QStringLiteral("s"))
                 .arg(layout.paper.id() == QPageSize::A4 ? QStringLiteral("A4") : QStringLiteral("Letter"),
                      layout.orientation == 2 ? QStringLiteral("landscape") : QStringLiteral("portrait")));
    return kExitOk;
}

} // namespace

CommandDef PrintCommand() {
    return {kName,
            QStringLiteral("print a database's table as a paged report to a PDF file"),
            QStringLiteral("Usage: quillmark-pdb print DATABASE TARGET.pdf [--paper letter|a4] [--landscape]\n"
                           "                      [--pages FIRST-LAST] [--fit] [--force]\n"
                           "\n"
                           "Prints the table of DATABASE to the PDF file TARGET exactly as the explorer's\n"
                           "Print does: a page header with the user, page, date and time, the title (the\n"
                           "file's base name) and \"Data Base Report\"; the field names as column headings,\n"
                           "scaled to the paper; one line per record; \"End of Report\" after the last.\n"
                           "Needs no display. The PDF is written beside TARGET and takes its name once whole.\n"
                           "\n"
                           "  --paper letter|a4   the paper size (Letter unless told)\n"
                           "  --landscape         print across the paper\n"
                           "  --pages FIRST-LAST  print only those pages of the report (they keep their\n"
                           "                      numbers); FIRST- prints to the end, N page N alone\n"
                           "  --fit               share the width by the widths of the columns' texts\n"
                           "                      (headings and values) instead of the grid's widths\n"
                           "  --force             replace TARGET if it exists\n"
                           "\n"
                           "Example: quillmark-pdb print contacts.pdb contacts.pdf --paper a4"),
            {{QStringLiteral("paper"), true},
             {QStringLiteral("landscape"), false},
             {QStringLiteral("pages"), true},
             {QStringLiteral("fit"), false},
             {QStringLiteral("force"), false}},
            &RunPrint};
}

} // namespace pdbtool
