// The application context: the one place where code reaches the platform's seams.
// The program installs the real implementations at start; tests install doubles.
#pragma once

#include <QString>

namespace platform {

class IMessageBox;
class IFileDialogs;
class ISettingsStore;
class ICommandRunner;

struct AppContext {
    IMessageBox* messageBox = nullptr;
    IFileDialogs* fileDialogs = nullptr;
    ISettingsStore* settings = nullptr;
    ICommandRunner* commands = nullptr;
};

AppContext& App();

// Shows a box through the context's message box; with none installed, answers OK/No silently.
int MsgBox(const QString& xText, const QString& xTitle, int xButtons, int xIcon);

} // namespace platform
