// The clock the program reads the date and time from and runs its timers on, so that tests
// can set it and move it on.
#pragma once

#include <QDateTime>

namespace platform {

class ClockTimer;

class IClock {
public:
    virtual ~IClock() = default;
    virtual QDateTime Now() const = 0;
    // A clock that runs timers on its own time takes a started timer here and returns true; it
    // then calls the timer's Fire when the timer's Due time comes. The default leaves timers to
    // the system's time.
    virtual bool Adopt(ClockTimer* xTimer) {
        (void)xTimer;
        return false;
    }
    // The timer stopped or went: the clock forgets it.
    virtual void Drop(ClockTimer* xTimer) { (void)xTimer; }
};

} // namespace platform
