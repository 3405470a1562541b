// The common file dialog seam on Qt's QFileDialog.
#include "platform/widgets/QtFileDialogs.h"

#include "platform/widgets/FocusKeeper.h"

#include <QApplication>
#include <QFileDialog>

namespace platform {

// Turns a file dialog request into a QFileDialog and its outcome into a result. The filter list
// keeps its order, because the filter index, counted from 1 in both request and result, refers to
// it. A filter without a bar is taken whole; otherwise the parts are read in pairs and a last one
// without a partner is dropped.
QStringList NameFiltersFrom(const QString& xFilter) {
    const QStringList parts = xFilter.split(QLatin1Char('|'));
    QStringList filters;
    if (parts.size() < 2) {
        if (!xFilter.isEmpty())
            filters << xFilter;
        return filters;
    }
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QString description = parts[i].trimmed();
        const QString pattern = parts[i + 1].trimmed();
        // "Text|*.txt" becomes "Text (*.txt)", while "Text (*.txt)|*.txt" keeps its description as
        // it is.
        filters << (description.contains(pattern) ? description
                                                  : description + QStringLiteral(" (") + pattern + QLatin1Char(')'));
    }
    return filters;
}

FileDialogResult QtFileDialogs::Show(const FileDialogRequest& xRequest) {
    const FocusKeeper focus;
    QFileDialog dialog(QApplication::activeWindow(), xRequest.title);
    dialog.setAcceptMode(xRequest.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(xRequest.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // Every window that saves asks its own question before it replaces a file: one is enough.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    const QStringList filters = NameFiltersFrom(xRequest.filter);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        // With three filters, index 0 selects the first and 9 the last.
        const int index = qBound(1, xRequest.filterIndex, int(filters.size())) - 1;
        dialog.selectNameFilter(filters[index]);
    }
    QString ext = xRequest.defaultExt;
    // "*.txt" becomes "txt"; "*.*" becomes empty, and no suffix is set.
    ext.remove(QLatin1Char('*')).remove(QLatin1Char('.'));
    if (!ext.isEmpty())
        dialog.setDefaultSuffix(ext);
    if (!xRequest.fileName.isEmpty() && !xRequest.fileName.contains(QLatin1Char('*')))
        dialog.selectFile(xRequest.fileName);

    FileDialogResult result;
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return result;
    result.cancelled = false;
    result.fileName = dialog.selectedFiles().first();
    const int chosen = filters.indexOf(dialog.selectedNameFilter());
    // A filter not found in the list, as when none was given, is reported as 1.
    result.filterIndex = chosen < 0 ? 1 : chosen + 1;
    return result;
}

} // namespace platform
