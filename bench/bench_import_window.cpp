// The import window's work (import_window_path, the same calls the window makes) on the
// 65,535-record sample's comma-delimited export, beside "quillmark-pdb import" and sqlite3's
// ".import --csv" of the same file, all three as child processes in the same iteration. The
// counters are ratios: the window's time over the tool's and over sqlite3's, in child CPU time
// and in wall time, and the tool's over sqlite3's.
#include "FloorRatio.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

const QString kSample = QStringLiteral(QM_LARGE_SAMPLE);

struct Setup {
    QTemporaryDir dir;
    QString csv = dir.filePath(QStringLiteral("large.csv"));
    QString sqlite3 = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    bool ready = false;

    Setup() {
        if (!QFileInfo(kSample).isFile())
            qFatal("missing %s: build the large_sample target", qPrintable(kSample));
        QProcess process;
        process.start(QStringLiteral(QM_PDB_TOOL), {QStringLiteral("export"), kSample, csv});
        ready = process.waitForFinished(-1) && process.exitCode() == 0;
        if (!ready)
            qWarning("export failed: %s", process.readAllStandardError().constData());
    }
};

Setup& Prepared() {
    static Setup setup;
    return setup;
}

struct Took {
    double cpu = -1;
    double wall = -1;
};

// One child run, its target removed first; cpu stays negative when it fails.
Took RunChild(const QString& xProgram, const QStringList& xArgs, const QString& xTarget) {
    QFile::remove(xTarget);
    Took took;
    const double before = benchfloor::ChildCpuSeconds();
    QElapsedTimer clock;
    clock.start();
    QProcess process;
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(xProgram, xArgs);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return took;
    took.wall = double(clock.nsecsElapsed()) / 1e9;
    took.cpu = benchfloor::ChildCpuSeconds() - before;
    return took;
}

QByteArray Undated(const QString& xPath) {
    QFile file(xPath);
    QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    if (bytes.size() >= 48)
        bytes.replace(36, 12, QByteArray(12, '\0'));
    return bytes;
}

void BM_ImportWindowVsToolVsSqlite3(benchmark::State& state) {
    Setup& setup = Prepared();
    if (!setup.ready || setup.sqlite3.isEmpty()) {
        state.SkipWithError("the sample's export failed or sqlite3 is missing (apt-get install -y sqlite3)");
        return;
    }
    // The same base name in two folders: the table's name in the file comes from it.
    QDir(setup.dir.path()).mkpath(QStringLiteral("window"));
    QDir(setup.dir.path()).mkpath(QStringLiteral("tool"));
    const QString window = setup.dir.filePath(QStringLiteral("window/large.pdb"));
    const QString tool = setup.dir.filePath(QStringLiteral("tool/large.pdb"));
    const QString sqlite = setup.dir.filePath(QStringLiteral("import.sqlite"));
    Took sum[3] = {{0, 0}, {0, 0}, {0, 0}};
    static int turn = 0;
    for (auto _ : state) {
        // The window's run and the tool's take turns at going first, so neither gets the warmer cache.
        Took ours;
        Took cli;
        if (++turn % 2 != 0)
            ours = RunChild(QStringLiteral(QM_WINDOW_PATH), {setup.csv, window}, window);
        cli = RunChild(QStringLiteral(QM_PDB_TOOL), {QStringLiteral("import"), setup.csv, tool}, tool);
        if (turn % 2 == 0)
            ours = RunChild(QStringLiteral(QM_WINDOW_PATH), {setup.csv, window}, window);
        // The export's empty second line becomes one row of NULLs, with a note on standard error.
        const Took peer =
            RunChild(setup.sqlite3, {sqlite, QStringLiteral(".import --csv '%1' t").arg(setup.csv)}, sqlite);
        if (ours.cpu < 0 || cli.cpu < 0 || peer.cpu < 0) {
            state.SkipWithError("a child process failed");
            return;
        }
        state.SetIterationTime(ours.wall);
        for (int i = 0; i < 3; ++i) {
            const Took& t = i == 0 ? ours : i == 1 ? cli : peer;
            sum[i].cpu += t.cpu;
            sum[i].wall += t.wall;
        }
    }
    state.counters["window_vs_tool_cpu"] = sum[0].cpu / sum[1].cpu;
    state.counters["window_vs_tool_wall"] = sum[0].wall / sum[1].wall;
    state.counters["window_vs_sqlite3_cpu"] = sum[0].cpu / sum[2].cpu;
    state.counters["window_vs_sqlite3_wall"] = sum[0].wall / sum[2].wall;
    state.counters["tool_vs_sqlite3_cpu"] = sum[1].cpu / sum[2].cpu;
    state.counters["tool_vs_sqlite3_wall"] = sum[1].wall / sum[2].wall;
    // The window's work is no smaller than the tool's: both make the same file, but for the
    // header's creation, modification and backup dates.
    state.counters["same_file"] = Undated(window) == Undated(tool) && !Undated(window).isEmpty() ? 1 : 0;
}

BENCHMARK(BM_ImportWindowVsToolVsSqlite3)->Apply([](benchmark::internal::Benchmark* b) {
    benchfloor::Repeated(b, 1, 9);
});

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
