// The two system calls of the start-up module: the system folder and the user's login name.
// On Windows they are the kernel32/advapi32 calls; elsewhere there is no system folder and the
// login name is that of the process's effective user.
#pragma once

namespace platform::os {

// Copies the system folder, NUL-terminated, into xBuffer of xSize bytes and returns its length;
// returns 0 on failure (and always where there is no system folder).
unsigned GetSystemDirectoryA(char* xBuffer, unsigned xSize);

// Copies the login name, NUL-terminated, into xBuffer; *xSize holds the buffer's size on entry and
// the bytes written (NUL included) on success. Returns false and leaves the buffer as it was on failure.
bool GetUserNameA(char* xBuffer, unsigned long* xSize);

} // namespace platform::os
