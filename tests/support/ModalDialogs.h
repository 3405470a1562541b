// The one driver of modal dialogs in tests: a zero-delay timer that acts on the dialog that is
// up, so a test runs what opens it as the user would and never hangs on one left open.
#pragma once

#include <QList>

#include <functional>

class QDialog;

namespace support {

using DialogAction = std::function<void(QDialog*)>;

// Runs xCommand; each modal dialog that opens meanwhile gets the next action of xOnModal, in
// turn. Returns how many opened; one still open after its action is rejected.
int RunWithDialogs(const std::function<void()>& xCommand, QList<DialogAction> xOnModal = {});

// Shows xDialog modal and runs xAct on it. True when the dialog was still open after xAct (it
// is then rejected).
bool ExecWith(QDialog& xDialog, const DialogAction& xAct);

} // namespace support
