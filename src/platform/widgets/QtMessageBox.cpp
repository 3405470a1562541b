// The message box seam on Qt's QMessageBox.
#include "platform/widgets/QtMessageBox.h"

#include "platform/widgets/FocusKeeper.h"

#include <QApplication>
#include <QMessageBox>

namespace platform {

// Shows a modal message box, turning the vb icon and button codes into Qt's and the button pressed
// back into a vb answer. An unlisted icon code shows no icon, and button codes other than vbYesNo
// and vbOKCancel give a lone OK button.
int QtMessageBox::Show(const QString& xText, const QString& xTitle, int xButtons, int xIcon) {
    const FocusKeeper focus; // declared first: it gives the focus back once the box is gone
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(xTitle);
    box.setText(xText);
    switch (xIcon) {
    case vbCritical:
        box.setIcon(QMessageBox::Critical);
        break;
    case vbQuestion:
        box.setIcon(QMessageBox::Question);
        break;
    case vbExclamation:
        box.setIcon(QMessageBox::Warning);
        break;
    case vbInformation:
        box.setIcon(QMessageBox::Information);
        break;
    default:
        box.setIcon(QMessageBox::NoIcon);
        break;
    }
    if (xButtons == vbYesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        // Enter answers Yes unless the user moves to the other button.
        box.setDefaultButton(QMessageBox::Yes);
    } else if (xButtons == vbOKCancel) {
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
    }
    switch (box.exec()) {
    case QMessageBox::Yes:
        return vbYes;
    case QMessageBox::No:
        return vbNo;
    case QMessageBox::Cancel:
        return vbCancel;
    default:
        // OK arrives here too. For a Yes/No question an outcome not listed above counts as No, so
        // it is not taken as consent.
        return xButtons == vbYesNo ? vbNo : vbOK;
    }
}

} // namespace platform
