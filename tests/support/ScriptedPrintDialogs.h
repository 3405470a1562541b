// Test double of the print dialog: records every request and answers from a queue.
#pragma once

#include "platform/PrintDialogs.h"

#include <QList>

#include <functional>

namespace platform {

// Test double: records every request and answers from a queue (cancel when empty); onShow,
// when set, runs while the dialog would be up.
class ScriptedPrintDialogs : public IPrintDialogs {
public:
    PrintDialogResult ShowPrinter(const PrintDialogRequest& xRequest) override {
        requests.append(xRequest);
        if (onShow)
            onShow();
        return answers.isEmpty() ? PrintDialogResult{} : answers.takeFirst();
    }
    static PrintDialogResult Confirmed(int xOrientation = 1) {
        return {PrintDialogResult::Printed, xOrientation, 0, {}};
    }
    static PrintDialogResult Failure(int xNumber, const QString& xDescription) {
        return {PrintDialogResult::Failed, 1, xNumber, xDescription};
    }
    QList<PrintDialogRequest> requests;
    QList<PrintDialogResult> answers;
    std::function<void()> onShow;
};

} // namespace platform
