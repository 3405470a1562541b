// The drop-down that chooses a field's type in the windows that make a database.
#pragma once

#include <QtGlobal>

class QComboBox;

namespace importui {

// A new drop-down listing the seven types a new table's field can have (their names, each
// with its type code as data), String chosen.
QComboBox* NewFieldTypeChoice();

} // namespace importui
