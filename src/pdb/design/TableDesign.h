// Changes to a table's design: a table and a list of field changes give the new table, or the
// reasons it cannot be made. Records keep their unique IDs, attributes and order; those marked
// deleted are kept as they are.
#pragma once

#include "pdb/design/FieldChange.h"
#include "pdb/format/PdbTable.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <memory>
#include <vector>

namespace design {

// What a change of type did to the values of one field.
struct RetypeOutcome {
    struct Failure {
        qint64 record = 0; // 1-based position in the table
        quint32 id = 0;    // unique ID
        QString value;     // the value's text
    };
    QString field; // the field's name when it was retyped
    quint8 from = 0;
    quint8 to = 0;
    bool defaulted = false;        // failures took the type's default
    qint64 failed = 0;             // values that did not convert
    std::vector<Failure> failures; // the first of them, up to kShownFailures
};

struct DesignResult {
    std::unique_ptr<pdb::PdbTable> table; // the new table; null when the changes cannot be made
    QStringList reasons;                  // why not, each naming what is at fault
    std::vector<RetypeOutcome> retypes;   // one for each change of type, in order
};

class TableDesign {
public:
    static constexpr qsizetype kShownFailures = 10;

    // Applies the changes in order to the table's fields and lays every record of the table out
    // afresh: values kept, moved or converted through their text (the update value dialog's
    // rules, in the current locale), new fields holding their type's default (the type they
    // have after the last change: a field the list adds has no values to convert). Names must keep
    // the format's rules, the table at most 255 fields, each record at most 65,535 bytes.
    static DesignResult Apply(const pdb::PdbTable& xTable, const std::vector<FieldChange>& xChanges);

    // "add Name:Long at 3" and the like, for messages.
    static QString Describe(const FieldChange& xChange);
};

} // namespace design
