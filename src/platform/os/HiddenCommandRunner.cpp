// Starting a command hidden, without waiting and without looking at its outcome.
#include "platform/os/HiddenCommandRunner.h"

#ifdef _WIN32
#include <windows.h>

#include <string>
#endif

namespace platform::os {

#ifdef _WIN32

void HiddenCommandRunner::StartHidden(const QString& xCommand) {
    std::wstring commandLine = xCommand.toStdWString(); // CreateProcessW may write into it
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION process{};
    if (::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                         &process)) {
        ::CloseHandle(process.hThread);
        ::CloseHandle(process.hProcess);
    }
}

#else

void HiddenCommandRunner::StartHidden(const QString& /*xCommand*/) {}

#endif

} // namespace platform::os
