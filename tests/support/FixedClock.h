// Test double of the clock: always the time it was given.
#pragma once

#include "platform/Clock.h"

#include <QDateTime>

#include <utility>

namespace platform {

// Test double: always the time it was given.
class FixedClock : public IClock {
public:
    explicit FixedClock(QDateTime xNow = {}) : now(std::move(xNow)) {}
    QDateTime Now() const override { return now; }
    QDateTime now;
};

} // namespace platform
