// Printing the 65,535-record sample to PDF: quillmark-pdb print as a process (wall time, pages,
// file size and its peak memory), the same report in this process through the QPrinter canvas,
// and LibreOffice Calc converting the table's CSV export to PDF headless, as the peer. The
// ratios are to LibreOffice's median in the same run. The preview's first page is given as a
// ratio to printing that page alone in the same run; the print of the sample as a ratio to its
// export, both as processes, and the PDF canvas as a ratio to the painter canvas on Qt's PDF
// writer, in this process. Medians of the repetitions.
#include "fixtures/PdbFixture.h"
#include "pdb/modDB.h"
#include "platform/TableGrid.h"
#include "platform/paint/PainterCanvas.h"
#include "platform/paint/PdfCanvas.h"
#include "platform/widgets/PrintPreview.h"
#include "platform/widgets/PrinterCanvas.h"
#include "platform/widgets/QtPrinting.h"
#include "printing/TableReport.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPdfWriter>
#include <QPrinter>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <vector>

extern char** environ;

namespace {

const QString kSample = QStringLiteral(QM_LARGE_SAMPLE);
const QString kTool = QStringLiteral(QM_PDB_TOOL);

struct Child {
    bool ok = false;
    double seconds = 0;
    double peakMB = 0;
};

// Runs a program to its end, with its own peak memory, standard output to xOut. A child started
// from this process inherits this process's peak in the peak that wait4 reports, so the peak is
// taken by GNU time, whose child starts small; without it, wait4's figure is given.
Child RunChild(const QString& xProgram, const QStringList& xArgs, const QString& xOut = QStringLiteral("/dev/null")) {
    static const QString timer =
        QFileInfo(QStringLiteral("/usr/bin/time")).isExecutable() ? QStringLiteral("/usr/bin/time") : QString();
    static QTemporaryDir scratch;
    const QString peakFile = scratch.filePath(QStringLiteral("peak.txt"));
    QFile::remove(peakFile);
    std::vector<QByteArray> bytes;
    if (!timer.isEmpty())
        for (const QString& arg : {timer, QStringLiteral("-f"), QStringLiteral("%M"), QStringLiteral("-o"), peakFile})
            bytes.push_back(QFile::encodeName(arg));
    bytes.push_back(QFile::encodeName(xProgram));
    for (const QString& arg : xArgs)
        bytes.push_back(arg.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const QByteArray out = QFile::encodeName(xOut);
    posix_spawn_file_actions_addopen(&actions, 1, out.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    QElapsedTimer clock;
    clock.start();
    pid_t pid = 0;
    Child child;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        rusage usage{};
        if (wait4(pid, &status, 0, &usage) == pid) {
            child.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
            child.peakMB = double(usage.ru_maxrss) / 1024.0;
        }
    }
    child.seconds = double(clock.nsecsElapsed()) / 1e9;
    posix_spawn_file_actions_destroy(&actions);
    QFile peak(peakFile);
    if (!timer.isEmpty() && peak.open(QIODevice::ReadOnly)) {
        // The last line holds the peak in kilobytes (a line before it tells a failed child's status).
        const QList<QByteArray> lines = peak.readAll().trimmed().split('\n');
        child.peakMB = lines.last().trimmed().toDouble() / 1024.0;
    }
    return child;
}

struct Setup {
    QTemporaryDir dir;
    QString csv = dir.filePath(QStringLiteral("large.csv"));
    QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    QString profile = QStringLiteral("-env:UserInstallation=file://") + dir.filePath(QStringLiteral("lo-profile"));
    double peerMedian = 0; // seconds, once LibreOffice has run
    bool csvReady = false;

    Setup() {
        if (!QFileInfo(kSample).isFile())
            qFatal("missing %s: build the large_sample target", qPrintable(kSample));
        csvReady = RunChild(kTool, {QStringLiteral("export"), kSample, csv}).ok;
        // The first start of LibreOffice makes its profile; that is not part of a conversion.
        if (!soffice.isEmpty() && csvReady)
            Convert();
    }

    Child Convert() {
        return RunChild(soffice, {profile, QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                                  QStringLiteral("pdf"), QStringLiteral("--outdir"), dir.path(), csv});
    }
};

Setup& Prepared() {
    static Setup setup;
    return setup;
}

double Median(std::vector<double> xValues) {
    std::sort(xValues.begin(), xValues.end());
    return xValues.empty() ? 0 : xValues[xValues.size() / 2];
}

void BM_LibreOfficeCsvToPdf(benchmark::State& state) {
    Setup& setup = Prepared();
    if (setup.soffice.isEmpty() || !setup.csvReady) {
        state.SkipWithError("LibreOffice is not installed (apt-get install -y libreoffice-calc-nogui): no peer");
        return;
    }
    static std::vector<double> times;
    for (auto _ : state) {
        const Child child = setup.Convert();
        if (!child.ok) {
            state.SkipWithError("soffice --convert-to pdf failed");
            return;
        }
        state.SetIterationTime(child.seconds);
        times.push_back(child.seconds);
        state.counters["peak_MB"] = child.peakMB;
    }
    setup.peerMedian = Median(times);
    const QString pdf = setup.dir.filePath(QStringLiteral("large.pdf"));
    state.counters["pdf_MB"] = double(QFileInfo(pdf).size()) / 1e6;
}

void ReportRatio(benchmark::State& state, double xSeconds) {
    if (Prepared().peerMedian > 0)
        state.counters["ratio_to_libreoffice"] = xSeconds / Prepared().peerMedian;
}

void BM_QuillmarkPdbPrint(benchmark::State& state) {
    Setup& setup = Prepared();
    const QString pdf = setup.dir.filePath(QStringLiteral("report.pdf"));
    const QString out = setup.dir.filePath(QStringLiteral("print.out"));
    for (auto _ : state) {
        const Child child = RunChild(kTool, {QStringLiteral("print"), kSample, pdf, QStringLiteral("--force")}, out);
        if (!child.ok) {
            state.SkipWithError("quillmark-pdb print failed");
            return;
        }
        state.SetIterationTime(child.seconds);
        state.counters["peak_MB"] = child.peakMB;
        ReportRatio(state, child.seconds);
    }
    QFile said(out);
    said.open(QIODevice::ReadOnly);
    const QRegularExpressionMatch pages =
        QRegularExpression(QStringLiteral("(\\d+) pages")).match(QString::fromUtf8(said.readAll()));
    state.counters["pages"] = pages.captured(1).toDouble();
    state.counters["pdf_MB"] = double(QFileInfo(pdf).size()) / 1e6;
}

// The records grid as the explorer fills it; empty when the sample does not open.
const platform::TableGrid& SampleGrid() {
    static platform::TableGrid grid;
    if (grid.Rows() > 0 || !modDB::OpenDatabase(kSample))
        return grid;
    const qint32 fields = modDB::FieldCount();
    grid.SetCols(fields);
    grid.AddItem(modDB::FieldNamesLine(QStringLiteral("\t")));
    for (qint32 c = 0; c < fields; ++c) {
        grid.SetColWidth(c, 1300);
        grid.SetColAlignment(c, modDB::FieldAlignment(c) == 1 ? 1 : 7);
    }
    qint16 first = 1;
    QString line;
    while (modDB::ReadRecordLine(first, line, QStringLiteral("\t")) != -1)
        grid.AddItem(line);
    modDB::CloseDatabase();
    return grid;
}

// Prints pages xFrom to xTo (0 and 0: all; 0 as xTo: to the end) of the sample's report to xPdf through the QPrinter
// canvas, as File > Print does; the seconds taken, and the pages in xPages.
double PrintSample(const QString& xPdf, int xFrom, int xTo, int& xPages) {
    QElapsedTimer clock;
    clock.start();
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(xPdf);
    printer.setPageSize(QPageSize(QPageSize::Letter));
    platform::QtPrinting::PreparePrinter(printer);
    platform::PrinterCanvas canvas(&printer);
    modImpresionGRD::PrintOptions options;
    options.fromPage = xFrom;
    options.toPage = xTo;
    printing::TableReport().PrintWithoutDialogs(canvas, printing::TableReport::TitleOf(kSample), SampleGrid(),
                                                platform::vbPRORPortrait, options);
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    xPages = canvas.LastPageCount();
    return seconds;
}

double gFirstPagePrint = 0; // median seconds of printing the first page, once measured

// The floor of the preview: the report's first page alone printed to a PDF file.
void BM_PrintFirstPage(benchmark::State& state) {
    if (SampleGrid().Rows() == 0) {
        state.SkipWithError("the sample does not open");
        return;
    }
    const QString pdf = Prepared().dir.filePath(QStringLiteral("first.pdf"));
    std::vector<double> times;
    for (auto _ : state) {
        int pages = 0;
        const double seconds = PrintSample(pdf, 1, 1, pages);
        state.SetIterationTime(seconds);
        times.push_back(seconds);
        state.counters["pages"] = pages;
    }
    gFirstPagePrint = Median(times);
}

// File > Print Preview of the sample: from the command to the window showing page 1 drawn.
void BM_PreviewFirstPage(benchmark::State& state) {
    const platform::TableGrid& grid = SampleGrid();
    if (grid.Rows() == 0) {
        state.SkipWithError("the sample does not open");
        return;
    }
    struct Pages : platform::IPagedReport {
        printing::TableReport lines;
        modImpresionGRD::GridReport report;
        explicit Pages(const platform::IGridSource& xGrid)
            : report(printing::TableReport::TitleOf(kSample), xGrid, lines.Encabezado(), lines.Pie()) {}
        int Prepare(platform::IPrinterCanvas& xCanvas) override {
            report.Prepare(xCanvas);
            return report.PageCount();
        }
        void DrawPage(platform::IPrinterCanvas& xCanvas, int xPage) override { report.PrintPage(xCanvas, xPage); }
    };
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        double shown = 0;
        Pages pages(grid);
        // The window's event loop begins once page 1 is drawn: that is when it is on screen.
        QTimer::singleShot(0, [&] {
            shown = double(clock.nsecsElapsed()) / 1e9;
            if (QWidget* window = QApplication::activeModalWidget())
                window->close();
        });
        platform::ShowPrintPreview(nullptr, pages, [] {});
        state.SetIterationTime(shown);
        if (gFirstPagePrint > 0)
            state.counters["ratio_to_first_page_print"] = shown / gFirstPagePrint;
    }
}

// The same report from the program's File > Print to a PDF file: the QPrinter canvas.
void BM_PrinterCanvasPdf(benchmark::State& state) {
    if (SampleGrid().Rows() == 0) {
        state.SkipWithError("the sample does not open");
        return;
    }
    const QString pdf = Prepared().dir.filePath(QStringLiteral("printer.pdf"));
    for (auto _ : state) {
        int pages = 0;
        const double seconds = PrintSample(pdf, 0, 0, pages);
        state.SetIterationTime(seconds);
        state.counters["pages"] = pages;
        ReportRatio(state, seconds);
    }
    state.counters["pdf_MB"] = double(QFileInfo(pdf).size()) / 1e6;
}

// quillmark-pdb print of the sample against its export as tab-delimited text, both as processes
// in the same iteration, with the print's peak memory and file size.
// One iteration of xDatabase exported (tab-delimited) to xText and printed to xPdf, both as
// processes: the print's time is the iteration's, with its ratio to the export's and its peak
// memory. False, the benchmark skipped, when either failed.
bool PrintAgainstExport(benchmark::State& state, const QString& xDatabase, const QString& xText, const QString& xPdf,
                        Child& xExported, Child& xPrinted) {
    xExported = RunChild(kTool, {QStringLiteral("export"), xDatabase, xText, QStringLiteral("--delimiter"),
                                 QStringLiteral("tab"), QStringLiteral("--force")});
    xPrinted = RunChild(kTool, {QStringLiteral("print"), xDatabase, xPdf, QStringLiteral("--force")});
    if (!xExported.ok || !xPrinted.ok) {
        state.SkipWithError("quillmark-pdb export or print failed");
        return false;
    }
    state.SetIterationTime(xPrinted.seconds);
    state.counters["ratio_to_export"] = xPrinted.seconds / xExported.seconds;
    state.counters["print_peak_MB"] = xPrinted.peakMB;
    return true;
}

void BM_PrintAgainstExport(benchmark::State& state) {
    Setup& setup = Prepared();
    const QString pdf = setup.dir.filePath(QStringLiteral("against.pdf"));
    const QString text = setup.dir.filePath(QStringLiteral("against.txt"));
    for (auto _ : state) {
        Child exported;
        Child printed;
        if (!PrintAgainstExport(state, kSample, text, pdf, exported, printed))
            return;
    }
    state.counters["pdf_MB"] = double(QFileInfo(pdf).size()) / 1e6;
}

// The sample's report in this process through the canvas that writes the PDF itself, against the
// painter canvas on Qt's PDF writer (what quillmark-pdb print used before), in the same iteration.
void BM_PdfCanvasAgainstPdfWriter(benchmark::State& state) {
    if (SampleGrid().Rows() == 0) {
        state.SkipWithError("the sample does not open");
        return;
    }
    const QString title = printing::TableReport::TitleOf(kSample);
    const QPageSize letter(QPageSize::Letter);
    auto timed = [&](const QString& xName, auto xMakeCanvas) {
        QFile file(Prepared().dir.filePath(xName));
        file.open(QIODevice::WriteOnly);
        QElapsedTimer clock;
        clock.start();
        xMakeCanvas(file, [&](platform::IPrinterCanvas& xCanvas) {
            printing::TableReport().PrintWithoutDialogs(xCanvas, title, SampleGrid(), platform::vbPRORPortrait);
        });
        return double(clock.nsecsElapsed()) / 1e9;
    };
    for (auto _ : state) {
        const double ours = timed(QStringLiteral("canvas.pdf"), [&](QFile& xFile, auto xPrint) {
            platform::PdfCanvas canvas(&xFile, letter, title, QStringLiteral("quillmark-pdb"));
            xPrint(canvas);
        });
        const double qt = timed(QStringLiteral("writer.pdf"), [&](QFile& xFile, auto xPrint) {
            QPdfWriter writer(&xFile);
            writer.setResolution(1440);
            writer.setPageLayout(QPageLayout(letter, QPageLayout::Portrait, platform::PainterCanvas::PdfMargins()));
            platform::PainterCanvas canvas(&writer);
            xPrint(canvas);
        });
        state.SetIterationTime(ours);
        state.counters["ratio_to_pdf_writer"] = ours / qt;
    }
    state.counters["pdf_MB"] = double(QFileInfo(Prepared().dir.filePath(QStringLiteral("canvas.pdf"))).size()) / 1e6;
    state.counters["writer_pdf_MB"] =
        double(QFileInfo(Prepared().dir.filePath(QStringLiteral("writer.pdf"))).size()) / 1e6;
}

// A table of 1,000 records of 65,535 bytes (a Long and a text of 65,529 characters), made in a
// temporary folder once: quillmark-pdb print against quillmark-pdb export of the same table,
// both as processes in the same iteration, with their peak memory.
struct LongTable {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("long.pdb"));
    qint64 largestRecord = 65535;
    bool ok = false;
    LongTable() {
        PdbFixture table;
        table.AddField(QStringLiteral("N"), PdbFixture::Long).AddField(QStringLiteral("Text"), PdbFixture::String);
        const QString words = QStringLiteral("lorem ipsum dolor sit amet ");
        const QString text = words.repeated(65529 / int(words.size()) + 1).left(65529);
        for (int i = 0; i < 1000; ++i)
            table.AddRecord({i, text});
        ok = table.Save(path);
    }
};

void BM_PrintLongRecordsAgainstExport(benchmark::State& state) {
    static LongTable table;
    if (!table.ok) {
        state.SkipWithError("the long-record table could not be written");
        return;
    }
    const QString pdf = table.dir.filePath(QStringLiteral("long.pdf"));
    const QString text = table.dir.filePath(QStringLiteral("long.txt"));
    for (auto _ : state) {
        Child exported;
        Child printed;
        if (!PrintAgainstExport(state, table.path, text, pdf, exported, printed))
            return;
        state.counters["export_peak_MB"] = exported.peakMB;
        // The streamed print's budget: 64 MB and the largest record.
        state.counters["print_peak_over_budget"] = printed.peakMB / (64.0 + double(table.largestRecord) / 1048576.0);
    }
    state.counters["table_MB"] = double(QFileInfo(table.path).size()) / 1e6;
}

void Configure(benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);
}

// The peer runs first, so that the others can be given as ratios to it.
BENCHMARK(BM_LibreOfficeCsvToPdf)->Apply(Configure);
BENCHMARK(BM_QuillmarkPdbPrint)->Apply(Configure);
BENCHMARK(BM_PrinterCanvasPdf)->Apply(Configure);
// The sample's print against its export, and the PDF canvas against Qt's PDF writer.
BENCHMARK(BM_PrintAgainstExport)->Apply(Configure);
BENCHMARK(BM_PdfCanvasAgainstPdfWriter)->Apply(Configure);
// Long records: the print of a 65 MB table against its export.
BENCHMARK(BM_PrintLongRecordsAgainstExport)->Apply(Configure);
// The preview's first page against printing that page alone, the floor, measured first.
BENCHMARK(BM_PrintFirstPage)->Apply(Configure);
BENCHMARK(BM_PreviewFirstPage)->Apply(Configure);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
