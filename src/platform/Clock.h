// The clock the program reads the date and time from, so that tests can set it.
#pragma once

#include <QDateTime>

namespace platform {

class IClock {
public:
    virtual ~IClock() = default;
    virtual QDateTime Now() const = 0;
};

// Test double: always the time it was given.
class FixedClock : public IClock {
public:
    explicit FixedClock(QDateTime xNow = {}) : now(std::move(xNow)) {}
    QDateTime Now() const override { return now; }
    QDateTime now;
};

} // namespace platform
