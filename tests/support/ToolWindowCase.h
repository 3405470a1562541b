// A test case's tool window that makes a database (the import and new-database windows): shown
// in a frame area of its own, with a scripted message box and file dialogs installed, a scratch
// folder, and the files the window asks to open noted. A test class derives from it and calls
// ShowWindow() in init() and CloseWindow() in cleanup().
#pragma once

#include "fixtures/TempDir.h"
#include "platform/AppContext.h"
#include "support/ScriptedFileDialogs.h"
#include "support/ScriptedMessageBox.h"

#include <QMdiArea>
#include <QStringList>

namespace support {

template <class Window> class ToolWindowCase {
protected:
    void ShowWindow() {
        tmp = new TempDir;
        boxes = platform::ScriptedMessageBox();
        dialogs = platform::ScriptedFileDialogs();
        opened.clear();
        platform::App().messageBox = &boxes;
        platform::App().fileDialogs = &dialogs;
        area = new QMdiArea;
        area->resize(900, 700);
        area->show();
        form = new Window([this](const QString& xPDB) { opened << xPDB; });
        area->addSubWindow(form);
        form->show();
    }

    // Closes the area with the window (if it is still open) and takes the doubles out.
    void CloseWindow() {
        delete area;
        area = nullptr;
        form = nullptr;
        platform::App().messageBox = nullptr;
        platform::App().fileDialogs = nullptr;
        delete tmp;
        tmp = nullptr;
    }

    TempDir* tmp = nullptr;
    QMdiArea* area = nullptr;
    Window* form = nullptr;
    QStringList opened; // the files the window asked to open, in order
    platform::ScriptedMessageBox boxes;
    platform::ScriptedFileDialogs dialogs;
};

} // namespace support
