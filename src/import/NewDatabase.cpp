// Writing the file of a new table.
#include "import/NewDatabase.h"

#include "import/NewFileSaver.h"

#include <QDateTime>

namespace textimport {

bool NewDatabase::Write(const pdb::PdbTable& xTable, const QString& xPath, bool xReplace, QString& xError,
                        const QStringList& xProtect) {
    pdb::PdbHeader header = xTable.header;
    header.NameAndDate(xPath, QDateTime::currentDateTimeUtc());
    return NewFileSaver::Save(xPath, xTable.Encode(header), xReplace, xError, xProtect);
}

} // namespace textimport
