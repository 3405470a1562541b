// quillmark-pdb alter: one change to a database's fields (add, rename, drop, move, retype),
// written back in place with every record's unique ID, attributes and order kept.
#include "Commands.h"
#include "Console.h"
#include "FieldSpec.h"
#include "TableRewrite.h"

#include "pdb/PdbStatus.h"
#include "pdb/design/TableDesign.h"
#include "pdb/format/FieldTypes.h"

#include <algorithm>

namespace pdbtool {

namespace {

// Turns the arguments into one FieldChange, applies it to the table read from the file and writes
// the table that comes out. ParseChange runs before the file is opened, so wrong usage ends with
// the usage status and no file access; later failures give the failure status. RunAlter writes
// only when TableDesign::Apply returns a table, and Done words the confirmation from the change
// and that new table.
const QString kName = QStringLiteral("alter");
const QString kAt = QStringLiteral("at");
const QString kDefaultOnError = QStringLiteral("default-on-error");

QString Quoted(const QString& xText) {
    return QLatin1Char('"') + ShownEscaped(xText) + QLatin1Char('"');
}

// A field position counted from 1, as the command line gives it; its index in xIndex.
bool ParsePosition(const QString& xText, qint32& xIndex, QString& xError) {
    bool ok = false;
    // toInt clears ok for text that is not a number or does not fit an int, and n < 1 refuses 0
    // and negatives. "3" gives index 2. There is no upper bound here, since the table has not been
    // read yet.
    const int n = xText.toInt(&ok);
    if (!ok || n < 1) {
        xError = QStringLiteral("\"%1\" is not a field position (1 for the first field)").arg(ShownEscaped(xText));
        return false;
    }
    xIndex = n - 1;
    return true;
}

// The change the arguments after FILE give; false with xError on wrong usage.
bool ParseChange(const CommandLine& xArgs, design::FieldChange& xChange, QString& xError) {
    const QStringList& args = xArgs.Positionals();
    // Positional 0 is FILE and 1 is the verb. value(1) gives an empty string when there is no
    // verb, which matches no branch and ends in the "missing the change" message.
    const QString verb = args.value(1);
    const qsizetype operands = args.size() - 2;
    // Checks the number of operands after the verb and sets xError when it differs. Each branch
    // calls it before touching args[2] or args[3], and the || stops there on failure, so those
    // indexes exist when they are read.
    auto expect = [&](qsizetype xCount, const QString& xUsage) {
        if (operands == xCount)
            return true;
        xError = QStringLiteral("%1 takes %2").arg(verb, xUsage);
        return false;
    };
    // The command line parser accepts both options with every verb, because they are declared for
    // the command as a whole; these two checks tie each to its verb. They run before the verb
    // itself is recognised, so an unknown verb with --at is reported as a misplaced option.
    if (xArgs.Has(kAt) && verb != QLatin1StringView("add")) {
        xError = QStringLiteral("--at goes with add only");
        return false;
    }
    if (xArgs.Has(kDefaultOnError) && verb != QLatin1StringView("retype")) {
        xError = QStringLiteral("--default-on-error goes with retype only");
        return false;
    }
    pdb::PdbField field;
    if (verb == QLatin1StringView("add")) {
        if (!expect(1, QStringLiteral("NAME:TYPE")) || !ParseFieldSpec(args[2], field, xError))
            return false;
        // Stays -1 when --at is absent, which means after the last field. ParsePosition cannot
        // produce that value, as its lowest index is 0.
        qint32 at = -1;
        if (xArgs.Has(kAt) && !ParsePosition(xArgs.Value(kAt), at, xError))
            return false;
        xChange = design::FieldChange::Add(field.name, field.type, at);
        return true;
    }
    if (verb == QLatin1StringView("rename")) {
        if (!expect(2, QStringLiteral("OLD NEW")))
            return false;
        xChange = design::FieldChange::Rename(args[2], args[3]);
        return true;
    }
    if (verb == QLatin1StringView("drop")) {
        if (!expect(1, QStringLiteral("NAME")))
            return false;
        xChange = design::FieldChange::Drop(args[2]);
        return true;
    }
    if (verb == QLatin1StringView("move")) {
        qint32 at = 0;
        // The operand count is checked first, then N is turned into an index: "move Email 1" gives
        // index 0.
        if (!expect(2, QStringLiteral("NAME N")) || !ParsePosition(args[3], at, xError))
            return false;
        xChange = design::FieldChange::Move(args[2], at);
        return true;
    }
    if (verb == QLatin1StringView("retype")) {
        // The same NAME:TYPE form as for add, but here the name picks the field to convert and the
        // type is the one it gets.
        if (!expect(1, QStringLiteral("NAME:TYPE")) || !ParseFieldSpec(args[2], field, xError))
            return false;
        xChange = design::FieldChange::Retype(field.name, field.type, xArgs.Has(kDefaultOnError));
        return true;
    }
    xError = verb.isEmpty()
                 ? QStringLiteral("missing the change (add, rename, drop, move or retype)")
                 : QStringLiteral("unknown change \"%1\" (add, rename, drop, move or retype)").arg(ShownEscaped(verb));
    return false;
}

// The position counted from 1 of the field with exactly this name, or 0 when there is none; the
// comparison is case-sensitive.
qint32 PositionOf(const pdb::PdbTable& xTable, const QString& xName) {
    for (size_t i = 0; i < xTable.fields.size(); ++i)
        if (xTable.fields[i].name == xName)
            return qint32(i) + 1;
    return 0;
}

// xTable is the table after the change, so a field just added is found in it and its real position
// is shown even when no --at was given.
QString Done(const design::FieldChange& xChange, const pdb::PdbTable& xTable, const QString& xFile) {
    using Kind = design::FieldChange::Kind;
    const QString file = ShownEscaped(xFile);
    switch (xChange.kind) {
    case Kind::Add:
        return QStringLiteral("Added %1 (%2) as field %3 of %4.")
            .arg(Quoted(xChange.field), pdb::TypeName(xChange.type))
            .arg(PositionOf(xTable, xChange.field))
            .arg(file);
    case Kind::Rename:
        return QStringLiteral("Renamed %1 to %2 in %3.").arg(Quoted(xChange.field), Quoted(xChange.newName), file);
    case Kind::Drop:
        return QStringLiteral("Dropped %1 from %2.").arg(Quoted(xChange.field), file);
    case Kind::Move:
        // The change holds an index from 0, so 1 is added back to show the number the user typed.
        return QStringLiteral("Moved %1 to field %2 of %3.")
            .arg(Quoted(xChange.field))
            .arg(xChange.position + 1)
            .arg(file);
    case Kind::Retype:
        return QStringLiteral("Made %1 a %2 field in %3.")
            .arg(Quoted(xChange.field), pdb::TypeName(xChange.type), file);
    }
    // The switch has no default, which lets a compiler warn when a new Kind has no case here; this
    // return serves a value outside the cases.
    return QString();
}

int RunAlter(const CommandLine& xArgs) {
    const QStringList& args = xArgs.Positionals();
    if (args.isEmpty())
        return UsageError(kName, QStringLiteral("missing the database FILE"));
    design::FieldChange change;
    QString error;
    if (!ParseChange(xArgs, change, error))
        return UsageError(kName, error);

    const QString& file = args[0];
    TableRewrite rewrite;
    if (!rewrite.Read(file, error))
        return Fail(kName, error);
    // Refused before the work when the file cannot be written; the write checks again.
    if (const qint32 status = rewrite.CheckWritable(); status != pdb::dbOK)
        return Fail(kName, QStringLiteral("cannot write %1: %2").arg(ShownEscaped(file), pdb::DbStatusText(status)));
    // The change is applied in memory. A refused change gives a result without a table, and the
    // branch below returns before Write, so the file keeps its contents.
    const design::DesignResult result = design::TableDesign::Apply(rewrite.Table(), {change});
    if (!result.table) {
        for (const QString& reason : result.reasons)
            Fail(kName, ShownEscaped(reason));
        // True when a retype met values that did not convert and no default was put in their
        // place. Only then would --default-on-error help, so other refusals, for example a bad
        // name, print their reasons without the hint.
        const bool unconverted = std::any_of(result.retypes.cbegin(), result.retypes.cend(), [](const auto& xOutcome) {
            return xOutcome.failed > 0 && !xOutcome.defaulted;
        });
        if (unconverted)
            PrintErr(QStringLiteral("Nothing was changed; --default-on-error puts %1's default in their place.")
                         .arg(pdb::TypeName(change.type)));
        return kExitFailure;
    }
    // The state of the file may have changed since CheckWritable, so the status of the write
    // itself decides; the confirmation is printed only after it succeeds.
    if (const qint32 status = rewrite.Write(*result.table); status != pdb::dbOK)
        return Fail(kName, QStringLiteral("cannot write %1: %2").arg(ShownEscaped(file), pdb::DbStatusText(status)));
    PrintOut(Done(change, *result.table, file));
    // Values replaced by the default are reported after the confirmation, as the change did go
    // through: three of them give "3 values did not convert to Int and now hold its default."
    for (const design::RetypeOutcome& outcome : result.retypes)
        if (outcome.failed > 0)
            PrintOut(QStringLiteral("%1 did not convert to %2 and now %3 its default.")
                         .arg(Counted(outcome.failed, QStringLiteral("value")), pdb::TypeName(outcome.to),
                              outcome.failed == 1 ? QStringLiteral("holds") : QStringLiteral("hold")));
    return kExitOk;
}

} // namespace

// Declares --at with a value and --default-on-error as a plain flag, and fills the %1 of the help
// with the list of type names.
CommandDef AlterCommand() {
    return {kName,
            QStringLiteral("change a database's fields: add, rename, drop, move or retype one"),
            QStringLiteral("Usage: quillmark-pdb alter FILE add NAME:TYPE [--at N]\n"
                           "       quillmark-pdb alter FILE rename OLD NEW\n"
                           "       quillmark-pdb alter FILE drop NAME\n"
                           "       quillmark-pdb alter FILE move NAME N\n"
                           "       quillmark-pdb alter FILE retype NAME:TYPE [--default-on-error]\n"
                           "\n"
                           "Makes one change to the fields of FILE and writes it back in place. Every record\n"
                           "keeps its unique ID, attributes, category and place; records marked deleted are\n"
                           "kept as they are. Positions count from 1.\n"
                           "\n"
                           "  add      a new field, holding its type's default in every record (the empty\n"
                           "           text, 0, False, or the date 0), after the last field or at --at N\n"
                           "  rename   gives the field OLD the name NEW\n"
                           "  drop     removes the field and its values\n"
                           "  move     puts the field at position N\n"
                           "  retype   converts each value through its text, as a value typed into the\n"
                           "           explorer is converted; a value that does not convert refuses the\n"
                           "           change, naming the first records and how many in all, unless\n"
                           "           --default-on-error puts the type's default there\n"
                           "\n"
                           "TYPE is one of %1. A name is not empty, holds no comma\n"
                           "and no control character, is at most 255 bytes, and no two fields share one; a\n"
                           "table has at most 255 fields and a record at most 65535 bytes. The file is\n"
                           "written under its lock, and not at all when another program changed it meanwhile.\n"
                           "\n"
                           "Example: quillmark-pdb alter contacts.pdb add Email:String --at 2")
                .arg(pdb::TypeNameList()),
            {{kAt, true}, {kDefaultOnError, false}},
            &RunAlter};
}

} // namespace pdbtool
