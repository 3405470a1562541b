// Opening the 65,535-record sample in a shown explorer window, headless: the open flow from its
// start to the filled schema grid, records grid and status bar, then the first paint of the
// window. Process CPU time per open beside the floor's (read, check, and one UTF-8 line per row
// with the end offsets of its cells), medians of the repetitions, and the process's peak memory.
#include "FloorGrid.h"
#include "FloorRatio.h"

#include "explorer/frmMantenimiento.h"
#include "fixtures/FloorText.h"
#include "platform/AppContext.h"
#include "platform/MessageBox.h"
#include "platform/widgets/GridControl.h"
#include "platform/widgets/StatusBarControl.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

const QString kSample = QStringLiteral(QM_LARGE_SAMPLE);

// Any box during an open is a failure of the benchmark's premise.
class FailingBox : public platform::IMessageBox {
public:
    int Show(const QString& xText, const QString&, int, int) override {
        qFatal("unexpected message: %s", qPrintable(xText));
        return platform::vbOK;
    }
};

using benchfloor::PeakMegabytes;

using benchfloor::FloorRows;

FloorRows FloorOpen(const FloorText::Forms& xForms, const QString& xPath = kSample) {
    FloorText floor;
    if (!floor.ReadFile(xPath.toStdString()))
        qFatal("the floor does not read the sample");
    return benchfloor::GridRows(floor, xForms);
}

// The floor's rows are the program's cells, byte for byte.
bool SameAsFloor(const frmMantenimiento& xWindow, const FloorRows& xRows) {
    const platform::GridControl* grid = xWindow.grdPDB;
    if (std::size_t(grid->Rows() - 1) != xRows.lines.size())
        return false;
    for (std::size_t r = 0; r < xRows.lines.size(); ++r) {
        QString line;
        for (int c = 0; c < grid->Cols(); ++c)
            line += (c > 0 ? QStringLiteral("\t") : QString()) + grid->TextMatrix(int(r) + 1, c);
        if (line.toStdString() != xRows.lines[r] || grid->RowData(int(r) + 1) != qint32(xRows.ids[r]))
            return false;
    }
    return true;
}

const FloorText::Forms& Forms() {
    static const FloorText::Forms forms = [] {
        QLocale::setDefault(QLocale(QStringLiteral("en_US")));
        return FloorText::FormsOf(QLocale());
    }();
    return forms;
}

std::unique_ptr<frmMantenimiento> ShownWindow() {
    auto window = std::make_unique<frmMantenimiento>();
    window->resize(1000, 700);
    window->show();
    QCoreApplication::processEvents();
    return window;
}

void CheckFilled(const frmMantenimiento& xWindow) {
    if (xWindow.grdPDB->Rows() != 65536 ||
        xWindow.sbarEstado->PanelText(QStringLiteral("Total")) != QLatin1String("65535 Records"))
        qFatal("the sample did not fill the grid: %d rows", xWindow.grdPDB->Rows());
}

// Each open in a new window, as the main window's "Mantenimiento" followed by a chosen file.
// Each opens the other of two copies, so every open decodes its file.
void BM_OpenInNewWindow(benchmark::State& state) {
    {
        std::unique_ptr<frmMantenimiento> window = ShownWindow();
        window->OpenPDB(kSample);
        if (!SameAsFloor(*window, FloorOpen(Forms()))) {
            state.SkipWithError("the floor's rows differ from the grid's");
            return;
        }
    }
    benchfloor::RatioTimer timer(state);
    benchfloor::TakenInTurn copies(kSample);
    for (auto _ : state) {
        std::unique_ptr<frmMantenimiento> window = ShownWindow();
        const QString& copy = copies.Next();
        timer.Ours([&] { window->OpenPDB(copy); });
        CheckFilled(*window);
        timer.Floor([&] { benchmark::DoNotOptimize(FloorOpen(Forms(), copy)); });
    }
    state.counters["peak_MB"] = PeakMegabytes();
}

// The open flow and the window's first paint with the new rows.
void BM_OpenAndPaint(benchmark::State& state) {
    benchfloor::RatioTimer timer(state);
    benchfloor::TakenInTurn copies(kSample);
    for (auto _ : state) {
        std::unique_ptr<frmMantenimiento> window = ShownWindow();
        const QString& copy = copies.Next();
        timer.Ours([&] {
            window->OpenPDB(copy);
            window->repaint();
        });
        CheckFilled(*window);
        timer.Floor([&] { benchmark::DoNotOptimize(FloorOpen(Forms(), copy)); });
    }
    state.counters["peak_MB"] = PeakMegabytes();
}

// Opening the same file again in a window that already shows it (the old rows are dropped):
// the program has kept the table it read, which it takes once the file's bytes compare equal.
void BM_ReopenInSameWindow(benchmark::State& state) {
    std::unique_ptr<frmMantenimiento> window = ShownWindow();
    window->OpenPDB(kSample);
    benchfloor::RatioTimer timer(state);
    for (auto _ : state) {
        timer.Ours([&] { window->OpenPDB(kSample); });
        CheckFilled(*window);
        timer.Floor([] { benchmark::DoNotOptimize(FloorOpen(Forms())); });
    }
    state.counters["peak_MB"] = PeakMegabytes();
}

void Options(benchmark::internal::Benchmark* xBench) {
    benchfloor::Repeated(xBench);
}

BENCHMARK(BM_OpenInNewWindow)->Apply(Options);
BENCHMARK(BM_OpenAndPaint)->Apply(Options);
BENCHMARK(BM_ReopenInSameWindow)->Apply(Options);

} // namespace

int main(int argc, char** argv) {
    benchfloor::SteadyHeap();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!QFileInfo(kSample).isFile())
        qFatal("missing %s: build the large_sample target", qPrintable(kSample));
    FailingBox box;
    platform::App().messageBox = &box;
    Forms(); // sets the locale the program formats in
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
