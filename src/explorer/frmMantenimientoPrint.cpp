// The explorer's print command.
//
// NOT YET BUILT: the print command does nothing until the grid report printer exists; its
// body is filled in then.
#include "explorer/frmMantenimiento.h"

void frmMantenimiento::PrintTable() {} // placeholder: filled in with the print command
