// Writing the file of a new table.
#include "import/NewDatabase.h"

#include "import/NewFileSaver.h"

#include <QDateTime>

namespace textimport {

bool NewDatabase::Write(const pdb::PdbTable& xTable, const QString& xPath, bool xReplace, QString& xError,
                        const QStringList& xProtect) {
    pdb::PdbHeader header = xTable.header;
    header.NameAndDate(xPath, QDateTime::currentDateTimeUtc());
    // Written as it is laid out, so the table is never held twice.
    return NewFileSaver::SaveWith(
        xPath, xReplace,
        [&](QFile& xFile, QString& xWhy) {
            return xTable.EncodeTo(
                header, [&](QByteArrayView xPiece) { return NewFileSaver::WriteBytes(xFile, xPiece, xPath, xWhy); });
        },
        xError, xProtect);
}

} // namespace textimport
