// Test double of the common file dialogs: records every request and answers from a queue.
#pragma once

#include "platform/FileDialogs.h"

#include <QList>

namespace platform {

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
