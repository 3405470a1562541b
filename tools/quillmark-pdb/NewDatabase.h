// Puts a new database file in place and proves it opens through the access layer before
// calling it done; used by create and import.
#pragma once

#include "PdbFileWriter.h"

#include <QString>

namespace pdbtool {

class NewDatabase {
public:
    // Builds the file for xPath from the writer, writes it beside the target, checks that the
    // engine opens it with the expected fields and records, and gives it the target's name.
    // Refuses an existing target unless xReplace. On failure nothing is left behind.
    static bool Write(const PdbFileWriter& xWriter, const QString& xPath, bool xReplace, QString& xError);
};

} // namespace pdbtool
