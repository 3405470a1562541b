// The time the engine stamps on the files it writes. The access layer points it at the
// application's clock; with none set it is the system's.
#pragma once

#include <QDateTime>

namespace pdb {

using ClockFunction = QDateTime (*)();

void SetClock(ClockFunction xNow);
QDateTime ClockNow();

} // namespace pdb
