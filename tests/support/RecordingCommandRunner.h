// Test double of the command runner: records the commands and starts nothing.
#pragma once

#include "platform/CommandRunner.h"

#include <QStringList>

namespace platform {

// Test double: records the commands and starts nothing.
class RecordingCommandRunner : public ICommandRunner {
public:
    void StartHidden(const QString& xCommand) override { commands.append(xCommand); }
    QStringList commands;
};

} // namespace platform
