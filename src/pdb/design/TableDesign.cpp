// Planning field changes on a table's fields, then laying its records out to the new fields.
#include "pdb/design/TableDesign.h"

#include "pdb/design/ValueText.h"
#include "pdb/format/FieldTypes.h"
#include "pdb/format/PdbSchema.h"
#include "pdb/format/ValueCodec.h"

#include <QLocale>

#include <algorithm>

namespace design {

namespace {

namespace codec = pdb::codec;

// One change of type a field's values go through, in the order the changes came.
struct Step {
    // Equals the previous step's target type, or the old field's type in the first step, so each
    // step can read what the one before it wrote.
    quint8 from = 0;
    quint8 to = 0;
    bool defaultOnError = false;
    size_t outcome = 0; // index in DesignResult::retypes
};

// A field of the new table: where its values come from (a field of the old table, or none
// for a new field) and the changes of type they go through.
struct Column {
    QString name;
    quint8 type = 0;
    // Index in the old table's fields; it stays the same when the column is moved or renamed, and
    // is -1 for an added field.
    qint32 source = -1;
    std::vector<Step> steps;
};

// A run of the new record's data: old values copied as they lie, defaults, or one converted value.
struct Segment {
    enum class Kind { Copy, Default, Convert } kind = Kind::Copy;
    qint32 first = 0;               // Copy: the first old field; Convert: the old field
    qint32 last = 0;                // Copy: the last old field
    quint32 bytes = 0;              // Default: how many zero bytes
    // Points into the column list given to SegmentsOf(), so that list must neither change nor go
    // away while the segments are in use.
    const Column* column = nullptr; // Convert
};

QString Quoted(const QString& xName) {
    return QLatin1Char('"') + xName + QLatin1Char('"');
}

// Names are compared exactly, case included; -1 when none matches.
qint32 IndexOf(const std::vector<Column>& xColumns, const QString& xName) {
    for (size_t i = 0; i < xColumns.size(); ++i)
        if (xColumns[i].name == xName)
            return qint32(i);
    return -1;
}

bool CheckNewName(const std::vector<Column>& xColumns, const QString& xName, QString& xReason) {
    if (!pdb::IsValidFieldName(xName, xReason))
        return false;
    if (IndexOf(xColumns, xName) >= 0) {
        xReason = QStringLiteral("a field is already named %1").arg(Quoted(xName));
        return false;
    }
    return true;
}

bool CheckType(quint8 xType, QString& xReason) {
    if (pdb::IsKnownType(xType))
        return true;
    xReason = QStringLiteral("%1 is not a field type").arg(xType);
    return false;
}

// xPosition and xLast count from 0, the message from 1: position 4 with xLast 3 gives "position 5
// is outside 1 to 4". The sum is taken in 64 bits so that the largest qint32 does not overflow.
bool CheckPosition(qint32 xPosition, qint32 xLast, QString& xReason) {
    if (xPosition >= 0 && xPosition <= xLast)
        return true;
    xReason = QStringLiteral("position %1 is outside 1 to %2").arg(qint64(xPosition) + 1).arg(xLast + 1);
    return false;
}

// Applies one change to the new fields; false with xReason when it cannot be made.
bool PlanOne(const FieldChange& xChange, std::vector<Column>& xColumns, DesignResult& xResult, QString& xReason) {
    using Kind = FieldChange::Kind;
    if (xChange.kind == Kind::Add) {
        if (!CheckNewName(xColumns, xChange.field, xReason) || !CheckType(xChange.type, xReason))
            return false;
        if (xColumns.size() >= pdb::kMaxFields) {
            xReason = QStringLiteral("the table has %1 fields, as many as a table can hold").arg(pdb::kMaxFields);
            return false;
        }
        const qint32 at = xChange.position < 0 ? qint32(xColumns.size()) : xChange.position;
        // An added field may also go after the last one, so the upper limit here is the field
        // count itself; a move stops at the count minus one.
        if (!CheckPosition(at, qint32(xColumns.size()), xReason))
            return false;
        xColumns.insert(xColumns.begin() + at, Column{xChange.field, xChange.type, -1, {}});
        return true;
    }
    const qint32 index = IndexOf(xColumns, xChange.field);
    if (index < 0) {
        xReason = QStringLiteral("there is no field %1").arg(Quoted(xChange.field));
        return false;
    }
    Column& column = xColumns[size_t(index)];
    switch (xChange.kind) {
    case Kind::Rename:
        // A rename to the name the field already has skips the check, which would otherwise find
        // the field itself and call the name taken.
        if (xChange.newName != column.name && !CheckNewName(xColumns, xChange.newName, xReason))
            return false;
        column.name = xChange.newName;
        return true;
    case Kind::Drop:
        xColumns.erase(xColumns.begin() + index);
        return true;
    case Kind::Move: {
        if (!CheckPosition(xChange.position, qint32(xColumns.size()) - 1, xReason))
            return false;
        // The column is taken out before it is put back, so the position is the index it ends up
        // with: moving B to 2 in A, B, C, D leaves A, C, D and then gives A, C, B, D. After the
        // erase the reference column no longer stands for the moved field.
        Column moved = std::move(column);
        xColumns.erase(xColumns.begin() + index);
        xColumns.insert(xColumns.begin() + xChange.position, std::move(moved));
        return true;
    }
    case Kind::Retype:
        if (!CheckType(xChange.type, xReason))
            return false;
        // A field the list added has no values yet: it takes the new type's default.
        if (xChange.type != column.type && column.source >= 0) {
            RetypeOutcome outcome;
            outcome.field = column.name;
            outcome.from = column.type;
            outcome.to = xChange.type;
            outcome.defaulted = xChange.defaultOnError;
            // The outcome is kept by index because xResult.retypes may move its elements as it
            // grows. When the field is dropped later, its outcome stays in the list with no
            // failures, and the indices held by other columns remain right.
            column.steps.push_back({column.type, xChange.type, xChange.defaultOnError, xResult.retypes.size()});
            xResult.retypes.push_back(outcome);
        }
        column.type = xChange.type;
        return true;
    case Kind::Add:
        break;
    }
    return false;
}

// Turns the columns, in their new order, into as few runs as possible. Old fields 0 and 1, an
// added field, then old field 3 give Copy 0 to 1, Default, Copy 3 to 3. The result is the same for
// every record, so it is worked out once.
std::vector<Segment> SegmentsOf(const std::vector<Column>& xColumns) {
    std::vector<Segment> segments;
    for (const Column& c : xColumns) {
        Segment* last = segments.empty() ? nullptr : &segments.back();
        if (c.source < 0) {
            const quint32 bytes = codec::DefaultValueSize(c.type);
            if (last && last->kind == Segment::Kind::Default)
                last->bytes += bytes;
            else
                segments.push_back({Segment::Kind::Default, 0, 0, bytes, nullptr});
        } else if (!c.steps.empty()) {
            // The steps decide this, not the types at both ends: a field taken from Long to Byte
            // and back to Long still has to pass through Byte.
            segments.push_back({Segment::Kind::Convert, c.source, c.source, 0, &c});
        } else if (last && last->kind == Segment::Kind::Copy && last->last + 1 == c.source) {
            // Neighbours in the new order that are also neighbours in the old one lie side by side
            // in the record, so one append can copy them.
            last->last = c.source;
        } else {
            segments.push_back({Segment::Kind::Copy, c.source, c.source, 0, nullptr});
        }
    }
    return segments;
}

// Lays the table's records out to the new fields, in the new table's arena.
class RecordLayout {
public:
    RecordLayout(const pdb::PdbTable& xOld, const std::vector<Column>& xColumns, pdb::PdbTable& xNew,
                 DesignResult& xResult)
        : old_(xOld), segments_(SegmentsOf(xColumns)), new_(xNew), result_(xResult), offsets_(xOld.fields.size() + 1) {}

    void Run() {
        quint64 size = 0;
        for (const pdb::PdbRecord& r : old_.records)
            size += r.length;
        // Only a reservation to spare reallocations: the old data, removed records included, plus
        // 16 bytes a record for growth, capped at the largest file size. The arena can still grow
        // past it.
        new_.arena.reserve(qsizetype(std::min<quint64>(size + 16 * old_.records.size(), pdb::kMaxFileSize)));
        new_.records.reserve(old_.records.size());
        // Removed records are left out and do not advance number_, so the numbers in messages
        // count only the records laid out.
        for (const pdb::PdbRecord& r : old_.records)
            if (!(r.flags & pdb::PdbRecord::kRemoved))
                LayOut(r);
    }

    qint64 tooLong = 0;
    pdb::PdbRecord firstTooLong;
    qint64 firstTooLongNumber = 0;
    quint32 firstTooLongSize = 0;

private:
    void LayOut(const pdb::PdbRecord& xRecord) {
        ++number_;
        const char* data = old_.DataOf(xRecord);
        quint32 at = 0;
        // Where a value starts depends on the sizes of those before it, so the record is walked
        // with the old fields' types. Sizes 2, 4 and 1 give offsets 0, 2, 6 and the closing 7;
        // copying fields 1 to 2 then takes 7 - 2 = 5 bytes.
        for (size_t f = 0; f < old_.fields.size(); ++f) {
            offsets_[f] = at;
            at += codec::ValueSize(old_.fields[f].type, data + at);
        }
        offsets_.back() = at;
        QByteArray& arena = new_.arena;
        // Kept as an offset, not a pointer, because the appends below can reallocate the arena.
        const qsizetype start = arena.size();
        for (const Segment& s : segments_) {
            switch (s.kind) {
            case Segment::Kind::Copy:
                arena.append(data + offsets_[size_t(s.first)],
                             offsets_[size_t(s.last) + 1] - offsets_[size_t(s.first)]);
                break;
            case Segment::Kind::Default:
                arena.append(qsizetype(s.bytes), '\0');
                break;
            case Segment::Kind::Convert:
                Convert(*s.column, data + offsets_[size_t(s.first)], xRecord);
                break;
            }
        }
        pdb::PdbRecord entry;
        entry.offset = quint32(start);
        entry.length = quint32(arena.size() - start);
        entry.id = xRecord.id;
        entry.attributes = xRecord.attributes;
        entry.flags = pdb::PdbRecord::kInArena;
        // The counter moves only for records over the limit, and the details are those of the
        // first one. The record is still added; Apply() then withholds the whole table.
        if (entry.length > pdb::kMaxRecordSize && tooLong++ == 0) {
            firstTooLong = xRecord;
            firstTooLongNumber = number_;
            firstTooLongSize = entry.length;
        }
        new_.records.push_back(entry);
    }

    // Takes the value through the column's changes of type and appends its encoding.
    void Convert(const Column& xColumn, const char* xValue, const pdb::PdbRecord& xRecord) {
        // The first step's source type is the old field's type, so it gives the size of the stored
        // value.
        QByteArray value(xValue, qsizetype(codec::ValueSize(xColumn.steps.front().from, xValue)));
        for (const Step& step : xColumn.steps) {
            const QString text = ValueText::Of(step.from, value.constData());
            QByteArray next;
            // Each step goes through text: the value is written out as its current type and read
            // as the next one. The result becomes the input of the following step.
            if (!ValueText::Append(step.to, text, next)) {
                RetypeOutcome& outcome = result_.retypes[step.outcome];
                // All failures are counted, but only the first kShownFailures are kept with their
                // text, which bounds the memory a large table can take.
                if (outcome.failed++ < TableDesign::kShownFailures)
                    outcome.failures.push_back({number_, xRecord.id, text});
                // The default stands in even when the change does not allow it, so that later
                // steps and records still run and their failures are reported too; Apply() refuses
                // the table afterwards. Anything Append() left in next is dropped.
                next = QByteArray(qsizetype(codec::DefaultValueSize(step.to)), '\0');
            }
            value = next;
        }
        new_.arena.append(value);
    }

    const pdb::PdbTable& old_;
    const std::vector<Segment> segments_;
    pdb::PdbTable& new_;
    DesignResult& result_;
    std::vector<quint32> offsets_;
    qint64 number_ = 0;
};

// True when each column still holds the old field of the same index with no change of type, as
// after renames alone or a move that was undone. Dropping a field and adding it again under its
// name does not count, since its source is then -1.
bool KeepsRecords(const std::vector<Column>& xColumns, size_t xOldCount) {
    if (xColumns.size() != xOldCount)
        return false;
    for (size_t i = 0; i < xColumns.size(); ++i)
        if (xColumns[i].source != qint32(i) || !xColumns[i].steps.empty())
            return false;
    return true;
}

QString FailureText(const RetypeOutcome& xOutcome) {
    QStringList shown;
    // The value goes in last, so a "%1" inside the user's text is not taken for a place marker.
    for (const RetypeOutcome::Failure& f : xOutcome.failures)
        shown << QStringLiteral("record %1 (unique ID %2) %3").arg(f.record).arg(f.id).arg(Quoted(f.value));
    const QString count =
        xOutcome.failed == 1 ? QStringLiteral("1 value") : QStringLiteral("%1 values").arg(xOutcome.failed);
    QString text =
        QStringLiteral("%1 of %2 %3 not convert from %4 to %5: %6")
            .arg(count, Quoted(xOutcome.field), xOutcome.failed == 1 ? QStringLiteral("does") : QStringLiteral("do"),
                 pdb::TypeName(xOutcome.from), pdb::TypeName(xOutcome.to), shown.join(QStringLiteral(", ")));
    // The list may be shorter than the count; with 3 listed out of 10 the text ends in "(the first
    // 3 of 10)".
    if (xOutcome.failed > qint64(xOutcome.failures.size()))
        text += QStringLiteral(" (the first %1 of %2)").arg(xOutcome.failures.size()).arg(xOutcome.failed);
    return text;
}

} // namespace

DesignResult TableDesign::Apply(const pdb::PdbTable& xTable, const std::vector<FieldChange>& xChanges) {
    DesignResult result;
    std::vector<Column> columns;
    for (size_t i = 0; i < xTable.fields.size(); ++i)
        columns.push_back({xTable.fields[i].name, xTable.fields[i].type, qint32(i), {}});
    // Each change is planned on the outcome of those before it, so a field renamed earlier in the
    // list must be given by its new name. The first change that cannot be made ends the planning,
    // before any record is read.
    for (const FieldChange& change : xChanges) {
        QString reason;
        if (!PlanOne(change, columns, result, reason)) {
            result.reasons << QStringLiteral("%1: %2").arg(Describe(change), reason);
            result.retypes.clear();
            return result;
        }
    }

    auto table = std::make_unique<pdb::PdbTable>();
    table->file = xTable.file;
    table->header = xTable.header;
    for (const Column& c : columns)
        table->fields.push_back({c.name, c.type});
    // The records' bytes fit the new fields as they are, so arena and entries are taken over
    // together; the entries' offsets stay right because the arena is whole.
    if (KeepsRecords(columns, xTable.fields.size())) {
        table->arena = xTable.arena;
        table->records = xTable.records;
        table->marked = xTable.marked;
        result.table = std::move(table);
        return result;
    }

    // The layout holds pointers into columns and writes to result.retypes, so neither may be
    // resized from here until Run() is done.
    RecordLayout layout(xTable, columns, *table, result);
    layout.Run();
    // Records marked deleted keep their data as it is, whatever fields it was written for.
    for (const pdb::PdbRecord& r : xTable.marked) {
        table->marked.push_back(r);
        // An offset into the old arena means nothing in the new one, so these bytes are stored
        // again under the copied entry. Other marked records keep their entry unchanged, as the
        // new table has the same file.
        if (r.flags & pdb::PdbRecord::kInArena)
            table->SetData(table->marked.back(), QByteArrayView(xTable.DataOf(r), r.length));
    }

    // Failures count against the design only where the change did not ask for defaults; the others
    // stay readable in result.retypes.
    for (const RetypeOutcome& outcome : result.retypes)
        if (outcome.failed > 0 && !outcome.defaulted)
            result.reasons << FailureText(outcome);
    if (layout.tooLong > 0) {
        // A fixed locale keeps the digit grouping of this English message the same on each system:
        // 1234 is shown as "1,234".
        const QLocale english(QLocale::English, QLocale::UnitedStates);
        QString text =
            QStringLiteral("record %1 (unique ID %2) would hold %3 bytes, more than the %4 a record can hold")
                .arg(layout.firstTooLongNumber)
                .arg(layout.firstTooLong.id)
                .arg(english.toString(qint64(layout.firstTooLongSize)))
                .arg(english.toString(qint64(pdb::kMaxRecordSize)));
        if (layout.tooLong > 1)
            text += QStringLiteral(" (and %1 more records)").arg(layout.tooLong - 1);
        result.reasons << text;
    }
    // The table is handed over only when there is no reason against it, so a caller gets either a
    // complete table or the reasons.
    if (result.reasons.isEmpty())
        result.table = std::move(table);
    return result;
}

// Positions are shown counting from 1, so index 2 reads "at 3"; an added field with a negative
// position goes last and is shown without one.
QString TableDesign::Describe(const FieldChange& xChange) {
    const QString field = Quoted(xChange.field);
    switch (xChange.kind) {
    case FieldChange::Kind::Add:
        return xChange.position < 0 ? QStringLiteral("add %1:%2").arg(field, pdb::TypeName(xChange.type))
                                    : QStringLiteral("add %1:%2 at %3")
                                          .arg(field, pdb::TypeName(xChange.type))
                                          .arg(qint64(xChange.position) + 1);
    case FieldChange::Kind::Rename:
        return QStringLiteral("rename %1 to %2").arg(field, Quoted(xChange.newName));
    case FieldChange::Kind::Drop:
        return QStringLiteral("drop %1").arg(field);
    case FieldChange::Kind::Move:
        return QStringLiteral("move %1 to %2").arg(field).arg(qint64(xChange.position) + 1);
    case FieldChange::Kind::Retype:
        return QStringLiteral("retype %1 to %2").arg(field, pdb::TypeName(xChange.type));
    }
    return QString();
}

} // namespace design
