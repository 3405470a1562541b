// Engine benchmarks on the 65,535-record sample: read everything, sort, delete all, change one
// value (each with its close), and a plain copy plus flush of the file to compare the rewrite with.
#include "pdb/PdbLibrary.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <malloc.h>
#include <unistd.h>
#include <vector>

using namespace pdb;

namespace {

// Measures the PDB library directly, with no window or grid in the way. Work() holds one scratch
// copy of the sample, which Reset puts back to its original bytes, and the benchmarks open that
// copy through Open. The changing benchmarks go through RunChange, which times open, change and
// close together, while the reading and memory ones have loops of their own. The plain copy at the
// end gives a disk cost to set the rewrites against.
const QString kSample = QStringLiteral(QM_LARGE_SAMPLE);

// Keeps the sample's bytes in memory, so a reset writes the work file without reading the sample
// again. dir must stay declared before path, whose initializer uses it.
struct WorkFile {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("work.pdb"));
    QByteArray original;

    WorkFile() {
        QFile f(kSample);
        if (!f.open(QIODevice::ReadOnly))
            qFatal("missing %s: build the large_sample target", qPrintable(kSample));
        original = f.readAll();
        Reset();
    }
    void Reset() const {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(original) != original.size())
            qFatal("cannot write the work file");
        // On disk before timing starts, so no measured flush pays for the reset.
        f.flush();
        ::fsync(f.handle());
    }
};

// Built on the first call and then shared, so a later benchmark finds whatever the previous one
// left on disk until it calls Reset.
WorkFile& Work() {
    static WorkFile w;
    return w;
}

// The handle starts at 0 and still being 0 after DbOpen is taken as failure, which ends the whole
// run.
qint32 Open(PdbLibrary& lib, const QString& path) {
    qint32 h = 0;
    lib.DbOpen(dbOpenReadWrite, path, 0, 0, 0, 0, dbOpenExisting, h);
    if (h == 0)
        qFatal("the sample does not open");
    return h;
}

// The two arrays are matched by index: "Int" is at 4 in names and so gives kinds[4], vtInt. A new
// type needs an entry at the same place in both and a higher loop bound; an unknown name gives
// vtEmpty.
qint32 KindOf(const QString& xType) {
    static const QString names[] = {QStringLiteral("String"),  QStringLiteral("Date"),  QStringLiteral("Byte"),
                                    QStringLiteral("Boolean"), QStringLiteral("Int"),   QStringLiteral("Long"),
                                    QStringLiteral("Single"),  QStringLiteral("Double")};
    static const qint32 kinds[] = {vtString, vtDate, vtByte, vtBoolean, vtInt, vtLong, vtSingle, vtDouble};
    for (int i = 0; i < 8; ++i)
        if (xType == names[i])
            return kinds[i];
    return vtEmpty;
}

// Reads every record the way the access layer does: type name, then value, per field.
void BM_OpenReadAll(benchmark::State& state) {
    PdbLibrary lib;
    const QString& path = Work().path;
    // One reset before the loop is enough, since the iterations only read.
    Work().Reset();
    for (auto _ : state) {
        const qint32 h = Open(lib, path);
        qint32 fields = 0, status = 0;
        lib.DbFieldCount(h, fields);
        qint64 seen = 0;
        // The end test comes before the first read, so a table without records goes straight to
        // the close.
        for (lib.DbMoveFirst(h);; lib.DbMoveNext(h)) {
            qint16 atEnd = 0;
            lib.DbAtEnd(h, atEnd);
            if (atEnd)
                break;
            for (qint32 f = 0; f < fields; ++f) {
                // The selector is combined with the field index to ask for the type name instead
                // of the value. That name must come first, because it decides the kind of Variant
                // that receives the value.
                Variant type = Variant::Receiver(vtString);
                lib.DbGetField(h, f | dbSelTypeName, type, status);
                Variant v = Variant::Receiver(KindOf(type.s));
                lib.DbGetField(h, f, v, status);
                // The sum means nothing in itself; it makes each value count towards the result
                // handed to DoNotOptimize.
                seen += v.i + v.s.size();
            }
            qint32 id = 0;
            lib.DbRecordId(h, id);
        }
        benchmark::DoNotOptimize(seen);
        lib.DbClose(h);
    }
}

// Heap in use, counting large blocks that malloc maps on their own.
size_t HeapInUse() {
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

// Heap held by one open handle, against the file's size (aim: at most 3x).
void BM_MemoryOfOpenTable(benchmark::State& state) {
    PdbLibrary lib;
    Work().Reset();
    double ratio = 0;
    for (auto _ : state) {
        // The Reset above has already built Work(), so its in-memory copy of the sample is in both
        // readings and cancels out. A heap growth of 10 MB for a 4 MB file would give 2.5.
        const size_t before = HeapInUse();
        const qint32 h = Open(lib, Work().path);
        ratio = double(HeapInUse() - before) / double(Work().original.size());
        lib.DbClose(h);
    }
    state.counters["heap_per_file_byte"] = ratio;
}

// The reset is kept out of the timing, but open and close are inside it. The change works on a
// handle that RunChange owns, so it must leave the closing to RunChange, which checks the status.
template <typename Change> void RunChange(benchmark::State& state, Change change) {
    PdbLibrary lib;
    for (auto _ : state) {
        state.PauseTiming();
        Work().Reset();
        state.ResumeTiming();
        const qint32 h = Open(lib, Work().path);
        change(lib, h);
        if (lib.DbClose(h) != dbOK)
            state.SkipWithError("close failed");
    }
}

void BM_SortTwoFieldsClose(benchmark::State& state) {
    RunChange(state, [](PdbLibrary& lib, qint32 h) {
        qint32 result = 0;
        lib.DbSort(h, QStringLiteral("City, Name"), result);
    });
}

void BM_DeleteAllClose(benchmark::State& state) {
    RunChange(state, [](PdbLibrary& lib, qint32 h) {
        lib.DbMoveFirst(h);
        // There is no DbMoveNext here: the loop relies on each removal bringing the position
        // closer to the end.
        for (;;) {
            qint16 atEnd = 0, deleted = 0;
            lib.DbAtEnd(h, atEnd);
            if (atEnd)
                break;
            lib.DbDeleteRecord(h, dbDeleteRemove, deleted);
        }
    });
}

// Deleting rows one by one by ID, as the explorer does for a selection of every row.
void BM_DeleteEachByIdClose(benchmark::State& state) {
    RunChange(state, [](PdbLibrary& lib, qint32 h) {
        // The IDs are gathered before anything is removed, so the walk never runs over a table
        // that is changing.
        std::vector<qint32> ids;
        for (lib.DbMoveFirst(h);; lib.DbMoveNext(h)) {
            qint16 atEnd = 0;
            lib.DbAtEnd(h, atEnd);
            if (atEnd)
                break;
            qint32 id = 0;
            lib.DbRecordId(h, id);
            ids.push_back(id);
        }
        // Goes from the last record to the first: IDs read as 1, 2, 3 are deleted as 3, 2, 1.
        for (auto it = ids.rbegin(); it != ids.rend(); ++it) {
            qint32 position = 0;
            qint16 deleted = 0;
            lib.DbGoToRecord(h, *it);
            // The position is not used, but the cost of asking for it is part of the measured
            // time.
            lib.DbPositionStatus(h, position);
            lib.DbDeleteRecord(h, dbDeleteRemove, deleted);
        }
    });
}

void BM_ChangeOneValueClose(benchmark::State& state) {
    RunChange(state, [](PdbLibrary& lib, qint32 h) {
        qint32 position = 0;
        // The argument is a record ID, as in the delete by ID above, not a row number.
        lib.DbGoToRecord(h, 30000);
        lib.DbPositionStatus(h, position);
        lib.DbEditRecord(h);
        lib.DbSetField(h, 5, Variant::FromInt(123));
        lib.DbUpdateRecord(h);
    });
}

// The yardstick for a rewrite: read the file, write a copy and flush it to disk.
void BM_CopyAndFsync(benchmark::State& state) {
    // In the same directory as the work file, and separate from it, so the source stays intact
    // between iterations.
    const QString copy = Work().dir.filePath(QStringLiteral("copy.pdb"));
    Work().Reset();
    for (auto _ : state) {
        QFile in(Work().path);
        in.open(QIODevice::ReadOnly);
        const QByteArray bytes = in.readAll();
        QFile out(copy);
        out.open(QIODevice::WriteOnly | QIODevice::Truncate);
        out.write(bytes);
        // flush hands QFile's own buffer to the system and fsync then forces it to disk; in the
        // other order, buffered bytes could miss the sync.
        out.flush();
        ::fsync(out.handle());
        out.close();
    }
}

} // namespace

BENCHMARK(BM_OpenReadAll)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
// One iteration is enough because the result is the heap counter, not the time.
BENCHMARK(BM_MemoryOfOpenTable)->Unit(benchmark::kMillisecond)->Iterations(1);
// Real time counts the waiting on the disk, which CPU time would leave out.
BENCHMARK(BM_SortTwoFieldsClose)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_DeleteAllClose)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_DeleteEachByIdClose)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_ChangeOneValueClose)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_CopyAndFsync)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
