// File dialogs of the common dialog control, through the application's file-dialog seam.
#include "platform/CommonDialog.h"

#include "platform/AppContext.h"
#include "platform/FileDialogs.h"
#include "platform/PrintDialogs.h"
#include "platform/RuntimeError.h"

namespace platform {

void CommonDialog::ShowOpen() {
    Show(false);
}
void CommonDialog::ShowSave() {
    Show(true);
}

void CommonDialog::ShowPrinter() {
    PrintDialogRequest request;
    request.flags = Flags;
    request.orientation = Orientation;
    // With no dialog installed there is nobody to choose: that is a cancel.
    const PrintDialogResult result =
        App().printDialogs ? App().printDialogs->ShowPrinter(request) : PrintDialogResult{};
    switch (result.outcome) {
    case PrintDialogResult::Printed:
        Orientation = result.orientation;
        FromPage = result.fromPage;
        ToPage = result.toPage;
        return;
    case PrintDialogResult::Failed:
        throw RuntimeError(result.errorNumber, QStringLiteral("CommonDialog"), result.description);
    case PrintDialogResult::Cancelled:
        if (CancelError)
            throw RuntimeError(errCancel, QStringLiteral("CommonDialog"), QStringLiteral("Cancel was selected."));
        return;
    }
}

void CommonDialog::Show(bool xSave) {
    FileDialogRequest request;
    request.save = xSave;
    request.title = DialogTitle;
    request.fileName = FileName;
    request.defaultExt = DefaultExt;
    request.filter = Filter;
    request.filterIndex = FilterIndex;
    // With no dialog installed there is nobody to choose: that is a cancel.
    const FileDialogResult result = App().fileDialogs ? App().fileDialogs->Show(request) : FileDialogResult{};
    if (result.cancelled) {
        if (CancelError)
            throw RuntimeError(errCancel, QStringLiteral("CommonDialog"), QStringLiteral("Cancel was selected."));
        return;
    }
    FileName = result.fileName;
    FilterIndex = result.filterIndex;
}

} // namespace platform
