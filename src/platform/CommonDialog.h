// The common dialog control of a window: file open and save through the file-dialog seam, the
// print dialog through the print-dialog seam, with the control's properties and its cancel error.
#pragma once

#include <QString>

namespace platform {

class CommonDialog {
public:
    // Show a file-open or file-save dialog through platform::App().fileDialogs. On success
    // FileName and FilterIndex hold the choice. A cancel raises RuntimeError errCancel when
    // CancelError is set, else leaves everything as it was.
    void ShowOpen();
    void ShowSave();
    // Show the print dialog through platform::App().printDialogs with Flags and Orientation.
    // Confirmed, Orientation holds the choice; a cancel raises errCancel (when CancelError is
    // set) and a failure of the dialog raises its own error.
    void ShowPrinter();

    QString DialogTitle;
    QString FileName;
    QString DefaultExt;
    QString Filter;      // "Description|pattern|..." pairs, or a bare pattern
    int FilterIndex = 1; // 1-based
    bool CancelError = true;
    int Flags = 0;       // print dialog options (cdlPD... in platform/PrintDialogs.h)
    int Orientation = 1; // 1 portrait, 2 landscape
    int FromPage = 0;    // the print dialog's page range, 0 and 0 for every page
    int ToPage = 0;

private:
    void Show(bool xSave);
};

} // namespace platform
