// Common file dialogs behind one interface; tests install a scripted double.
#pragma once

#include <QList>
#include <QString>

namespace platform {

struct FileDialogRequest {
    bool save = false;
    QString title;
    QString fileName;
    QString defaultExt;
    QString filter;      // "Description|pattern|Description|pattern", or a bare pattern
    int filterIndex = 1; // 1-based
};

struct FileDialogResult {
    bool cancelled = true;
    QString fileName;
    int filterIndex = 1; // 1-based index of the file type chosen
};

class IFileDialogs {
public:
    virtual ~IFileDialogs() = default;
    virtual FileDialogResult Show(const FileDialogRequest& xRequest) = 0;
};

} // namespace platform
