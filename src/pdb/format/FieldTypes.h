// The field types of the format: each code's name as the PDB library reports it, and back.
#pragma once

#include "pdb/format/PdbFormat.h"

#include <QString>
#include <QStringView>
#include <QtGlobal>

namespace pdb {

inline bool IsKnownType(quint8 xType) {
    return xType >= ftString && xType <= ftDouble;
}
// "String", "Date", ... "Double"; empty for an unknown code. Inline: the library reports a
// field's type name for every value read.
inline const QString& TypeName(quint8 xType) {
    static const QString names[] = {QString(),
                                    QStringLiteral("String"),
                                    QStringLiteral("Date"),
                                    QStringLiteral("Byte"),
                                    QStringLiteral("Boolean"),
                                    QStringLiteral("Int"),
                                    QStringLiteral("Long"),
                                    QStringLiteral("Single"),
                                    QStringLiteral("Double")};
    return names[IsKnownType(xType) ? xType : 0];
}
// Exact, case-sensitive match of a type name.
bool TypeFromName(QStringView xName, quint8& xType);
// "String, Date, Byte, Boolean, Int, Long, Single, Double", for messages.
QString TypeNameList();

} // namespace pdb
