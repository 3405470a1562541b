// ClockTimer: a QTimer on the system's time, or a timer the installed clock fires.
#include "platform/ClockTimer.h"

#include "platform/AppContext.h"
#include "platform/Clock.h"

#include <QTimer>

namespace platform {

// Runs on the QTimer unless the installed clock adopts the timer in start(). clock_ records which
// one drives it, and stop() ends either. Both paths emit timeout.
ClockTimer::ClockTimer(QObject* xParent) : QObject(xParent), timer_(new QTimer(this)) {
    connect(timer_, &QTimer::timeout, this, &ClockTimer::timeout);
}

ClockTimer::~ClockTimer() {
    stop();
}

void ClockTimer::setInterval(int xMs) {
    interval_ = xMs;
    timer_->setInterval(xMs);
}

void ClockTimer::start() {
    // Leaves the clock of an earlier start, which may not be the one installed now.
    stop();
    active_ = true;
    IClock* clock = App().clock;
    if (clock) {
        due_ = clock->Now().addMSecs(interval_);
        if (clock->Adopt(this)) {
            clock_ = clock;
            return;
        }
    }
    timer_->start(interval_);
}

void ClockTimer::stop() {
    if (clock_)
        clock_->Drop(this);
    clock_ = nullptr;
    timer_->stop();
    active_ = false;
}

int ClockTimer::remainingTime() const {
    if (!active_)
        return -1;
    if (!clock_)
        return timer_->remainingTime();
    // An overdue timer reads 0, as -1 means stopped.
    return int(qMax<qint64>(0, clock_->Now().msecsTo(due_)));
}

void ClockTimer::Fire() {
    // Counted from the old due time, so late firing adds no drift; set before the signal, so a
    // slot's start() keeps its own.
    due_ = due_.addMSecs(qMax(interval_, 1)); // a zero interval still moves on
    emit timeout();
}

} // namespace platform
