// quillmark-pdb check and info on the 65,535-record sample, beside the engine opening and
// closing the same file: each iteration times the command and then the engine's open, and
// the counter x_engine_open is the command's time over the open's, summed over the run.
// The commands run in this process (their output to /dev/null), and as child processes beside
// a child of this program that only opens the file through the engine; there each program's
// start-up ("quillmark-pdb --version", this program's --start-only) is taken off first.
#include "Commands.h"

#include "pdb/PdbLibrary.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>

#include <cstdio>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {

const QString kSample = QStringLiteral(QM_LARGE_SAMPLE);
const QString kTool = QStringLiteral(QM_PDB_TOOL);

// Seconds the engine takes to open the sample and close it unchanged.
double EngineOpenSeconds() {
    static pdb::PdbLibrary library;
    QElapsedTimer timer;
    timer.start();
    qint32 handle = 0;
    library.DbOpen(pdb::dbOpenReadWrite, kSample, 0, 0, 0, 0, pdb::dbOpenExisting, handle);
    if (handle == 0)
        qFatal("the sample does not open: build the large_sample target");
    library.DbClose(handle);
    return double(timer.nsecsElapsed()) / 1e9;
}

// Runs a command of the tool in this process with its standard output sent to /dev/null.
int RunInProcess(const QStringList& xArgs) {
    for (const pdbtool::CommandDef& command : pdbtool::AllCommands()) {
        if (command.name != xArgs.first())
            continue;
        pdbtool::CommandLine args;
        QString error;
        if (!args.Parse(xArgs.mid(1), command.options, error))
            return -1;
        std::fflush(stdout);
        const int saved = ::dup(STDOUT_FILENO);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        const int status = command.run(args);
        std::fflush(stdout);
        ::dup2(saved, STDOUT_FILENO);
        ::close(null);
        ::close(saved);
        return status;
    }
    return -1;
}

double ProcessSeconds(const QString& xProgram, const QStringList& xArgs) {
    QElapsedTimer timer;
    timer.start();
    QProcess process;
    process.start(xProgram, xArgs);
    if (!process.waitForFinished(-1) || process.exitCode() != 0)
        qFatal("%s %s failed", qPrintable(xProgram), qPrintable(xArgs.join(QLatin1Char(' '))));
    return double(timer.nsecsElapsed()) / 1e9;
}

QStringList Args(const benchmark::State& xState) {
    switch (xState.range(0)) {
    case 0:
        return {QStringLiteral("check"), kSample};
    case 1:
        return {QStringLiteral("info"), kSample};
    default:
        return {QStringLiteral("info"), kSample, QStringLiteral("--json")};
    }
}

std::string Label(const QStringList& xArgs) {
    return QString(xArgs.join(QLatin1Char(' '))).replace(kSample, QStringLiteral("large.pdb")).toStdString();
}

void BM_CommandInProcess(benchmark::State& state) {
    const QStringList args = Args(state);
    state.SetLabel(Label(args));
    double command = 0, open = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        if (RunInProcess(args) != 0)
            state.SkipWithError("the command failed");
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        state.SetIterationTime(seconds);
        command += seconds;
        open += EngineOpenSeconds();
    }
    state.counters["x_engine_open"] = command / open;
}

void BM_CommandAsProcess(benchmark::State& state) {
    const QStringList args = Args(state);
    state.SetLabel(Label(args));
    const QString self = QCoreApplication::applicationFilePath();
    double command = 0, toolStart = 0, open = 0, selfStart = 0;
    for (auto _ : state) {
        const double seconds = ProcessSeconds(kTool, args);
        state.SetIterationTime(seconds);
        command += seconds;
        toolStart += ProcessSeconds(kTool, {QStringLiteral("--version")});
        open += ProcessSeconds(self, {QStringLiteral("--engine-open")});
        selfStart += ProcessSeconds(self, {QStringLiteral("--start-only")});
    }
    state.counters["x_engine_open"] = (command - toolStart) / (open - selfStart);
}

void Configure(benchmark::internal::Benchmark* b) {
    b->DenseRange(0, 2)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(5);
}

BENCHMARK(BM_CommandInProcess)->Apply(Configure);
BENCHMARK(BM_CommandAsProcess)->Apply(Configure);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // The children of BM_CommandAsProcess.
    if (argc == 2 && argv[1] == std::string_view("--engine-open")) {
        EngineOpenSeconds();
        return 0;
    }
    if (argc == 2 && argv[1] == std::string_view("--start-only"))
        return 0;
    if (!QFileInfo(kSample).isFile())
        qFatal("missing %s: build the large_sample target", qPrintable(kSample));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
