// A progress line rewritten in place, at most ten times a second.
#include "ProgressReporter.h"

#include "Console.h"

#include <cstdio>

namespace pdbtool {

// Whether anything is shown is settled once, at construction: more than 5000 records, and standard
// error a terminal. Update then rewrites the line, and Finish, which the destructor also calls,
// ends it and turns later updates into no-ops.
ProgressReporter::ProgressReporter(const QString& xLabel, qint64 xTotal)
    : label_(xLabel), total_(xTotal), active_(xTotal > kThreshold && ErrIsTerminal()) {
    clock_.start();
}

ProgressReporter::~ProgressReporter() {
    Finish();
}

void ProgressReporter::Update(qint64 xDone) {
    // The first update and one that reaches total_ skip the 100 ms wait.
    if (!active_ || (shown_ && clock_.elapsed() < 100 && xDone < total_))
        return;
    clock_.restart();
    shown_ = true;
    const QByteArray line = QStringLiteral("\r%1: %2 of %3 records (%4%)")
                                .arg(label_)
                                .arg(xDone)
                                .arg(total_)
                                .arg(total_ > 0 ? xDone * 100 / total_ : 100)
                                .toLocal8Bit();
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fflush(stderr);
}

void ProgressReporter::Finish() {
    if (shown_)
        std::fputc('\n', stderr);
    shown_ = false;
    active_ = false;
}

} // namespace pdbtool
