// The application-wide busy mouse pointer, shown for the lifetime of the object and restored
// on every way out of the scope that holds it.
#pragma once

namespace platform {

class BusyPointer {
public:
    BusyPointer();
    ~BusyPointer();
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;

private:
    bool shown_ = false;
};

} // namespace platform
