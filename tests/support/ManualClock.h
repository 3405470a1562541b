// Test double of the clock: its time moves only when the test moves it, and it runs the
// program's timers on that time.
#pragma once

#include "platform/Clock.h"

#include <QDateTime>
#include <QList>

namespace support {

class ManualClock : public platform::IClock {
public:
    explicit ManualClock(QDateTime xStart = QDateTime(QDate(2024, 1, 1), QTime(12, 0), Qt::UTC));
    ~ManualClock() override;

    QDateTime Now() const override { return now_; }
    bool Adopt(platform::ClockTimer* xTimer) override;
    void Drop(platform::ClockTimer* xTimer) override;

    // Moves the time on by xMs, firing each timer whose time comes on the way, in time order.
    void Advance(qint64 xMs);
    // How many timers run on this clock.
    int Timers() const { return int(timers_.size()); }

private:
    QDateTime now_;
    QList<platform::ClockTimer*> timers_;
};

} // namespace support
