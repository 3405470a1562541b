// Reading NAME:TYPE.
#include "FieldSpec.h"

#include "pdb/format/FieldTypes.h"

namespace pdbtool {

// Cuts the text at its last colon, so "a:b:Int" gives the name "a:b" and the type Int; after an
// unknown type the name is already set, so xField is complete only on true.
bool ParseFieldSpec(const QString& xSpec, pdb::PdbField& xField, QString& xReason) {
    const qsizetype colon = xSpec.lastIndexOf(QLatin1Char(':'));
    if (colon < 0) {
        xReason = QStringLiteral("\"%1\" is not NAME:TYPE").arg(xSpec);
        return false;
    }
    xField.name = xSpec.left(colon);
    const QString type = xSpec.mid(colon + 1);
    if (!pdb::TypeFromName(type, xField.type)) {
        xReason = QStringLiteral("\"%1\" is not a field type (one of %2)").arg(type, pdb::TypeNameList());
        return false;
    }
    return true;
}

} // namespace pdbtool
