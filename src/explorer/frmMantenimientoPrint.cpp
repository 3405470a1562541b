// The explorer's print command, and its print preview: the records grid as a report titled
// with the window's caption, with "Data Base Report" under the title and "End of Report" after it.
#include "explorer/frmMantenimiento.h"

#include "platform/AppContext.h"
#include "platform/CommonDialog.h"
#include "platform/widgets/GridControl.h"
#include "platform/widgets/PrintPreview.h"
#include "printing/TableReport.h"
#include "printing/clsColImpresionGrd.h"
#include "printing/modImpresionGRD.h"

#include <QApplication>
#include <QProgressDialog>

#include <exception>
#include <memory>

namespace {

// Runs one step of the command; an error it raises is dropped and the command goes on.
template <class Step> void IgnoringErrors(Step&& xStep) {
    try {
        xStep();
    } catch (const std::exception&) {
    }
}

// The progress of a print: a window telling "page N of M" with Cancel, shown once the job has
// taken about a second; the events are let through between pages, so the program stays alive.
class PrintProgress : public modImpresionGRD::IReportProgress {
public:
    explicit PrintProgress(QWidget* xParent) : dialog_(QString(), QStringLiteral("Cancel"), 0, 1, xParent) {
        dialog_.setWindowTitle(QStringLiteral("Print"));
        dialog_.setWindowModality(Qt::WindowModal);
        dialog_.setMinimumDuration(1000);
        dialog_.setAutoReset(false);
        dialog_.setAutoClose(false);
        dialog_.reset();
    }
    bool Page(int xPage, int xDone, int xTotal) override {
        dialog_.setMaximum(xTotal);
        dialog_.setLabelText(QStringLiteral("Printing page %1 of %2").arg(xDone).arg(xTotal));
        dialog_.setValue(xDone - 1); // shows the window once the job looks longer than a second
        QApplication::processEvents();
        (void)xPage;
        return !dialog_.wasCanceled();
    }

private:
    QProgressDialog dialog_;
};

// The report's pages for the preview, laid out once and drawn when looked at.
class GridPages : public platform::IPagedReport {
public:
    GridPages(const QString& xTitulo, const platform::IGridSource& xGrilla, bool xFit)
        : report_(xTitulo, xGrilla, lineas_.Encabezado(), lineas_.Pie()) {
        report_.FitColumnsToContent(xFit);
    }
    int Prepare(platform::IPrinterCanvas& xCanvas) override {
        report_.Prepare(xCanvas);
        return report_.PageCount();
    }
    void DrawPage(platform::IPrinterCanvas& xCanvas, int xPage) override { report_.PrintPage(xCanvas, xPage); }

private:
    printing::TableReport lineas_;
    modImpresionGRD::GridReport report_;
};

} // namespace

void frmMantenimiento::PrintTable() {
    std::unique_ptr<clsColImpresionGrd> encabezado;
    std::unique_ptr<clsColImpresionGrd> pie;
    IgnoringErrors([&] { encabezado = std::make_unique<clsColImpresionGrd>(); });
    IgnoringErrors([&] { pie = std::make_unique<clsColImpresionGrd>(); });
    if (encabezado)
        IgnoringErrors([&] { printing::TableReport::AddHeaderLines(*encabezado); });
    if (pie)
        IgnoringErrors([&] { printing::TableReport::AddFooterLines(*pie); });
    // A print to a file never takes the place of the database shown.
    platform::App().printSources = {fileShown_};
    if (encabezado && pie) {
        IgnoringErrors([&] {
            PrintProgress progress(this);
            modImpresionGRD::PrintOptions options;
            options.progress = &progress;
            options.fitColumns = mnufileFit->isChecked();
            modImpresionGRD::OutImpresion(windowTitle(), *grdPDB, *dlgArchivo, *encabezado, *pie, options);
        });
    }
    platform::App().printSources.clear();
    // The collections are released here, whatever happened above.
}

void frmMantenimiento::PreviewTable() {
    IgnoringErrors([&] {
        GridPages pages(windowTitle(), *grdPDB, mnufileFit->isChecked());
        platform::ShowPrintPreview(this, pages, [this] { PrintTable(); });
    });
}
