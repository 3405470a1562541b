// The tool reads and writes values in the user's locale, as the windows do. Number parsing
// through the system locale object asks the system for every value, which dominates a large
// import; the same locale by name reads the same texts without those queries.
#pragma once

namespace pdbtool {

// Makes the named locale of the system's the default when its number and date-time forms are
// exactly the system's; otherwise leaves the system locale in place.
void UseNamedSystemLocale();

} // namespace pdbtool
