// Export benchmarks on the 65,535-record sample: our tab- and comma-delimited exports beside
// their floor, and quillmark-pdb export beside sqlite3 writing the same table with ".mode csv"
// from a database loaded from our tab export. Medians of the repetitions.
#include "FloorRatio.h"

#include "export/TextExport.h"
#include "fixtures/FloorText.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

const QString kSample = QStringLiteral(QM_LARGE_SAMPLE);

QByteArray ReadAll(const QString& xPath) {
    QFile f(xPath);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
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

// The program's export beside the floor's (read, check, format, write a new file, flush it,
// rename it), whose bytes are checked to be the same first. Process CPU time.
void Export(benchmark::State& state, char xDelimiter, const QString& xName) {
    Setup& setup = Prepared();
    const QString target = setup.dir.filePath(xName);
    const QString floorTarget = setup.dir.filePath(QStringLiteral("floor-") + xName);
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    const FloorText::Forms forms = FloorText::FormsOf(QLocale());
    const QString delimiter(QLatin1Char{xDelimiter});
    benchfloor::TakenInTurn copies(kSample);
    QString copy = kSample;
    auto floorExport = [&] {
        FloorText floor;
        return floor.ReadFile(copy.toStdString()) &&
               FloorText::ReplaceFile(floorTarget.toStdString(), floor.ExportText(xDelimiter, forms));
    };
    if (!TextExport::ExportToText(setup.base, target, delimiter, QString()).ok || !floorExport() ||
        ReadAll(target) != ReadAll(floorTarget)) {
        state.SkipWithError("the floor's export differs from the program's");
        return;
    }
    benchfloor::RatioTimer timer(state);
    for (auto _ : state) {
        copy = copies.Next();
        const QString base = copy.chopped(4);
        timer.Ours([&] {
            const TextExport::ExportResult result = TextExport::ExportToText(base, target, delimiter, QString());
            if (!result.ok || result.records != 65535)
                state.SkipWithError("export failed");
        });
        timer.Floor(floorExport);
    }
    state.counters["bytes"] = double(QFileInfo(target).size());
}

void BM_ExportTab(benchmark::State& state) {
    Export(state, '\t', QStringLiteral("out.txt"));
}
void BM_ExportComma(benchmark::State& state) {
    Export(state, ',', QStringLiteral("out.csv"));
}

// Child CPU seconds of one run of xProgram; negative when it fails.
double RunChild(const QString& xProgram, const QStringList& xArguments) {
    const double before = benchfloor::ChildCpuSeconds();
    QProcess process;
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(xProgram, xArguments);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return -1;
    return benchfloor::ChildCpuSeconds() - before;
}

// quillmark-pdb export as a whole process, beside sqlite3 writing the same table with
// ".mode csv" and beside the floor's process writing the same bytes, in the same iteration
// (child CPU time): "ratio" is ours over sqlite3's, "ratio_to_floor" ours over the floor
// process's, "floor_over_sqlite3" the floor process's over sqlite3's.
void BM_CliExportVsSqlite3(benchmark::State& state) {
    Setup& setup = Prepared();
    if (!setup.databaseReady) {
        state.SkipWithError("sqlite3 is not available (apt-get install -y sqlite3)");
        return;
    }
    const QString target = setup.dir.filePath(QStringLiteral("cli.csv"));
    const QString sqliteTarget = setup.dir.filePath(QStringLiteral("sqlite.csv"));
    const QStringList ours = {QStringLiteral("export"), kSample, target, QStringLiteral("--force")};
    const QStringList sqlite = {setup.database, QStringLiteral(".headers on"), QStringLiteral(".mode csv"),
                                QStringLiteral(".once '%1'").arg(sqliteTarget), QStringLiteral("SELECT * FROM t;")};
    const QString floorTarget = setup.dir.filePath(QStringLiteral("floor-cli.csv"));
    const QStringList floor = {QStringLiteral("comma"), kSample, floorTarget};
    if (RunChild(QStringLiteral(QM_PDB_TOOL), ours) < 0 || RunChild(QStringLiteral(QM_FLOOR_EXPORT), floor) < 0 ||
        ReadAll(target) != ReadAll(floorTarget)) {
        state.SkipWithError("the floor process's export differs from quillmark-pdb's");
        return;
    }
    benchfloor::RatioTimer timer(state);
    double cliTotal = 0, floorTotal = 0, peerTotal = 0;
    for (auto _ : state) {
        const double cli = RunChild(QStringLiteral(QM_PDB_TOOL), ours);
        const double peer = RunChild(setup.sqlite3, sqlite);
        const double floorProcess = RunChild(QStringLiteral(QM_FLOOR_EXPORT), floor);
        if (cli < 0 || peer < 0 || floorProcess < 0) {
            state.SkipWithError("a child process failed");
            return;
        }
        timer.AddOurs(cli);
        timer.AddFloor(peer);
        cliTotal += cli;
        floorTotal += floorProcess;
        peerTotal += peer;
    }
    if (floorTotal > 0 && peerTotal > 0) {
        state.counters["floor_process_ms"] = floorTotal * 1000.0 / double(state.iterations());
        state.counters["ratio_to_floor"] = cliTotal / floorTotal;
        state.counters["floor_over_sqlite3"] = floorTotal / peerTotal;
    }
    state.counters["bytes"] = double(QFileInfo(target).size());
    state.counters["sqlite3_bytes"] = double(QFileInfo(sqliteTarget).size());
}

void Configure(benchmark::internal::Benchmark* b) {
    benchfloor::Repeated(b, 3, 9);
}

BENCHMARK(BM_ExportTab)->Apply(Configure);
BENCHMARK(BM_ExportComma)->Apply(Configure);
BENCHMARK(BM_CliExportVsSqlite3)->Apply(Configure);

} // namespace

int main(int argc, char** argv) {
    benchfloor::SteadyHeap();
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
