// While a menu, popup or drop-down list is open, its keys are its own: no window shortcut runs.
#pragma once

namespace platform {

// Installs the guard on the application once; later calls do nothing.
void KeepShortcutsFromPopups();

} // namespace platform
