// Field types of a table database file (code and name) and the rules on names and
// texts that the file format sets; shared by the writer, the reader and the commands.
#pragma once

#include "pdb/PdbFormat.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>
#include <QtGlobal>

namespace pdbtool {

using pdb::FieldType;
using pdb::ftBoolean;
using pdb::ftByte;
using pdb::ftDate;
using pdb::ftDouble;
using pdb::ftInt;
using pdb::ftLong;
using pdb::ftSingle;
using pdb::ftString;

// Limits of the format, as the tool's signed counts use them.
constexpr int kMaxFields = int(pdb::kMaxFields);
constexpr int kMaxRecords = int(pdb::kMaxRecords);
constexpr int kMaxRecordBytes = int(pdb::kMaxRecordSize);
constexpr int kMaxNameBytes = int(pdb::kMaxNameBytes);

struct FieldDef {
    QString name;
    quint8 type = ftString;
};

bool IsFieldType(quint8 xCode);
// The name the engine reports ("String", "Date", ...); empty for an unknown code.
QString TypeName(quint8 xCode);
// Exact, case-sensitive match of an engine type name.
bool TypeFromName(QStringView xName, quint8& xCode);
// "String, Date, Byte, Boolean, Int, Long, Single, Double", for messages.
QString TypeNameList();

// True when the text holds a control character (U+0000 to U+001F, U+007F).
bool HasControlCharacter(QStringView xText);
// Validates one field name; on failure xReason says why.
bool IsValidFieldName(const QString& xName, QString& xReason);
// Validates a whole schema (count, each name, no two alike); xReason names the field.
bool IsValidSchema(const QList<FieldDef>& xFields, QString& xReason);

// Parses "NAME:TYPE" (split at the last colon); xReason on failure. Only the form and the type
// are checked here: IsValidSchema checks the names, wherever they come from.
bool ParseFieldSpec(const QString& xSpec, FieldDef& xField, QString& xReason);

// Length of the valid UTF-8 prefix of the bytes (== size when all of it is valid).
qsizetype ValidUtf8Prefix(const char* xData, qsizetype xSize);

} // namespace pdbtool
