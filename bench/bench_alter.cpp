// "quillmark-pdb alter FILE add NAME:Long" on a copy of the 65,535-record sample, beside its
// floor as a process of its own (floor_alter: one read with every rule checked, the file laid
// out afresh with the new field, written beside it, flushed and renamed over it). Both run as
// child processes on fresh copies; ratio is ours over the floor in wall time, cpu_ratio in the
// children's CPU time, and x_startup the CPU ratio with each program's start-up ("--version",
// the floor's usage message) taken off. The two outputs are checked byte for byte first (the
// modification date aside).
#include "FloorRatio.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

namespace {

const QString kSample = QStringLiteral(QM_LARGE_SAMPLE);
const QString kTool = QStringLiteral(QM_PDB_TOOL);
const QString kFloor = QStringLiteral(QM_FLOOR_ALTER);

struct Took {
    double cpu = 0;
    double wall = 0;
};

Took Run(const QString& xProgram, const QStringList& xArgs, int xStatus = 0) {
    const double before = benchfloor::ChildCpuSeconds();
    QElapsedTimer timer;
    timer.start();
    QProcess process;
    process.start(xProgram, xArgs);
    if (!process.waitForFinished(-1) || process.exitCode() != xStatus)
        qFatal("%s %s failed: %s", qPrintable(xProgram), qPrintable(xArgs.join(QLatin1Char(' '))),
               process.readAllStandardError().constData());
    return {benchfloor::ChildCpuSeconds() - before, double(timer.nsecsElapsed()) / 1e9};
}

void FreshCopy(const QString& xPath) {
    QFile::remove(xPath);
    if (!QFile::copy(kSample, xPath))
        qFatal("cannot copy %s", qPrintable(kSample));
}

QStringList OursArgs(const QString& xPath) {
    return {QStringLiteral("alter"), xPath, QStringLiteral("add"), QStringLiteral("Extra:Long")};
}

// Ours and the floor give the same file but for the modification date (bytes 40 to 43).
void CheckSameOutput(const QTemporaryDir& xDir) {
    const QString ours = xDir.filePath(QStringLiteral("ours.pdb"));
    const QString floor = xDir.filePath(QStringLiteral("floor.pdb"));
    FreshCopy(ours);
    FreshCopy(floor);
    Run(kTool, OursArgs(ours));
    Run(kFloor, {floor, QStringLiteral("Extra")});
    QFile a(ours), b(floor);
    if (!a.open(QIODevice::ReadOnly) || !b.open(QIODevice::ReadOnly))
        qFatal("the outputs do not read");
    QByteArray x = a.readAll(), y = b.readAll();
    if (x.size() < 44 || x.size() != y.size())
        qFatal("ours has %lld bytes, the floor %lld", qint64(x.size()), qint64(y.size()));
    x.replace(40, 4, "    ");
    y.replace(40, 4, "    ");
    if (x != y)
        qFatal("ours and the floor differ");
}

void BM_AlterAdd(benchmark::State& state) {
    QTemporaryDir dir;
    CheckSameOutput(dir);
    const QString ours = dir.filePath(QStringLiteral("ours.pdb"));
    const QString floor = dir.filePath(QStringLiteral("floor.pdb"));
    benchfloor::RatioTimer ratio(state, benchfloor::Clock::Wall);
    Took us, them, ourStart, theirStart;
    for (auto _ : state) {
        FreshCopy(ours);
        FreshCopy(floor);
        const Took a = Run(kTool, OursArgs(ours));
        const Took b = Run(kFloor, {floor, QStringLiteral("Extra")});
        ratio.AddOurs(a.wall);
        ratio.AddFloor(b.wall);
        us.cpu += a.cpu;
        them.cpu += b.cpu;
        const Took c = Run(kTool, {QStringLiteral("--version")});
        const Took d = Run(kFloor, {}, 2);
        ourStart.cpu += c.cpu;
        theirStart.cpu += d.cpu;
    }
    state.counters["cpu_ratio"] = us.cpu / them.cpu;
    state.counters["x_startup"] = (us.cpu - ourStart.cpu) / (them.cpu - theirStart.cpu);
    state.counters["ours_cpu_ms"] = us.cpu * 1000.0 / double(state.iterations());
    state.counters["floor_cpu_ms"] = them.cpu * 1000.0 / double(state.iterations());
}

BENCHMARK(BM_AlterAdd)->Apply([](benchmark::internal::Benchmark* b) { benchfloor::Repeated(b, 5, 5); });

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (!QFileInfo(kSample).isFile())
        qFatal("missing %s: build the large_sample target", qPrintable(kSample));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
