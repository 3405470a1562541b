// The application context: the one place where code reaches the platform's seams.
// The program installs the real implementations at start; tests install doubles.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace platform {

class IClock;
class IMessageBox;
class IFileDialogs;
class ISettingsStore;
class ICommandRunner;
class IPrintDialogs;
class IPrinterCanvas;

struct AppContext {
    IMessageBox* messageBox = nullptr;
    IFileDialogs* fileDialogs = nullptr;
    ISettingsStore* settings = nullptr;
    ICommandRunner* commands = nullptr;
    IPrintDialogs* printDialogs = nullptr;
    IPrinterCanvas* printer = nullptr; // bound to the printer the print dialog chose
    IClock* clock = nullptr;           // none: the system clock
    QStringList printSources;          // files a print must never replace (the database printed)
};

AppContext& App();

// Shows a box through the context's message box; with none installed, answers OK/No silently.
int MsgBox(const QString& xText, const QString& xTitle, int xButtons, int xIcon);

// The date and time of the context's clock, or of the system when none is installed.
QDateTime Now();

} // namespace platform
