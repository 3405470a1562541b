// The error rule of the print line classes: an error raised inside one of their operations
// goes on with its number and description, its source extended by "." + the class's tag + "." + CR LF.
#pragma once

#include "platform/RuntimeError.h"
#include "printing/NumberRules.h"

#include <exception>
#include <new>

namespace printing {

inline QString WithTag(const QString& xSource, const char* xTag) {
    return xSource + QLatin1Char('.') + QLatin1String(xTag) + QStringLiteral(".\r\n");
}

// The error of a failed allocation inside a class's operation.
inline platform::RuntimeError OutOfMemory(const char* xTag) {
    return platform::RuntimeError(errOutOfMemory, WithTag(platform::AppErrorSource(), xTag),
                                  QStringLiteral("Out of memory"));
}

template <class Operation> decltype(auto) WithClassTag(const char* xTag, Operation&& xOperation) {
    try {
        return xOperation();
    } catch (platform::RuntimeError& error) {
        error.source = WithTag(error.source, xTag);
        throw;
    } catch (const std::bad_alloc&) {
        throw OutOfMemory(xTag);
    }
}

} // namespace printing
