// Constants of the table database file format: field type codes, sizes, header values, limits
// and the date range. Every reader and writer of a .pdb takes them from here.
#pragma once

#include <QtGlobal>

namespace pdb {

enum FieldType : quint8 {
    ftString = 1,
    ftDate = 2,
    ftByte = 3,
    ftBoolean = 4,
    ftInt = 5,
    ftLong = 6,
    ftSingle = 7,
    ftDouble = 8,
};

constexpr quint32 kHeaderSize = 78;
constexpr quint32 kEntrySize = 8;
constexpr quint32 kNameSize = 32;      // the header's database name, NUL-padded
constexpr quint32 kSchemaHeadSize = 8; // magic, version, field count
constexpr quint32 kMaxFields = 255;
constexpr quint32 kMaxNameBytes = 255;
constexpr quint32 kMaxRecords = 65535;
constexpr quint32 kMaxRecordSize = 65535;
constexpr quint32 kMaxUniqueId = 0xFFFFFF;
// The largest file this library reads: offsets and sizes are kept in 32 bits, signed.
constexpr qint64 kMaxFileSize = 0x7FFFFFFF;

// Header attributes: the resource bit marks another kind of Palm database; a new file is
// marked for backup.
constexpr quint16 kAttrResource = 0x0001;
constexpr quint16 kAttrBackup = 0x0008;
// Record attributes.
constexpr quint8 kAttrDelete = 0x80;
constexpr quint8 kAttrDirty = 0x40;

constexpr quint16 kFileVersion = 1;
constexpr quint16 kSchemaVersion = 1;

// Seconds from 1904-01-01 to 1970-01-01, both UTC: the header's dates count from 1904.
constexpr qint64 kEpoch1904 = 2082844800;

// OLE Automation dates the format accepts: 0100-01-01 to 9999-12-31 23:59:59.
constexpr double kMinDate = -657434.0;
constexpr double kMaxDate = 2958465.99999;

} // namespace pdb
