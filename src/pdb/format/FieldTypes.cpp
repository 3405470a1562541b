// Type codes and their names.
#include "pdb/format/FieldTypes.h"

#include <QStringList>

namespace pdb {

namespace {

const QString& Name(quint8 xType) {
    static const QString names[] = {QString(),
                                    QStringLiteral("String"),
                                    QStringLiteral("Date"),
                                    QStringLiteral("Byte"),
                                    QStringLiteral("Boolean"),
                                    QStringLiteral("Int"),
                                    QStringLiteral("Long"),
                                    QStringLiteral("Single"),
                                    QStringLiteral("Double")};
    return names[xType];
}

} // namespace

bool IsKnownType(quint8 xType) {
    return xType >= ftString && xType <= ftDouble;
}

const QString& TypeName(quint8 xType) {
    return Name(IsKnownType(xType) ? xType : 0);
}

bool TypeFromName(QStringView xName, quint8& xType) {
    for (quint8 type = ftString; type <= ftDouble; ++type) {
        if (xName == Name(type)) {
            xType = type;
            return true;
        }
    }
    return false;
}

QString TypeNameList() {
    QStringList names;
    for (quint8 type = ftString; type <= ftDouble; ++type)
        names << Name(type);
    return names.join(QStringLiteral(", "));
}

} // namespace pdb
