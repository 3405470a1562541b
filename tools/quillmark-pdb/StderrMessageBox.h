// The message box of the command-line tool: a box that the access layer or the export
// shows becomes a line on standard error; a question is answered No, so nothing is replaced
// or created without the user's word.
#pragma once

#include "platform/MessageBox.h"

namespace pdbtool {

class StderrMessageBox : public platform::IMessageBox {
public:
    int Show(const QString& xText, const QString& xTitle, int xButtons, int xIcon) override;
};

} // namespace pdbtool
