// The common file dialog seam on Qt's QFileDialog.
#pragma once

#include "platform/FileDialogs.h"

namespace platform {

class QtFileDialogs : public IFileDialogs {
public:
    FileDialogResult Show(const FileDialogRequest& xRequest) override;
};

// Turns a "Description|pattern|..." filter into Qt's name filters ("Description (pattern)").
QStringList NameFiltersFrom(const QString& xFilter);

} // namespace platform
