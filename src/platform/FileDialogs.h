// Common file dialogs behind one interface, with a scripted double for tests.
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

// Test double: records every request and answers from a queue (cancel when empty).
class ScriptedFileDialogs : public IFileDialogs {
public:
    FileDialogResult Show(const FileDialogRequest& xRequest) override {
        requests.append(xRequest);
        return answers.isEmpty() ? FileDialogResult{} : answers.takeFirst();
    }
    QList<FileDialogRequest> requests;
    QList<FileDialogResult> answers;
};

} // namespace platform
