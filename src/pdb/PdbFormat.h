// Constants of the table database file format: field type codes, sizes and limits. Shared by
// the engine, the text forms and the command-line tool's own reader and writer.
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
constexpr quint32 kMaxFields = 255;
constexpr quint32 kMaxNameBytes = 255;
constexpr quint32 kMaxRecords = 65535;
constexpr quint32 kMaxRecordSize = 65535;
constexpr quint32 kMaxUniqueId = 0xFFFFFF;
constexpr quint8 kAttrDelete = 0x80;
constexpr quint8 kAttrDirty = 0x40;

// OLE Automation dates the format accepts: 0100-01-01 to 9999-12-31 23:59:59.
constexpr double kMinDate = -657434.0;
constexpr double kMaxDate = 2958465.99999;

} // namespace pdb
