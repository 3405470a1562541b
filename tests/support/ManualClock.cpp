// ManualClock: a clock moved by the test, firing the timers it adopted as it passes their time.
#include "support/ManualClock.h"

#include "platform/ClockTimer.h"

namespace support {

ManualClock::ManualClock(QDateTime xStart) : now_(std::move(xStart)) {}

ManualClock::~ManualClock() {
    // Timers that outlive the clock go back to no clock at all: stopped.
    const QList<platform::ClockTimer*> timers = timers_;
    for (platform::ClockTimer* timer : timers)
        timer->stop();
}

bool ManualClock::Adopt(platform::ClockTimer* xTimer) {
    if (!timers_.contains(xTimer))
        timers_.append(xTimer);
    return true;
}

void ManualClock::Drop(platform::ClockTimer* xTimer) {
    timers_.removeAll(xTimer);
}

void ManualClock::Advance(qint64 xMs) {
    const QDateTime end = now_.addMSecs(xMs);
    for (;;) {
        platform::ClockTimer* next = nullptr;
        for (platform::ClockTimer* timer : timers_)
            if (timer->Due() <= end && (!next || timer->Due() < next->Due()))
                next = timer;
        if (!next)
            break;
        now_ = next->Due();
        next->Fire(); // may stop it, or others, or start new ones
    }
    now_ = end;
}

} // namespace support
