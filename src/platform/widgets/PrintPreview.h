// The print preview window (Qt's, with paging, zoom, page setup and printing), drawn by the same
// report code that prints: the report runs on a canvas bound to the preview's printer, with a
// print dialog that confirms at once, since the preview window has its own.
#pragma once

#include <functional>

class QWidget;

namespace platform {

// Shows the preview modal; xReport runs whenever the pages are needed (at first, after a change
// of page setup, and to print from the preview). It returns once the window is closed.
void ShowPrintPreview(QWidget* xParent, const std::function<void()>& xReport);

} // namespace platform
