// Progress of a long import or export on standard error, shown only when standard error is
// a terminal and the work is large enough to take a noticeable time.
#pragma once

#include <QElapsedTimer>
#include <QString>

namespace pdbtool {

class ProgressReporter {
public:
    // Records above which progress is shown.
    static constexpr qint64 kThreshold = 5000;

    ProgressReporter(const QString& xLabel, qint64 xTotal);
    ~ProgressReporter();
    void Update(qint64 xDone);
    // Ends the progress line.
    void Finish();

private:
    QString label_;
    qint64 total_;
    bool active_;
    bool shown_ = false;
    QElapsedTimer clock_;
};

} // namespace pdbtool
