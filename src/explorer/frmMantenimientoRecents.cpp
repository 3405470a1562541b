// The explorer's recent-files list.
//
// NOT YET BUILT: both routines are empty placeholders, filled in when the recent-files list
// is built. Until then the File menu shows its designed "&Recent Files" item and no entries.
#include "explorer/frmMantenimiento.h"

void frmMantenimiento::LoadRecentsMenu() {} // placeholder: filled in when the recent-files list is built
void frmMantenimiento::AddToRecents() {}    // placeholder: filled in when the recent-files list is built
