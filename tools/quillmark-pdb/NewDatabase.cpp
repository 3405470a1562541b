// Writing the file of a new table.
#include "NewDatabase.h"

#include "NewFileSaver.h"

#include <QDateTime>

namespace pdbtool {

bool NewDatabase::Write(const pdb::PdbTable& xTable, const QString& xPath, bool xReplace, QString& xError) {
    pdb::PdbHeader header = xTable.header;
    header.NameAndDate(xPath, QDateTime::currentDateTimeUtc());
    return NewFileSaver::Save(xPath, xTable.Encode(header), xReplace, xError);
}

} // namespace pdbtool
