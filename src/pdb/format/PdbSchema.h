// A table's schema: its fields in order, and the rules a field list must keep (names not
// empty, no control character, no comma, at most 255 bytes, no two alike; at most 255 fields).
#pragma once

#include "pdb/format/PdbFormat.h"

#include <QString>
#include <QtGlobal>

#include <vector>

namespace pdb {

struct PdbField {
    QString name;
    quint8 type = ftString;
};

using PdbFields = std::vector<PdbField>;

// Validates one field name; on failure xReason says why.
bool IsValidFieldName(const QString& xName, QString& xReason);
// Validates a whole field list (count, each name and type, no two names alike); xReason names the field.
bool IsValidSchema(const PdbFields& xFields, QString& xReason);

} // namespace pdb
