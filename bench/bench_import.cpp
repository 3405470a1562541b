// Import benchmarks: "quillmark-pdb import" of the 65,535-record sample's comma-delimited
// export (types inferred, and types given with --schema), beside sqlite3 importing the same
// file with ".import --csv" into a new database file. All three run as child processes, so
// the wall times compare like with like; medians of the repetitions, CPU time beside them.
#include "FloorRatio.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

const QString kSample = QStringLiteral(QM_LARGE_SAMPLE);
const QString kTool = QStringLiteral(QM_PDB_TOOL);

struct Setup {
    QTemporaryDir dir;
    QString csv = dir.filePath(QStringLiteral("large.csv"));
    QString sqlite3 = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    QString schema; // the sample's fields as --schema takes them
    bool ready = false;

    Setup() {
        if (!QFileInfo(kSample).isFile())
            qFatal("missing %s: build the large_sample target", qPrintable(kSample));
        QProcess process;
        process.start(kTool, {QStringLiteral("export"), kSample, csv});
        ready = process.waitForFinished(-1) && process.exitCode() == 0;
        if (!ready)
            qWarning("export failed: %s", process.readAllStandardError().constData());
        ready = ready && ReadSchema();
    }

    // A Double field comes out of the export as empty text, so it is given as String.
    bool ReadSchema() {
        QProcess info;
        info.start(kTool, {QStringLiteral("info"), kSample, QStringLiteral("--json")});
        if (!info.waitForFinished(-1) || info.exitCode() != 0)
            return false;
        QStringList fields;
        const QJsonArray array =
            QJsonDocument::fromJson(info.readAllStandardOutput()).object().value(QStringLiteral("fields")).toArray();
        for (const QJsonValue& field : array) {
            const QString type = field[QStringLiteral("type")].toString();
            fields << field[QStringLiteral("name")].toString() + QLatin1Char(':') +
                          (type == QStringLiteral("Double") ? QStringLiteral("String") : type);
        }
        schema = fields.join(QLatin1Char(','));
        return !fields.isEmpty();
    }
};

Setup& Prepared() {
    static Setup setup;
    return setup;
}

// Runs one child per iteration, the target removed beforehand outside the timing.
void RunChild(benchmark::State& state, const QString& xProgram, const QStringList& xArgs, const QString& xTarget) {
    Setup& setup = Prepared();
    if (!setup.ready) {
        state.SkipWithError("the sample's export or info failed");
        return;
    }
    double cpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(xTarget);
        const double before = benchfloor::ChildCpuSeconds();
        state.ResumeTiming();
        QProcess process;
        process.start(xProgram, xArgs);
        if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
            state.SkipWithError(qPrintable(
                QStringLiteral("%1 failed: %2")
                    .arg(QFileInfo(xProgram).fileName(), QString::fromUtf8(process.readAllStandardError()))));
            return;
        }
        state.PauseTiming();
        cpu += benchfloor::ChildCpuSeconds() - before;
        state.ResumeTiming();
    }
    state.counters["cpu_ms"] = benchmark::Counter(cpu * 1000.0 / double(state.iterations()));
    state.counters["bytes"] = double(QFileInfo(xTarget).size());
}

void BM_QuillmarkImportInferred(benchmark::State& state) {
    Setup& setup = Prepared();
    const QString target = setup.dir.filePath(QStringLiteral("inferred.pdb"));
    RunChild(state, kTool, {QStringLiteral("import"), setup.csv, target}, target);
}

void BM_QuillmarkImportSchema(benchmark::State& state) {
    Setup& setup = Prepared();
    const QString target = setup.dir.filePath(QStringLiteral("schema.pdb"));
    RunChild(state, kTool, {QStringLiteral("import"), setup.csv, target, QStringLiteral("--schema"), setup.schema},
             target);
}

void BM_Sqlite3ImportCsv(benchmark::State& state) {
    Setup& setup = Prepared();
    if (setup.sqlite3.isEmpty()) {
        state.SkipWithError("sqlite3 is not available (apt-get install -y sqlite3)");
        return;
    }
    const QString target = setup.dir.filePath(QStringLiteral("import.sqlite"));
    // The export's empty second line becomes one row of NULLs, with a note on standard error.
    RunChild(state, setup.sqlite3, {target, QStringLiteral(".import --csv '%1' t").arg(setup.csv)}, target);
}

void Configure(benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(11)->ReportAggregatesOnly(true);
}

BENCHMARK(BM_QuillmarkImportInferred)->Apply(Configure);
BENCHMARK(BM_QuillmarkImportSchema)->Apply(Configure);
BENCHMARK(BM_Sqlite3ImportCsv)->Apply(Configure);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
