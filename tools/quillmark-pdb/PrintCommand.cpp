// quillmark-pdb print: a database's table as the explorer prints it, to a PDF file, without a
// window: the same grid (field names, widths of 1300 twips, alignments from the field types,
// one row per record), the same report code, on a PDF writer instead of a printer.
#include "Commands.h"
#include "Console.h"
#include "ProgressReporter.h"

#include "export/TextExport.h"
#include "import/NewFileSaver.h"
#include "pdb/DbSession.h"
#include "pdb/modDB.h"
#include "platform/AppContext.h"
#include "platform/CommonDialog.h"
#include "platform/PrintDialogs.h"
#include "platform/RuntimeError.h"
#include "platform/TableGrid.h"
#include "platform/paint/PainterCanvas.h"
#include "printing/clsColImpresionGrd.h"
#include "printing/modImpresionGRD.h"
#include "safefile/TargetRules.h"

#include <QBuffer>
#include <QFileInfo>
#include <QPageLayout>
#include <QPdfWriter>

namespace pdbtool {

namespace {

const QString kName = QStringLiteral("print");
const QString kTab = QStringLiteral("\t");
constexpr int kColumnWidth = 1300;

// The records grid as the explorer fills it, from the open database.
void FillGrid(platform::TableGrid& xGrid) {
    const qint32 fields = modDB::FieldCount();
    xGrid.SetCols(fields);
    xGrid.AddItem(modDB::FieldNamesLine(kTab));
    for (qint32 i = 0; i < fields; ++i) {
        switch (modDB::FieldAlignment(i)) {
        case 0:
            xGrid.SetColAlignment(i, 7);
            break; // right, centred vertically
        case 1:
            xGrid.SetColAlignment(i, 1);
            break; // left
        case 2:
            xGrid.SetColAlignment(i, 4);
            break; // centred
        default:
            break;
        }
        xGrid.SetColWidth(i, kColumnWidth);
    }
    qint16 first = 1;
    QString line;
    while (modDB::ReadRecordLine(first, line, kTab) != -1)
        xGrid.AddItem(line);
}

// The grid seen by the report, telling the progress line which row is being printed.
class ProgressGrid : public platform::IGridSource {
public:
    ProgressGrid(const platform::IGridSource& xGrid, ProgressReporter& xProgress)
        : grid_(xGrid), progress_(xProgress) {}
    int Rows() const override { return grid_.Rows(); }
    int Cols() const override { return grid_.Cols(); }
    int ColWidth(int xCol) const override { return grid_.ColWidth(xCol); }
    int ColAlignment(int xCol) const override { return grid_.ColAlignment(xCol); }
    QString TextMatrix(int xRow, int xCol) const override {
        if (xCol == 0 && xRow > 0)
            progress_.Update(xRow);
        return grid_.TextMatrix(xRow, xCol);
    }

private:
    const platform::IGridSource& grid_;
    ProgressReporter& progress_;
};

struct Layout {
    QPageSize paper;
    int orientation;
};

// Prints the report into xPdf; the pages printed, or raises the report's error.
int PrintReport(const QString& xTitle, const platform::TableGrid& xGrid, const Layout& xLayout, QIODevice* xPdf) {
    QPdfWriter writer(xPdf);
    writer.setResolution(1440); // a device unit is a twip
    writer.setTitle(xTitle);
    writer.setCreator(QStringLiteral("quillmark-pdb"));
    writer.setPageLayout(QPageLayout(xLayout.paper, QPageLayout::Portrait, platform::PainterCanvas::PdfMargins()));
    platform::PainterCanvas canvas(&writer);
    platform::PresetPrintDialogs confirm(xLayout.orientation);
    platform::App().printer = &canvas;
    platform::App().printDialogs = &confirm;
    clsColImpresionGrd header;
    clsColImpresionGrd footer;
    header.Add(QStringLiteral("Data Base Report"), 2);
    footer.Add(QStringLiteral("End of Report"), 2);
    platform::CommonDialog dialog;
    ProgressReporter progress(kName, xGrid.Rows() - 1);
    const ProgressGrid grid(xGrid, progress);
    try {
        modImpresionGRD::OutImpresion(xTitle, grid, dialog, header, footer);
    } catch (...) {
        platform::App().printer = nullptr;
        platform::App().printDialogs = nullptr;
        throw;
    }
    progress.Finish();
    platform::App().printer = nullptr;
    platform::App().printDialogs = nullptr;
    return canvas.LastPageCount();
}

// The database's name without ".pdb", as the explorer keeps it, and its title (the base name).
QString TitleOf(const QString& xDatabase) {
    QString name = xDatabase;
    if (name.endsWith(QLatin1StringView(".pdb"), Qt::CaseInsensitive))
        name.chop(4);
    return QFileInfo(name).fileName();
}

// Reads the table into the grid; xOpened is the file it came from, whichever name led to it.
bool ReadTable(const QString& xDatabase, platform::TableGrid& xGrid, QString& xOpened, QString& xError) {
    modDB::DbSession session(xDatabase);
    if (!session.IsOpen()) {
        xError = QStringLiteral("%1 is not a PDB").arg(xDatabase);
        return false;
    }
    xOpened = modDB::CurrentFileName();
    const bool hasFields = modDB::FieldCount() > 0;
    if (hasFields)
        FillGrid(xGrid);
    session.Release(); // reading changes nothing
    if (!hasFields)
        xError = QStringLiteral("%1 has no fields: nothing to print").arg(xDatabase);
    return hasFields;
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
    QString opened;
    platform::TableGrid grid;
    if (!ReadTable(database, grid, opened, error))
        return Fail(kName, error);
    // The database would be lost under its own report, whichever name or link leads to it.
    if (safefile::SameFile(opened, target))
        return Fail(kName, TextExport::SameFileReason(target));
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    int pages = 0;
    try {
        pages = PrintReport(TitleOf(database), grid, layout, &pdf);
    } catch (const platform::RuntimeError& e) {
        return Fail(kName, e.description);
    }
    // The file is written beside the target and takes its name once it is whole.
    if (!textimport::NewFileSaver::Save(target, pdf.data(), xArgs.Has(QStringLiteral("force")), error, {opened}))
        return Fail(kName, error);
    const int records = grid.Rows() - 1;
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
    return {
        kName,
        QStringLiteral("print a database's table as a paged report to a PDF file"),
        QStringLiteral("Usage: quillmark-pdb print DATABASE TARGET.pdf [--paper letter|a4] [--landscape] [--force]\n"
                       "\n"
                       "Prints the table of DATABASE to the PDF file TARGET exactly as the explorer's\n"
                       "Print does: a page header with the user, page, date and time, the title (the\n"
                       "file's base name) and \"Data Base Report\"; the field names as column headings,\n"
                       "scaled to the paper; one line per record; \"End of Report\" after the last.\n"
                       "Needs no display. The PDF is written beside TARGET and takes its name once whole.\n"
                       "\n"
                       "  --paper letter|a4   the paper size (Letter unless told)\n"
                       "  --landscape         print across the paper\n"
                       "  --force             replace TARGET if it exists\n"
                       "\n"
                       "Example: quillmark-pdb print contacts.pdb contacts.pdf --paper a4"),
        {{QStringLiteral("paper"), true}, {QStringLiteral("landscape"), false}, {QStringLiteral("force"), false}},
        &RunPrint};
}

} // namespace pdbtool
