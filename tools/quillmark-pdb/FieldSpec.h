// A field given on the command line as NAME:TYPE.
#pragma once

#include "pdb/format/PdbSchema.h"

#include <QString>

namespace pdbtool {

// Parses "NAME:TYPE" (split at the last colon); xReason on failure. Only the form and the type
// are checked here: IsValidSchema checks the names, wherever they come from.
bool ParseFieldSpec(const QString& xSpec, pdb::PdbField& xField, QString& xReason);

} // namespace pdbtool
