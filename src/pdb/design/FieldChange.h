// One change to a table's design: a field added, renamed, dropped, moved or given another type.
#pragma once

#include "pdb/format/PdbFormat.h"

#include <QString>
#include <QtGlobal>

namespace design {

struct FieldChange {
    enum class Kind { Add, Rename, Drop, Move, Retype };

    Kind kind = Kind::Add;
    QString field;               // the field changed; for Add, the new field's name
    QString newName;             // Rename: the name it takes
    quint8 type = pdb::ftString; // Add, Retype: the field's type
    qint32 position = -1;        // Add: the index it takes (-1: after the last); Move: the index it takes
    bool defaultOnError = false; // Retype: a value that does not convert takes the type's default

    static FieldChange Add(const QString& xName, quint8 xType, qint32 xPosition = -1) {
        return {Kind::Add, xName, QString(), xType, xPosition, false};
    }
    static FieldChange Rename(const QString& xName, const QString& xNewName) {
        return {Kind::Rename, xName, xNewName, pdb::ftString, -1, false};
    }
    static FieldChange Drop(const QString& xName) { return {Kind::Drop, xName, QString(), pdb::ftString, -1, false}; }
    static FieldChange Move(const QString& xName, qint32 xPosition) {
        return {Kind::Move, xName, QString(), pdb::ftString, xPosition, false};
    }
    static FieldChange Retype(const QString& xName, quint8 xType, bool xDefaultOnError = false) {
        return {Kind::Retype, xName, QString(), xType, -1, xDefaultOnError};
    }
};

} // namespace design
