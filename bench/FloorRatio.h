// Times a path of the program and its floor in the same iteration and reports the pair as a
// ratio, so a figure never depends on how fast the shared machine happens to be.
#pragma once

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <ctime>
#include <malloc.h>
#include <sys/resource.h>
#include <vector>

namespace benchfloor {

enum class Clock { ProcessCpu, Wall };

inline double Now(Clock xClock) {
    timespec t{};
    clock_gettime(xClock == Clock::Wall ? CLOCK_MONOTONIC : CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// CPU seconds (user + system) of this process's waited-for children.
inline double ChildCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Keeps freed memory in the process, so neither the program nor the floor pays for page faults
// that the other's frees caused: both then run on a warm heap, as a long-running program does.
inline void SteadyHeap() {
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
}

// The process's peak resident memory so far, in MB (VmHWM).
inline double PeakMegabytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

// Use with UseManualTime(): Ours() sets the iteration's time; the destructor adds the
// counters floor_ms (the floor's mean) and ratio (ours over the floor) to the repetition.
class RatioTimer {
public:
    explicit RatioTimer(benchmark::State& xState, Clock xClock = Clock::ProcessCpu) : state_(xState), clock_(xClock) {}
    ~RatioTimer() {
        if (floor_ <= 0 || state_.iterations() == 0)
            return;
        state_.counters["floor_ms"] = floor_ * 1000.0 / double(state_.iterations());
        state_.counters["ratio"] = ours_ / floor_;
    }
    RatioTimer(const RatioTimer&) = delete;
    RatioTimer& operator=(const RatioTimer&) = delete;

    template <class F> void Ours(F&& xWork) {
        const double start = Now(clock_);
        xWork();
        const double took = Now(clock_) - start;
        ours_ += took;
        state_.SetIterationTime(took);
    }
    template <class F> void Floor(F&& xWork) {
        const double start = Now(clock_);
        xWork();
        floor_ += Now(clock_) - start;
    }
    // For work done in a child process, measured by the caller.
    void AddOurs(double xSeconds) {
        ours_ += xSeconds;
        state_.SetIterationTime(xSeconds);
    }
    void AddFloor(double xSeconds) { floor_ += xSeconds; }

private:
    benchmark::State& state_;
    Clock clock_;
    double ours_ = 0;
    double floor_ = 0;
};

// Two copies of a file, taken in turn: the program keeps the table of the file it read last
// (and opens that file again without decoding it), so opening each copy in turn times a first
// open every time, as the floor's read is.
class TakenInTurn {
public:
    explicit TakenInTurn(const QString& xFile) {
        for (int i = 0; i < 2; ++i) {
            paths_[i] = dir_.filePath(QStringLiteral("copy%1.pdb").arg(i));
            if (!QFile::copy(xFile, paths_[i]))
                qFatal("cannot copy %s", qPrintable(xFile));
        }
    }
    const QString& Next() { return paths_[next_ ^= 1]; }

private:
    QTemporaryDir dir_;
    QString paths_[2];
    int next_ = 0;
};

// Repetitions with their median (and min) reported; manual time.
inline void Repeated(benchmark::internal::Benchmark* xBench, int xIterations = 1, int xRepetitions = 9) {
    xBench->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(xIterations)->Repetitions(xRepetitions);
    xBench->ComputeStatistics("min",
                              [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
    xBench->ReportAggregatesOnly(true);
}

} // namespace benchfloor
