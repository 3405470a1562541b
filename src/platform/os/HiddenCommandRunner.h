// The real command starter: runs a command line in a hidden window without waiting for it.
#pragma once

#include "platform/CommandRunner.h"

namespace platform::os {

// On Windows the command is started hidden and left to run; elsewhere there is nothing to
// start (the only command the program forms registers a Windows library), so it does nothing.
class HiddenCommandRunner : public ICommandRunner {
public:
    void StartHidden(const QString& xCommand) override;
};

} // namespace platform::os
