// Raises the GNU C library's thresholds for mapping and trimming while one KeepFreedMemory (or
// more, nested) lives; puts back the library's own starting values and trims after the last.
#include "platform/os/FreedMemory.h"

#include <cstdlib> // defines __GLIBC__ with the GNU C library

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace platform::os {

namespace {
int gHolders = 0; // the printing runs on the one user-interface thread
#if defined(__GLIBC__)
constexpr int kMapAbove = 32 << 20;        // bytes: blocks below this come from the heap
constexpr int kTrimAbove = 64 << 20;       // bytes: free memory at the heap's top kept up to this
constexpr int kLibraryDefault = 128 << 10; // the library's starting value of both
#endif
} // namespace

KeepFreedMemory::KeepFreedMemory() {
    if (gHolders++ > 0)
        return;
#if defined(__GLIBC__)
    ::mallopt(M_MMAP_THRESHOLD, kMapAbove);
    ::mallopt(M_TRIM_THRESHOLD, kTrimAbove);
#endif
}

KeepFreedMemory::~KeepFreedMemory() {
    if (--gHolders > 0)
        return;
#if defined(__GLIBC__)
    ::mallopt(M_MMAP_THRESHOLD, kLibraryDefault);
    ::mallopt(M_TRIM_THRESHOLD, kLibraryDefault);
    ::malloc_trim(0);
#endif
}

} // namespace platform::os
