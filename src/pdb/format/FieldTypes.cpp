// Type codes and their names.
#include "pdb/format/FieldTypes.h"

#include <QStringList>

namespace pdb {

bool TypeFromName(QStringView xName, quint8& xType) {
    // Relies on the type codes being contiguous. xType is left alone when no name matches.
    for (quint8 type = ftString; type <= ftDouble; ++type) {
        if (xName == TypeName(type)) {
            xType = type;
            return true;
        }
    }
    return false;
}

QString TypeNameList() {
    QStringList names;
    // Names appear in code order.
    for (quint8 type = ftString; type <= ftDouble; ++type)
        names << TypeName(type);
    return names.join(QStringLiteral(", "));
}

} // namespace pdb
