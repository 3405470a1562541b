// Header values of a new file, the database name and the header's date unit.
#include "pdb/format/PdbHeader.h"

#include <QFileInfo>

namespace pdb {

void PdbHeader::NameAndDate(const QString& xFileName, const QDateTime& xNow) {
    name = DatabaseName(xFileName);
    creationDate = modificationDate = PalmSeconds(xNow);
}

QByteArray PdbHeader::DatabaseName(const QString& xFileName) {
    QByteArray name = QFileInfo(xFileName).completeBaseName().toUtf8();
    for (char& c : name) {
        if (static_cast<unsigned char>(c) >= 0x80)
            c = '_';
    }
    name.truncate(kNameSize - 1);
    name.append(kNameSize - name.size(), '\0');
    return name;
}

QByteArray PdbHeader::NameText() const {
    const qsizetype nul = name.indexOf('\0');
    return nul < 0 ? name : name.left(nul);
}

quint32 PdbHeader::PalmSeconds(const QDateTime& xTime) {
    return quint32(xTime.toSecsSinceEpoch() + kEpoch1904);
}

QDateTime PdbHeader::FromPalmSeconds(quint32 xSeconds) {
    return QDateTime::fromSecsSinceEpoch(qint64(xSeconds) - kEpoch1904, Qt::UTC);
}

} // namespace pdb
