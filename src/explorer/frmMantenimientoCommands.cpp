// The explorer's record commands: add, modify, delete, delete all, find and sort.
//
// TO BE WRITTEN with the record commands: each body below is an empty placeholder, replaced
// by the record commands' own code. The dispatcher (frmMantenimientoDispatch.cpp) already
// applies the toolbar guard and turns a runtime error into a warning box.
#include "explorer/frmMantenimiento.h"

void frmMantenimiento::AddRecord() {}     // placeholder: filled in with the record commands
void frmMantenimiento::ModifyRecord() {}  // placeholder: filled in with the record commands
void frmMantenimiento::DeleteCurrent() {} // placeholder: filled in with the record commands
void frmMantenimiento::DeleteAll() {}     // placeholder: filled in with the record commands
void frmMantenimiento::SearchRecords() {} // placeholder: filled in with the record commands
void frmMantenimiento::SortRecords() {}   // placeholder: filled in with the record commands
