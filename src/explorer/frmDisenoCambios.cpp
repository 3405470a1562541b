// The table design window's commands: each change is tried by the design library before it is
// kept, the values a retype cannot convert are shown as the list changes, and Apply writes
// every change in one write of the file read, or none.
#include "explorer/ExplorerMessages.h"
#include "explorer/frmDiseno.h"

#include "pdb/DbSession.h"
#include "pdb/PdbStatus.h"
#include "pdb/design/TableDesign.h"
#include "pdb/format/FieldTypes.h"
#include "pdb/modDB.h"
#include "platform/AppContext.h"
#include "platform/MessageBox.h"
#include "platform/RuntimeError.h"
#include "platform/widgets/FocusKeeper.h"

#include <QFileInfo>
#include <QPlainTextEdit>
#include <QTreeWidget>

#include <algorithm>

namespace {

// Leads the warnings of ApplyChanges and WriteChanges, with a blank line and the reason after it.
// TryChange words its own refusal, because there just one change is turned down and the earlier
// ones stay.
const QString kNotChanged = QStringLiteral("The design was not changed.");

// Values that did not convert and took no default, over every retype.
qint64 Unconverted(const design::DesignResult& xResult) {
    // Outcomes with 3 and 2 failed values, neither defaulted, give 5; if the second took the
    // default, the result is 3.
    qint64 failed = 0;
    for (const design::RetypeOutcome& outcome : xResult.retypes)
        if (!outcome.defaulted)
            failed += outcome.failed;
    return failed;
}

// The count picks the whole phrase, so noun and verb agree: 1 gives "1 value does", while 4 gives
// "4 values do".
QString Counted(qint64 xCount, const QString& xOne, const QString& xMany) {
    return xCount == 1 ? QStringLiteral("1 ") + xOne : QStringLiteral("%1 %2").arg(xCount).arg(xMany);
}

} // namespace

// Replays the whole list plus the new change from the fields as read, because a change names its
// field as the earlier ones left it. After renaming A to B, a retype of B makes sense only if the
// rename runs first.
bool frmDiseno::TryChange(const design::FieldChange& xChange) {
    // Tried on the fields alone: the names and places are checked without laying out a record.
    pdb::PdbTable shape;
    shape.header = table_->header;
    shape.fields = table_->fields;
    std::vector<design::FieldChange> tried = changes_;
    tried.push_back(xChange);
    const design::DesignResult result = design::TableDesign::Apply(shape, tried);
    if (!result.table) {
        Warn(QStringLiteral("The change cannot be made: %1").arg(result.reasons.join(QLatin1Char('\n'))));
        return false;
    }
    // Kept only once the trial has passed, so the list can be replayed from the start. The
    // commands alter fields_ after a true result, which keeps the rows shown in step with
    // changes_.
    changes_.push_back(xChange);
    return true;
}

void frmDiseno::AddField() {
    QString name;
    quint8 type = pdb::ftString;
    if (!AskFieldFor(QStringLiteral("Add Field"), name, type, true, true))
        return;
    // The new field goes below the current row: with row 1 current it lands at 2. Without a
    // current row (-1) the sum is 0 and the field goes to the end.
    const int at = CurrentRow() + 1 > 0 ? CurrentRow() + 1 : int(fields_.size());
    if (!TryChange(design::FieldChange::Add(name, type, at)))
        return;
    fields_.insert(fields_.begin() + at, Field{name, type, QString(), 0});
    ShowFields(at);
    ShowConversion();
}

void frmDiseno::RenameField() {
    const int row = CurrentRow();
    if (row < 0)
        return;
    // The dialog works on copies of the name and type, so cancelling leaves the row as it was.
    Field& field = fields_[size_t(row)];
    QString name = field.name;
    quint8 type = field.type;
    // An unchanged name adds nothing to the list. The comparison is case-sensitive, so "code" to
    // "Code" counts as a rename.
    if (!AskFieldFor(QStringLiteral("Rename Field"), name, type, true, false) || name == field.name)
        return;
    // The change carries the field's current name, so it has to be built before the row takes the
    // new one.
    if (!TryChange(design::FieldChange::Rename(field.name, name)))
        return;
    field.name = name;
    ShowFields(row);
}

void frmDiseno::RetypeField() {
    const int row = CurrentRow();
    if (row < 0)
        return;
    Field& field = fields_[size_t(row)];
    QString name = field.name;
    quint8 type = field.type;
    if (!AskFieldFor(QStringLiteral("Change Field Type"), name, type, false, true) || type == field.type)
        return;
    if (!TryChange(design::FieldChange::Retype(field.name, type)))
        return;
    field.type = type;
    ShowFields(row);
    ShowConversion();
}

void frmDiseno::RemoveField() {
    const int row = CurrentRow();
    if (row < 0)
        return;
    // The explorer shows no table without a field.
    if (fields_.size() == 1) {
        Warn(QStringLiteral("A table keeps at least one field."));
        return;
    }
    // Fields are named by what the list shows now, not by their name in the file, since the
    // earlier changes are replayed first.
    if (!TryChange(design::FieldChange::Drop(fields_[size_t(row)].name)))
        return;
    fields_.erase(fields_.begin() + row);
    ShowFields(row);
    ShowConversion();
}

void frmDiseno::MoveField(int xBy) {
    const int row = CurrentRow();
    const int to = row + xBy;
    if (row < 0 || to < 0 || to >= int(fields_.size()))
        return;
    if (!TryChange(design::FieldChange::Move(fields_[size_t(row)].name, to)))
        return;
    // Exchanging two rows equals a move only between neighbours, so xBy has to be 1 or -1. From
    // row 1, a step of 2 would swap rows 1 and 3 and leave row 2 where it was.
    std::swap(fields_[size_t(row)], fields_[size_t(to)]);
    ShowFields(to);
}

// Runs the list on the table as read, records included, where TryChange uses the fields alone. The
// default flag is set on a copy, so asking what defaults would do leaves changes_ as it was.
design::DesignResult frmDiseno::TryAll(bool xDefaults) const {
    std::vector<design::FieldChange> changes = changes_;
    for (design::FieldChange& change : changes)
        change.defaultOnError = xDefaults;
    return design::TableDesign::Apply(*table_, changes);
}

// Reasons come first because a retype with failures has an outcome too, and testing the outcomes
// first would report that all values convert. Adding, retyping and removing a field call this
// again.
void frmDiseno::ShowConversion() {
    const design::DesignResult result = TryAll(false);
    if (!result.reasons.isEmpty())
        txtConversion->setPlainText(result.reasons.join(QStringLiteral("\n\n")));
    else if (!result.retypes.empty())
        txtConversion->setPlainText(QStringLiteral("Every value of the fields that change type converts."));
    else
        txtConversion->setPlainText(QStringLiteral("No field changes type."));
}

void frmDiseno::ApplyChanges() {
    if (changes_.empty()) {
        accept(); // nothing to write
        return;
    }
    // The strict trial comes first, so values are replaced by defaults only after the user has
    // agreed to it.
    design::DesignResult tried = TryAll(false);
    bool defaults = false;
    if (const qint64 failed = Unconverted(tried); failed > 0) {
        const QString question =
            QStringLiteral("%1 not convert to the new type of %2 field; the window lists the first of them.\n\n"
                           "Do you want to put the type's default in their place (the empty text, 0, False or the "
                           "date 0)? Choose No to write nothing.")
                .arg(Counted(failed, QStringLiteral("value does"), QStringLiteral("values do")),
                     failed == 1 ? QStringLiteral("its") : QStringLiteral("their"));
        const platform::FocusKeeper focus;
        if (platform::MsgBox(question, windowTitle(), platform::vbYesNo, platform::vbQuestion) != platform::vbYes)
            return;
        defaults = true;
        tried = TryAll(true);
    }
    if (!tried.table) {
        Warn(kNotChanged + QStringLiteral("\n\n") + tried.reasons.join(QLatin1Char('\n')));
        return;
    }
    // The write gets the same default setting as the trial that passed, so it does what the user
    // was asked about.
    std::vector<design::FieldChange> changes = changes_;
    for (design::FieldChange& change : changes)
        change.defaultOnError = defaults;
    if (WriteChanges(changes)) {
        // Set before accept closes the window, so whoever opened it finds the answer ready.
        isChanged_ = true;
        accept();
    }
}

bool frmDiseno::WriteChanges(const std::vector<design::FieldChange>& xChanges) {
    // Declared outside the try block so that the handler can still release it.
    modDB::DbSession session;
    try {
        if (!session.Open(pdb_)) {
            Warn(kNotChanged + QStringLiteral("\n\n") +
                 (QFileInfo(pdb_).isFile() ? explorer::kFileIsNotPdb : explorer::kFileDoesNotExist));
            return false;
        }
        // The changes were tried on the file as read: another program's change since would be lost.
        if (modDB::FileVersion() != version_) {
            Warn(kNotChanged + QStringLiteral("\n\n") + pdb::DbStatusText(pdb::dbErrChanged) +
                 QStringLiteral(" Cancel, refresh the table (F5) and change its design again."));
            return false; // the session drops the file unwritten
        }
        design::DesignResult result;
        // Comes after the version check, since the changes were tried on the records of that
        // version. A refusal here leaves changes_ and the window as they are, and the user can go
        // on or cancel.
        if (!modDB::ChangeDesign(xChanges, result)) {
            Warn(kNotChanged + QStringLiteral("\n\n") + result.reasons.join(QLatin1Char('\n')));
            return false;
        }
        // Inside the try block, so an error while committing is reported like the others and the
        // window stays open.
        session.Commit();
        return true;
    } catch (const platform::RuntimeError& error) {
        session.Release(); // nothing of a failed change reaches the file
        Warn(kNotChanged + QStringLiteral("\n\n") + error.description);
        return false;
    }
}
