// The message box seam on Qt's QMessageBox.
#pragma once

#include "platform/MessageBox.h"

namespace platform {

class QtMessageBox : public IMessageBox {
public:
    int Show(const QString& xText, const QString& xTitle, int xButtons, int xIcon) override;
};

} // namespace platform
