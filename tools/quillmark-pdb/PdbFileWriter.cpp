// Lays out a new table database file in memory, big-endian throughout.
#include "PdbFileWriter.h"

#include <QFileInfo>
#include <QtEndian>

#include <cstring>

namespace pdbtool {

namespace {

// Collects record data in one growing buffer and assembles the file around it at the end. Between
// BeginRecord and EndRecord the Append methods add big-endian values to data_, and EndRecord
// either keeps the record by noting its start in starts_ or cuts it off again. Build leaves this
// state alone: it lays out header, record list and schema block, turns the noted starts into file
// offsets and appends data_.
constexpr int kHeaderSize = 78;
constexpr int kEntrySize = 8;
constexpr quint16 kAttrBackup = 0x0008;
constexpr quint8 kRecordDirty = 0x40;
constexpr qint64 kPalmToUnix = 2082844800; // seconds from 1904-01-01 to 1970-01-01

void Put16(char* xAt, quint16 xValue) { qToBigEndian(xValue, xAt); }
void Put32(char* xAt, quint32 xValue) { qToBigEndian(xValue, xAt); }

} // namespace

PdbFileWriter::PdbFileWriter(QList<FieldDef> xFields) : fields_(std::move(xFields)) {}

// Each record begun must be closed with EndRecord or DropRecord before the next. The file stores
// only starts, so stray bytes would become the tail of the record before them.
void PdbFileWriter::BeginRecord() { recordStart_ = data_.size(); }

void PdbFileWriter::PutU16(quint16 xValue) {
    char b[2];
    Put16(b, xValue);
    data_.append(b, 2);
}

void PdbFileWriter::PutU32(quint32 xValue) {
    char b[4];
    Put32(b, xValue);
    data_.append(b, 4);
}

void PdbFileWriter::AppendString(const QByteArray& xUtf8) {
    // The length is stored in 16 bits, hence the caller's limit. The 2 bytes count towards the
    // record, so a text of 65,535 bytes already makes it too long for EndRecord.
    PutU16(quint16(xUtf8.size()));
    data_.append(xUtf8);
}

void PdbFileWriter::AppendDate(double xValue) { AppendDouble(xValue); }
void PdbFileWriter::AppendByte(quint8 xValue) { data_.append(char(xValue)); }
void PdbFileWriter::AppendBoolean(bool xValue) { data_.append(char(xValue ? 1 : 0)); }
void PdbFileWriter::AppendInt(qint16 xValue) { PutU16(quint16(xValue)); }
void PdbFileWriter::AppendLong(qint32 xValue) { PutU32(quint32(xValue)); }

void PdbFileWriter::AppendSingle(float xValue) {
    quint32 bits;
    std::memcpy(&bits, &xValue, 4);
    PutU32(bits);
}

void PdbFileWriter::AppendDouble(double xValue) {
    quint64 bits;
    std::memcpy(&bits, &xValue, 8);
    char b[8];
    qToBigEndian(bits, b);
    data_.append(b, 8);
}

bool PdbFileWriter::EndRecord() {
    // Tested before the start is noted, so a refused record leaves no trace and the next one
    // begins at the same place.
    if (CurrentRecordSize() > kMaxRecordBytes || starts_.size() >= kMaxRecords) {
        DropRecord();
        return false;
    }
    starts_.append(quint32(recordStart_));
    return true;
}

// Only for a record not yet kept: after a successful EndRecord its entry in starts_ would remain
// while its data was gone.
void PdbFileWriter::DropRecord() { data_.truncate(recordStart_); }

QByteArray PdbFileWriter::DatabaseName(const QString& xFileName) {
    QByteArray name = QFileInfo(xFileName).completeBaseName().toUtf8();
    // Replaces byte by byte, so "é" becomes two underscores. Doing this before the cut means no
    // multi-byte character can be split at 31 bytes.
    for (char& c : name) {
        if (static_cast<unsigned char>(c) >= 0x80)
            c = '_';
    }
    name.truncate(31);
    name.append(32 - name.size(), '\0');
    return name;
}

quint32 PdbFileWriter::PalmSeconds(const QDateTime& xTime) {
    // The start of 1970 gives 2082844800. The 32-bit result covers 1904 to early 2040.
    return quint32(xTime.toSecsSinceEpoch() + kPalmToUnix);
}

QDateTime PdbFileWriter::FromPalmSeconds(quint32 xSeconds) {
    return QDateTime::fromSecsSinceEpoch(qint64(xSeconds) - kPalmToUnix, Qt::UTC);
}

QByteArray PdbFileWriter::Build(const QString& xFileName, const QDateTime& xNow) const {
    QByteArray schema("QMTB", 4);
    {
        char b[2];
        Put16(b, 1);
        schema.append(b, 2);
        Put16(b, quint16(fields_.size()));
        schema.append(b, 2);
    }
    for (const FieldDef& field : fields_) {
        const QByteArray name = field.name.toUtf8();
        schema.append(char(field.type));
        // The length has one byte, so a name must already be 1 to 255 bytes long in UTF-8.
        schema.append(char(quint8(name.size())));
        schema.append(name);
    }

    const qsizetype count = starts_.size();
    // With 2 records and one field "Id", the list ends at 78 + 16 = 94, the schema block starts at
    // 96, takes 8 + 2 + 2 = 12 bytes, and the data starts at 108.
    const qsizetype listEnd = kHeaderSize + kEntrySize * count;
    const quint32 appInfo = quint32(listEnd + 2); // two zero bytes of gap after the list
    const quint32 dataStart = appInfo + quint32(schema.size());

    // Zero-filled, which also supplies the two gap bytes.
    QByteArray file(dataStart, '\0');
    char* h = file.data();
    std::memcpy(h, DatabaseName(xFileName).constData(), 32);
    const quint32 now = PalmSeconds(xNow);
    Put16(h + 32, kAttrBackup);
    Put16(h + 34, 1);              // version
    Put32(h + 36, now);            // creationDate
    Put32(h + 40, now);            // modificationDate
    Put32(h + 44, 0);              // lastBackupDate
    Put32(h + 48, 0);              // modificationNumber
    Put32(h + 52, appInfo);
    Put32(h + 56, 0);              // sortInfoID
    std::memcpy(h + 60, "Tabl", 4);
    std::memcpy(h + 64, "Qlmk", 4);
    Put32(h + 68, quint32(count + 1)); // uniqueIDSeed: above the IDs 1..count
    Put32(h + 72, 0);              // nextRecordListID
    Put16(h + 76, quint16(count));
    for (qsizetype i = 0; i < count; ++i) {
        char* e = h + kHeaderSize + kEntrySize * i;
        Put32(e, dataStart + starts_[i]);
        // Added records carry the dirty bit; the unique ID (u24) follows the attribute byte.
        Put32(e + 4, (quint32(kRecordDirty) << 24) | quint32(i + 1));
    }
    std::memcpy(h + appInfo, schema.constData(), size_t(schema.size()));
    // Comes last because appending may move the buffer and leave h dangling. The file is exactly
    // dataStart bytes long here, so the offsets in the list hold.
    file.append(data_);
    return file;
}

} // namespace pdbtool
