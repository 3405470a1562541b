// The engine's clock: a function pointer, the system's time when none is set.
#include "pdb/EngineClock.h"

namespace pdb {

namespace {
ClockFunction gNow = nullptr;
}

void SetClock(ClockFunction xNow) {
    gNow = xNow;
}

QDateTime ClockNow() {
    return gNow ? gNow() : QDateTime::currentDateTimeUtc();
}

} // namespace pdb
