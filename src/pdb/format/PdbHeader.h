// The kept values of a file's 78-byte header (those a write computes afresh, such as the
// schema's offset and the record count, are not kept), with the values of a new file.
#pragma once

#include "pdb/format/PdbFormat.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QtGlobal>

namespace pdb {

struct PdbHeader {
    QByteArray name = QByteArray(kNameSize, '\0'); // 32 bytes, NUL-padded
    quint16 attributes = kAttrBackup;
    quint16 version = kFileVersion;
    quint32 creationDate = 0;
    quint32 modificationDate = 0;
    quint32 lastBackupDate = 0;
    quint32 modificationNumber = 0;
    QByteArray type = QByteArrayLiteral("Tabl");
    QByteArray creator = QByteArrayLiteral("Qlmk");
    quint32 uniqueIdSeed = 1;

    // Names the database after the file it is stored in and dates its creation xNow.
    void NameAndDate(const QString& xFileName, const QDateTime& xNow);
    // The name field of a new file: the file's base name without extension, non-ASCII bytes
    // as "_", cut to 31 bytes, NUL-padded to 32.
    static QByteArray DatabaseName(const QString& xFileName);
    // The database name up to its first NUL.
    QByteArray NameText() const;

    // Seconds since 1904-01-01 00:00:00 UTC, the unit of the header's dates.
    static quint32 PalmSeconds(const QDateTime& xTime);
    static QDateTime FromPalmSeconds(quint32 xSeconds);
};

} // namespace pdb
