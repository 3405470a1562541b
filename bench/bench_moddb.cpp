// The access layer on the 65,535-record sample: open and read every record line, as the
// explorer (tab) and the comma-delimited export do.
#include "pdb/modDB.h"

#include <benchmark/benchmark.h>

#include <QLocale>

namespace {

const QString kSample = QStringLiteral(QM_LARGE_SAMPLE);

void ReadAllLines(benchmark::State& state, const QString& xDelimiter) {
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    qint64 records = 0;
    for (auto _ : state) {
        if (!modDB::OpenDatabase(kSample))
            state.SkipWithError("the sample does not open");
        qint16 first = -1;
        QString line;
        records = 0;
        while (modDB::ReadRecordLine(first, line, xDelimiter) != -1)
            ++records;
        modDB::CloseDatabase();
        benchmark::DoNotOptimize(line);
    }
    state.counters["records"] = double(records);
}

void BM_OpenReadAllLinesTab(benchmark::State& state) { ReadAllLines(state, QStringLiteral("\t")); }
void BM_OpenReadAllLinesComma(benchmark::State& state) { ReadAllLines(state, QStringLiteral(",")); }

} // namespace

BENCHMARK(BM_OpenReadAllLinesTab)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_OpenReadAllLinesComma)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK_MAIN();
