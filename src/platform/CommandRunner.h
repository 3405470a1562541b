// Starting a command in a hidden window without waiting for it.
#pragma once

#include <QString>
#include <QStringList>

namespace platform {

class ICommandRunner {
public:
    virtual ~ICommandRunner() = default;
    virtual void StartHidden(const QString& xCommand) = 0;
};

} // namespace platform
