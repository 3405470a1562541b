// Puts the file of a new table in place; used by the tool's create and import and by the window's new-database and
// import windows.
#pragma once

#include "pdb/format/PdbTable.h"

#include <QString>
#include <QStringList>

namespace textimport {

class NewDatabase {
public:
    // Encodes the table as a new file for xPath (named after it and dated now) and gives it the
    // target's name. Refuses an existing target unless xReplace, and one that is any of
    // xProtect. On failure nothing is left behind.
    static bool Write(const pdb::PdbTable& xTable, const QString& xPath, bool xReplace, QString& xError,
                      const QStringList& xProtect = {});
};

} // namespace textimport
