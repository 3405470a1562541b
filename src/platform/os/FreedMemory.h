// Keeping freed memory for the next allocations while a long run of allocations of the same
// sizes goes on (a printed report allocates and frees each page's buffers). By default the C
// library gives large freed blocks back to the system at once, so every page's buffers come
// back as fresh pages, one fault each. With the GNU C library the thresholds for that are raised
// while a KeepFreedMemory lives, and the memory is given back when the last one ends; elsewhere
// it does nothing.
#pragma once

namespace platform::os {

class KeepFreedMemory {
public:
    KeepFreedMemory();
    ~KeepFreedMemory();
    KeepFreedMemory(const KeepFreedMemory&) = delete;
    KeepFreedMemory& operator=(const KeepFreedMemory&) = delete;
};

} // namespace platform::os
