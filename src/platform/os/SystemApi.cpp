// The system folder and login name calls, on Windows and elsewhere.
#include "platform/os/SystemApi.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <pwd.h>
#include <unistd.h>

#include <cstring>
#endif

namespace platform::os {

#ifdef _WIN32

// Forwards both calls to Windows, or elsewhere reports no system folder and reads the login name
// from the user database.
unsigned GetSystemDirectoryA(char* xBuffer, unsigned xSize) {
    return ::GetSystemDirectoryA(xBuffer, xSize);
}

bool GetUserNameA(char* xBuffer, unsigned long* xSize) {
    DWORD size = static_cast<DWORD>(*xSize);
    const bool ok = ::GetUserNameA(xBuffer, &size) != 0;
    // A failed call may change size, so it is copied back only on success.
    if (ok)
        *xSize = size;
    return ok;
}

#else

unsigned GetSystemDirectoryA(char* /*xBuffer*/, unsigned /*xSize*/) {
    return 0;
}

bool GetUserNameA(char* xBuffer, unsigned long* xSize) {
    const passwd* entry = getpwuid(geteuid());
    if (!entry || !entry->pw_name)
        return false;
    // The NUL counts: "anna" needs 5 bytes, and a size of 4 fails before anything is written.
    const unsigned long needed = std::strlen(entry->pw_name) + 1;
    if (needed > *xSize)
        return false;
    std::memcpy(xBuffer, entry->pw_name, needed);
    *xSize = needed;
    return true;
}

#endif

} // namespace platform::os
