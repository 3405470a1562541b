// The edit history on the 65,535-record sample: undo of Delete All and of a sort, each an
// atomic rewrite of the whole file, beside the same atomic rewrite of the same bytes (checked
// byte for byte, header stamps aside, before timing): the replace every writer of the program
// uses (a new file written, flushed, renamed over the old, its folder flushed), so the ratio is
// what the undo adds to the write itself. Wall time, as the flush is most of it. Reports the
// history's peak memory and the process's.
#include "FloorRatio.h"

#include "history/EditHistory.h"
#include "pdb/DbSession.h"
#include "pdb/modDB.h"
#include "pdb/os/PdbOs.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <functional>

namespace {

const QString kSample = QStringLiteral(QM_LARGE_SAMPLE);

QByteArray ReadAll(const QString& xPath) {
    QFile f(xPath);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray WithoutStamps(QByteArray xBytes) {
    xBytes.replace(40, 4, QByteArray(4, '\0'));
    xBytes.replace(48, 4, QByteArray(4, '\0'));
    return xBytes;
}

bool Change(history::EditHistory& xHistory, const QString& xBase, const std::function<void()>& xWork) {
    const history::EditHistory::Scope watched(xHistory);
    modDB::DbSession session(xBase);
    if (!session.IsOpen())
        return false;
    xWork();
    session.Commit();
    return true;
}

void UndoWholesale(benchmark::State& state, const std::function<void()>& xChange) {
    QTemporaryDir dir;
    const QString ours = dir.filePath(QStringLiteral("ours.pdb"));
    const QString floorPath = dir.filePath(QStringLiteral("floor.pdb"));
    const QByteArray sample = ReadAll(kSample);
    if (sample.isEmpty() || !QFile::copy(kSample, ours) ||
        !QFile::setPermissions(ours, QFile::ReadOwner | QFile::WriteOwner) || !QFile::copy(kSample, floorPath)) {
        state.SkipWithError("cannot copy the sample");
        return;
    }
    const QString base = ours.chopped(4);
    history::EditHistory history;
    history::EditHistory::Place place;
    QString failure;
    if (!Change(history, base, xChange) || !history.Undo(base, place, failure) ||
        WithoutStamps(ReadAll(ours)) != WithoutStamps(sample)) {
        state.SkipWithError("the undo does not give the sample's bytes back");
        return;
    }
    benchfloor::RatioTimer timer(state, benchfloor::Clock::Wall);
    for (auto _ : state) {
        if (!history.Redo(base, place, failure)) {
            state.SkipWithError("the redo failed");
            return;
        }
        timer.Ours([&] {
            if (!history.Undo(base, place, failure))
                state.SkipWithError("the undo failed");
        });
        timer.Floor([&] {
            if (pdb::os::ReplaceFile(floorPath, sample) != pdb::os::WriteResult::Done)
                state.SkipWithError("the floor's write failed");
        });
    }
    state.counters["history_peak_MB"] = double(history.PeakBytes()) / (1 << 20);
    state.counters["file_MB"] = double(sample.size()) / (1 << 20);
    state.counters["process_peak_MB"] = benchfloor::PeakMegabytes();
}

void BM_UndoDeleteAll(benchmark::State& state) {
    UndoWholesale(state, [] { modDB::DeleteAllRecords(); });
}

void BM_UndoSort(benchmark::State& state) {
    // Sorted by the second field and then the first: a new order of every record.
    UndoWholesale(state, [] { modDB::SortDatabase(modDB::FieldName(1) + QStringLiteral(", ") + modDB::FieldName(0)); });
}

void Options(benchmark::internal::Benchmark* xBench) {
    benchfloor::Repeated(xBench, 3, 9);
}

} // namespace

BENCHMARK(BM_UndoDeleteAll)->Apply(Options);
BENCHMARK(BM_UndoSort)->Apply(Options);
int main(int argc, char** argv) {
    benchfloor::SteadyHeap();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
