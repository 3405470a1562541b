// Opening the 65,535-record sample in a shown explorer window, headless: the open flow from its
// start to the filled schema grid, records grid and status bar, then the first paint of the
// window. Wall time per open (medians of the repetitions) and the process's peak memory.
#include "explorer/frmMantenimiento.h"
#include "platform/AppContext.h"
#include "platform/MessageBox.h"
#include "platform/widgets/GridControl.h"
#include "platform/widgets/StatusBarControl.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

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

// The process's peak resident memory so far, in MB (VmHWM).
double PeakMegabytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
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
void BM_OpenInNewWindow(benchmark::State& state) {
    for (auto _ : state) {
        std::unique_ptr<frmMantenimiento> window = ShownWindow();
        QElapsedTimer timer;
        timer.start();
        window->OpenPDB(kSample);
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
        CheckFilled(*window);
    }
    state.counters["peak_MB"] = PeakMegabytes();
}

// The open flow and the window's first paint with the new rows.
void BM_OpenAndPaint(benchmark::State& state) {
    for (auto _ : state) {
        std::unique_ptr<frmMantenimiento> window = ShownWindow();
        QElapsedTimer timer;
        timer.start();
        window->OpenPDB(kSample);
        window->repaint();
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
        CheckFilled(*window);
    }
    state.counters["peak_MB"] = PeakMegabytes();
}

// Opening the same file again in a window that already shows it (the old rows are dropped).
void BM_ReopenInSameWindow(benchmark::State& state) {
    std::unique_ptr<frmMantenimiento> window = ShownWindow();
    window->OpenPDB(kSample);
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        window->OpenPDB(kSample);
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
        CheckFilled(*window);
    }
    state.counters["peak_MB"] = PeakMegabytes();
}

void Options(benchmark::internal::Benchmark* xBench) {
    xBench->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(9);
    xBench->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
    xBench->ReportAggregatesOnly(true);
}

BENCHMARK(BM_OpenInNewWindow)->Apply(Options);
BENCHMARK(BM_OpenAndPaint)->Apply(Options);
BENCHMARK(BM_ReopenInSameWindow)->Apply(Options);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!QFileInfo(kSample).isFile())
        qFatal("missing %s: build the large_sample target", qPrintable(kSample));
    FailingBox box;
    platform::App().messageBox = &box;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
