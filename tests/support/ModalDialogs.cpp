// The modal-dialog driver: a zero-delay timer watching QApplication::activeModalWidget().
#include "support/ModalDialogs.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>

namespace support {

int RunWithDialogs(const std::function<void()>& xCommand, QList<DialogAction> xOnModal) {
    int opened = 0;
    bool acting = false; // an action that spins the event loop must not see its dialog rejected
    QTimer timer;
    timer.setInterval(0);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || acting)
            return;
        ++opened;
        acting = true;
        if (!xOnModal.isEmpty())
            xOnModal.takeFirst()(dialog);
        acting = false;
        if (dialog->isVisible())
            dialog->reject();
    });
    timer.start();
    xCommand();
    timer.stop();
    return opened;
}

bool ExecWith(QDialog& xDialog, const DialogAction& xAct) {
    bool stillOpen = false;
    RunWithDialogs([&] { xDialog.exec(); }, {[&](QDialog* xShown) {
                       xAct(xShown);
                       stillOpen = xDialog.isVisible();
                   }});
    return stillOpen;
}

} // namespace support
