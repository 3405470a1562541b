// An application context for one test or test case: it installs the doubles it is given and
// puts back the context it found when it goes.
#pragma once

#include "platform/AppContext.h"

namespace support {

class ScopedAppContext {
public:
    ScopedAppContext() : saved_(platform::App()) {}
    ~ScopedAppContext() { platform::App() = saved_; }
    ScopedAppContext(const ScopedAppContext&) = delete;
    ScopedAppContext& operator=(const ScopedAppContext&) = delete;

    // The context to install doubles in: platform::App() itself, restored on destruction.
    platform::AppContext& operator*() const { return platform::App(); }
    platform::AppContext* operator->() const { return &platform::App(); }

private:
    platform::AppContext saved_;
};

} // namespace support
