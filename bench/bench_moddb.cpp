// The access layer on the 65,535-record sample: open and read every record line, as the
// explorer (tab) and the comma-delimited export do, beside the floor reading the same file and
// forming the same lines (checked byte for byte before timing), process CPU time; and a
// one-value change with its close, beside the floor's read, patch and atomic rewrite.
#include "FloorRatio.h"

#include "fixtures/FloorText.h"
#include "pdb/modDB.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

namespace {

const QString kSample = QStringLiteral(QM_LARGE_SAMPLE);

// The program's lines, with their identifiers, as UTF-8 like the floor's.
std::string OurLines(const QString& xDelimiter) {
    std::string all;
    if (!modDB::OpenDatabase(kSample))
        return "<does not open>";
    qint16 first = -1;
    QString line;
    qint32 id;
    while ((id = modDB::ReadRecordLine(first, line, xDelimiter)) != -1)
        all += std::to_string(id) + ' ' + line.toStdString() + '\n';
    modDB::CloseDatabase();
    return all;
}

std::string FloorLines(const FloorText& xFloor, char xDelimiter, const FloorText::Forms& xForms) {
    std::string all;
    for (std::size_t r = 0; r < xFloor.Records(); ++r) {
        all += std::to_string(xFloor.Id(r)) + ' ';
        xFloor.AppendLine(all, r, xDelimiter, xForms);
        all += '\n';
    }
    return all;
}

void ReadAllLines(benchmark::State& state, const char* xLocale, char xDelimiter) {
    const QLocale locale{QLatin1String(xLocale)};
    QLocale::setDefault(locale);
    const QString delimiter(QLatin1Char{xDelimiter});
    const FloorText::Forms forms = FloorText::FormsOf(locale);
    FloorText floor;
    if (!floor.ReadFile(kSample.toStdString()) || FloorLines(floor, xDelimiter, forms) != OurLines(delimiter)) {
        state.SkipWithError("the floor's lines differ from the program's");
        return;
    }
    benchfloor::RatioTimer timer(state);
    benchfloor::TakenInTurn copies(kSample);
    qint64 records = 0;
    for (auto _ : state) {
        const QString& copy = copies.Next();
        timer.Ours([&] {
            if (!modDB::OpenDatabase(copy))
                state.SkipWithError("the sample does not open");
            qint16 first = -1;
            QString line;
            records = 0;
            while (modDB::ReadRecordLine(first, line, delimiter) != -1)
                ++records;
            modDB::CloseDatabase();
            benchmark::DoNotOptimize(line);
        });
        timer.Floor([&] {
            FloorText f;
            f.ReadFile(copy.toStdString());
            std::string line;
            for (std::size_t r = 0; r < f.Records(); ++r) {
                line.clear();
                f.AppendLine(line, r, xDelimiter, forms);
                benchmark::DoNotOptimize(line.data());
            }
        });
    }
    state.counters["records"] = double(records);
}

void BM_OpenReadAllLinesTab(benchmark::State& state) {
    ReadAllLines(state, "en_US", '\t');
}
void BM_OpenReadAllLinesComma(benchmark::State& state) {
    ReadAllLines(state, "en_US", ',');
}
void BM_OpenReadAllLinesTabGerman(benchmark::State& state) {
    ReadAllLines(state, "de_DE", '\t');
}

// One value changed and the file closed, which rewrites it (a new file, flushed, renamed over
// the old), beside the floor reading and checking the file, patching the value and writing it
// the same way. Wall time: the flush is most of it.
void BM_ChangeOneValueClose(benchmark::State& state) {
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    QTemporaryDir dir;
    const QString ours = dir.filePath(QStringLiteral("ours.pdb"));
    const std::string floorPath = dir.filePath(QStringLiteral("floor.pdb")).toStdString();
    FloorText sample;
    if (!QFile::copy(kSample, ours) || !QFile::setPermissions(ours, QFile::ReadOwner | QFile::WriteOwner) ||
        !QFile::copy(kSample, QString::fromStdString(floorPath)) || !sample.ReadFile(kSample.toStdString())) {
        state.SkipWithError("cannot copy the sample");
        return;
    }
    const qint32 id = qint32(sample.Id(2));
    benchfloor::RatioTimer timer(state, benchfloor::Clock::Wall);
    int value = 0;
    for (auto _ : state) {
        const QString text = QString::number(++value % 2);
        timer.Ours([&] {
            if (!modDB::OpenDatabase(ours.chopped(4)) || modDB::WriteFieldValue(id, 5, text) != id)
                state.SkipWithError("the value was not written");
            modDB::CloseDatabase();
        });
        timer.Floor([&] {
            FloorText f;
            f.ReadFile(floorPath);
            std::string bytes(f.Bytes());
            const std::size_t at = f.DataOffset(2) + f.FieldOffset(2, 5);
            bytes[at] = 0;
            bytes[at + 1] = char(value % 2);
            FloorText::ReplaceFile(floorPath, bytes);
        });
    }
}

void Options(benchmark::internal::Benchmark* xBench) {
    benchfloor::Repeated(xBench, 3, 9);
}

} // namespace

BENCHMARK(BM_OpenReadAllLinesTab)->Apply(Options);
BENCHMARK(BM_OpenReadAllLinesComma)->Apply(Options);
BENCHMARK(BM_OpenReadAllLinesTabGerman)->Apply(Options);
BENCHMARK(BM_ChangeOneValueClose)->Apply(Options);
int main(int argc, char** argv) {
    benchfloor::SteadyHeap();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
