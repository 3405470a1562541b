// Export benchmarks on the 65,535-record sample: our tab- and comma-delimited exports, and
// sqlite3 writing the same table with ".mode csv" from a database loaded from our tab export.
// Wall time for all three (sqlite3 runs as a child process); medians of the repetitions.
#include "export/TextExport.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/resource.h>

namespace {

const QString kSample = QStringLiteral(QM_LARGE_SAMPLE);

// CPU seconds (user + system) of this process or of its waited-for children.
double CpuSeconds(int xWho) {
    rusage usage{};
    getrusage(xWho, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The machine is shared, so the CPU time spent is reported beside the wall time.
void ReportCpu(benchmark::State& state, double xSeconds) {
    state.counters["cpu_ms"] = benchmark::Counter(xSeconds * 1000.0 / double(state.iterations()));
}

struct Setup {
    QTemporaryDir dir;
    QString base = kSample.chopped(4);
    QString sqlite3 = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    QString database = dir.filePath(QStringLiteral("large.sqlite"));
    bool databaseReady = false;

    Setup() {
        if (!QFileInfo(kSample).isFile())
            qFatal("missing %s: build the large_sample target", qPrintable(kSample));
        if (!sqlite3.isEmpty())
            databaseReady = LoadDatabase();
    }

    // Loads our tab-delimited export into a sqlite table whose columns are the field names.
    bool LoadDatabase() {
        const QString load = dir.filePath(QStringLiteral("load.txt"));
        if (!TextExport::ExportToText(base, load, QStringLiteral("\t"), QString()).ok)
            return false;
        QFile file(load);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        const QStringList names = QString::fromUtf8(file.readLine()).trimmed().split(QLatin1Char('\t'));
        QStringList columns;
        for (const QString& name : names)
            columns << QLatin1Char('"') + name + QLatin1Char('"');
        // ascii mode takes the fields as they are, with no quote handling; its rows end at
        // LF, so the CR is cut from the last column afterwards.
        const QString script = QStringLiteral("CREATE TABLE t(%1);\n.mode ascii\n.separator \"\\t\" \"\\n\"\n"
                                              ".import --skip 2 '%2' t\nUPDATE t SET %3 = rtrim(%3, char(13));\n"
                                              "SELECT count(*) FROM t;\n")
                                   .arg(columns.join(QLatin1Char(',')), load, columns.last());
        QProcess process;
        process.start(sqlite3, {database});
        process.write(script.toUtf8());
        process.closeWriteChannel();
        process.waitForFinished(-1);
        const QByteArray count = process.readAllStandardOutput().trimmed();
        if (process.exitCode() != 0 || count != "65535") {
            qWarning("sqlite3 load failed: %s %s", count.constData(), process.readAllStandardError().constData());
            return false;
        }
        return true;
    }
};

Setup& Prepared() {
    static Setup setup;
    return setup;
}

void Export(benchmark::State& state, const QString& xDelimiter, const QString& xName) {
    Setup& setup = Prepared();
    const QString target = setup.dir.filePath(xName);
    const double cpu = CpuSeconds(RUSAGE_SELF);
    for (auto _ : state) {
        const TextExport::ExportResult result = TextExport::ExportToText(setup.base, target, xDelimiter, QString());
        if (!result.ok || result.records != 65535) {
            state.SkipWithError("export failed");
            return;
        }
    }
    ReportCpu(state, CpuSeconds(RUSAGE_SELF) - cpu);
    state.counters["bytes"] = double(QFileInfo(target).size());
}

void BM_ExportTab(benchmark::State& state) { Export(state, QStringLiteral("\t"), QStringLiteral("out.txt")); }
void BM_ExportComma(benchmark::State& state) { Export(state, QStringLiteral(","), QStringLiteral("out.csv")); }

void BM_Sqlite3Csv(benchmark::State& state) {
    Setup& setup = Prepared();
    if (!setup.databaseReady) {
        state.SkipWithError("sqlite3 is not available (apt-get install -y sqlite3)");
        return;
    }
    const QString target = setup.dir.filePath(QStringLiteral("sqlite.csv"));
    const QStringList arguments = {setup.database, QStringLiteral(".headers on"), QStringLiteral(".mode csv"),
                                   QStringLiteral(".once '%1'").arg(target), QStringLiteral("SELECT * FROM t;")};
    const double cpu = CpuSeconds(RUSAGE_CHILDREN);
    for (auto _ : state) {
        QProcess process;
        process.start(setup.sqlite3, arguments);
        if (!process.waitForFinished(-1) || process.exitCode() != 0) {
            state.SkipWithError("sqlite3 failed");
            return;
        }
    }
    ReportCpu(state, CpuSeconds(RUSAGE_CHILDREN) - cpu);
    state.counters["bytes"] = double(QFileInfo(target).size());
}

void Configure(benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)->Repetitions(9)->ReportAggregatesOnly(true);
}

BENCHMARK(BM_ExportTab)->Apply(Configure);
BENCHMARK(BM_ExportComma)->Apply(Configure);
BENCHMARK(BM_Sqlite3Csv)->Apply(Configure);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
