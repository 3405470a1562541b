// The rules on field lists, with the reason a list breaks them.
#include "pdb/format/PdbSchema.h"

#include "pdb/format/FieldTypes.h"
#include "pdb/format/TextRules.h"

#include <QSet>

namespace pdb {

bool IsValidFieldName(const QString& xName, QString& xReason) {
    if (xName.isEmpty()) {
        xReason = QStringLiteral("a field name is empty");
        return false;
    }
    if (HasControlCharacter(xName)) {
        xReason = QStringLiteral("the field name \"%1\" holds a control character").arg(Excerpt(xName));
        return false;
    }
    if (xName.contains(QLatin1Char(','))) {
        xReason = QStringLiteral("the field name \"%1\" holds a comma").arg(Excerpt(xName));
        return false;
    }
    if (xName.toUtf8().size() > qsizetype(kMaxNameBytes)) {
        xReason =
            QStringLiteral("the field name \"%1...\" is longer than %2 bytes").arg(xName.left(20)).arg(kMaxNameBytes);
        return false;
    }
    return true;
}

bool IsValidSchema(const PdbFields& xFields, QString& xReason) {
    if (xFields.size() > kMaxFields) {
        xReason = QStringLiteral("%1 fields, more than the %2 a table can hold").arg(xFields.size()).arg(kMaxFields);
        return false;
    }
    QSet<QString> seen;
    for (const PdbField& field : xFields) {
        if (!IsValidFieldName(field.name, xReason))
            return false;
        if (!IsKnownType(field.type)) {
            xReason = QStringLiteral("the field \"%1\" has no valid type").arg(Excerpt(field.name));
            return false;
        }
        if (seen.contains(field.name)) {
            xReason = QStringLiteral("two fields are named \"%1\"").arg(Excerpt(field.name));
            return false;
        }
        seen.insert(field.name);
    }
    return true;
}

} // namespace pdb
