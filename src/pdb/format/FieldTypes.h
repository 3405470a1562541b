// The field types of the format: each code's name as the PDB library reports it, and back.
#pragma once

#include "pdb/format/PdbFormat.h"

#include <QString>
#include <QStringView>
#include <QtGlobal>

namespace pdb {

bool IsKnownType(quint8 xType);
// "String", "Date", ... "Double"; empty for an unknown code.
const QString& TypeName(quint8 xType);
// Exact, case-sensitive match of a type name.
bool TypeFromName(QStringView xName, quint8& xType);
// "String, Date, Byte, Boolean, Int, Long, Single, Double", for messages.
QString TypeNameList();

} // namespace pdb
