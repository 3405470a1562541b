// Delimited text to the records of a new table: reading, type inference and conversion.
#include "import/TextTable.h"

#include "import/ColumnInference.h"
#include "pdb/format/PdbFileLoader.h"
#include "pdb/format/TextRules.h"
#include "pdb/format/ValueCodec.h"

#include <QFile>

#include <algorithm>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

namespace textimport {

namespace {

QString Plural(qsizetype xCount) {
    return xCount == 1 ? QString() : QStringLiteral("s");
}

QString LineError(qsizetype xLine, const QString& xText) {
    return QStringLiteral("line %1: %2").arg(xLine).arg(xText);
}

// The size and change time of the open file, to tell a file written in place between passes.
void Stamp(const QFile& xFile, qint64& xSize, qint64& xModified) {
    xSize = xFile.size();
    // Zero stays where the system gives no change time, and Unchanged then compares the size
    // alone.
    xModified = 0;
#ifndef Q_OS_WIN
    struct stat st {};
    if (::fstat(xFile.handle(), &st) == 0)
        xModified = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
#endif
}

// The bytes of the text in UTF-8.
qsizetype Utf8Length(QStringView xText) {
    // Starts from one byte for each UTF-16 unit and adds the rest: é (0xE9) gets 1 + 1 = 2, €
    // (0x20AC) 1 + 2 = 3, and each half of a surrogate pair 1 + 1, so a pair comes to 4.
    qsizetype bytes = xText.size();
    for (const QChar c : xText) {
        const char16_t u = c.unicode();
        if (u >= 0x80)
            bytes += u >= 0x800 && !c.isSurrogate() ? 2 : 1;
    }
    return bytes;
}

pdb::PdbFields StringFields(const QStringList& xNames) {
    pdb::PdbFields fields;
    for (const QString& name : xNames)
        fields.push_back({name, pdb::ftString});
    return fields;
}

pdb::PdbFields StringFields(const QList<QStringView>& xNames) {
    pdb::PdbFields fields;
    for (QStringView name : xNames)
        fields.push_back({name.toString(), pdb::ftString});
    return fields;
}

// Whether a first line of these values reads as field names; xSecondEmpty when the line after
// it is empty, as in the program's own export.
bool HoldsNames(const QList<QStringView>& xValues, bool xSecondEmpty, ValueConverter& xConverter) {
    QString reason;
    if (!pdb::IsValidSchema(StringFields(xValues), reason))
        return false;
    if (xSecondEmpty)
        return true;
    for (QStringView name : xValues) {
        // Any number text is a value, also one no number type would take as its own text.
        double number = 0;
        if (xConverter.ReadDouble(name, number))
            return false;
        ColumnInference value(xConverter);
        value.Observe(name);
        if (value.InferredType() != pdb::ftString)
            return false;
    }
    return true;
}

} // namespace

TextTable::TextTable() = default;
TextTable::~TextTable() = default;

// Drops what an earlier text left, so a failed opening shows no old rows. Read must run before
// EachRow or Convert, since it sets the stamp, delimiter and names they rely on.
bool TextTable::Open(const QString& xSource, QString& xError) {
    file_.close();
    source_ = xSource;
    names_.clear();
    rows_ = 0;
    kept_.clear();
    keptLines_.clear();
    types_.clear();
    qint64 size = 0;
    if (!pdb::PdbFileLoader::OpenRegular(xSource, file_, size, xError)) {
        xError = QStringLiteral("cannot read %1: %2").arg(xSource, xError);
        return false;
    }
    return true;
}

// Only peeks: it changes none of the names or rows kept, and the place it leaves the file at does
// not matter because Walk seeks to the start again.
bool TextTable::FirstLineHoldsNames(QChar xDelimiter) {
    if (!file_.isOpen() || !file_.seek(0))
        return false;
    DelimitedReader reader(file_, source_, xDelimiter, xDelimiter == QLatin1Char(','));
    QList<QStringView> values;
    if (!reader.Next(values))
        return false;
    // The values of a streamed reader last until its next row: the first line is kept.
    const QStringList first = [&values] {
        QStringList texts;
        for (QStringView v : values)
            texts << v.toString();
        return texts;
    }();
    QList<QStringView> names;
    for (const QString& name : first)
        names << name;
    QList<QStringView> second;
    const bool secondEmpty = reader.Next(second) && reader.WasEmptyLine();
    return HoldsNames(names, secondEmpty, converter_);
}

bool TextTable::Unchanged() const {
    qint64 size = 0;
    qint64 modified = 0;
    Stamp(file_, size, modified);
    return size == size_ && modified == modified_;
}

// One loop for both passes: the first sets names_ and rows_, the second must meet the same names
// and count. The rules on empty lines and widths thus hold alike in both, and the visitor gets
// only rows that passed them.
bool TextTable::Walk(bool xFirst, const RowVisitor& xVisit, QString& xError) {
    if (!file_.isOpen() || !file_.seek(0)) {
        xError = QStringLiteral("cannot read %1: %2").arg(source_, file_.errorString());
        return false;
    }
    DelimitedReader reader(file_, source_, delimiter_, delimiter_ == QLatin1Char(','));
    QList<QStringView> values;
    if (!reader.Next(values)) {
        // A first line too long for any table: its names may tell more.
        QString reason;
        if (reader.WasCut() && namesFirst_ && !pdb::IsValidSchema(StringFields(values), reason)) {
            xError = LineError(1, reason);
            return false;
        }
        // Next returns false both at the end and on a failure; an empty Error means the file
        // simply held nothing.
        xError = reader.Error().isEmpty()
                     ? namesFirst_ ? QStringLiteral("the file is empty; its first line must give the field names")
                                   : QStringLiteral("the file is empty")
                     : reader.Error();
        return false;
    }
    QStringList names;
    for (qsizetype c = 0; c < values.size(); ++c)
        names << (namesFirst_ ? values[c].toString() : QStringLiteral("Field%1").arg(c + 1));
    if (xFirst) {
        names_ = names;
        // Names no table can hold end the reading here.
        const bool tooLong = std::any_of(names.cbegin(), names.cend(), [](const QString& xName) {
            // A UTF-16 unit takes at most 3 bytes in UTF-8, so a name of up to a third of the
            // limit fits without being converted to count its bytes.
            return xName.size() > qsizetype(pdb::kMaxNameBytes) / 3 &&
                   xName.toUtf8().size() > qsizetype(pdb::kMaxNameBytes);
        });
        QString reason;
        // Only these two excesses stop the reading; other names the schema refuses are read
        // through and reported by InferFields.
        if (namesFirst_ && (tooLong || names.size() > qsizetype(pdb::kMaxFields)) &&
            !pdb::IsValidSchema(StringFields(names), reason)) {
            xError = LineError(1, reason);
            return false;
        }
    } else if (names != names_) {
        xError = QStringLiteral("the file changed after it was read; import it again");
        return false;
    }
    qsizetype rows = 0;
    auto addRow = [&](const QList<QStringView>& xValues, qsizetype xLine) {
        // Tested before counting, so the last allowed row passes and the one after it is refused
        // before the visitor sees it.
        if (rows == qsizetype(pdb::kMaxRecords)) {
            xError = LineError(
                xLine, QStringLiteral("more than %1 rows; a table holds at most %1 records").arg(pdb::kMaxRecords));
            return false;
        }
        ++rows;
        return xVisit(xValues, xLine, xError);
    };
    if (!namesFirst_ && !addRow(values, reader.LineNumber()))
        return false;
    qsizetype blankLine = 0; // first of a run of empty lines that may be trailing ones
    const qsizetype width = names.size();
    // In a file of one column an empty line is an empty value, unless no value follows it;
    // such lines come one after another, so the first and the count tell them.
    qsizetype blankFirst = 0;
    qsizetype blankCount = 0;
    const QList<QStringView> blank{QStringView()};
    while (reader.Next(values)) {
        const qsizetype line = reader.LineNumber();
        // The empty second line after names is skipped at any width and does not start a blank
        // run; in wider files other empty lines are only noted, as the end of the file may follow.
        if (reader.WasEmptyLine() && ((namesFirst_ && line == 2) || width > 1)) {
            if (!(namesFirst_ && line == 2) && blankLine == 0)
                blankLine = line;
            continue;
        }
        if (reader.WasEmptyLine() && width == 1) {
            if (blankCount++ == 0)
                blankFirst = line;
            continue;
        }
        if (blankLine != 0) {
            xError = LineError(blankLine, QStringLiteral("an empty line where a row of %1 values is due").arg(width));
            return false;
        }
        if (values.size() != width) {
            xError = LineError(line, namesFirst_ ? QStringLiteral("%1 value%2 where the first line names %3 field%4")
                                                       .arg(values.size())
                                                       .arg(Plural(values.size()))
                                                       .arg(width)
                                                       .arg(Plural(width))
                                                 : QStringLiteral("%1 value%2 where the first line has %3")
                                                       .arg(values.size())
                                                       .arg(Plural(values.size()))
                                                       .arg(width));
            return false;
        }
        // Adds the held lines before the present row to keep the file's order; values is still
        // valid because addRow does not advance the reader.
        for (qsizetype b = 0; b < blankCount; ++b)
            if (!addRow(blank, blankFirst + b))
                return false;
        blankCount = 0;
        if (!addRow(values, line))
            return false;
    }
    if (!reader.Error().isEmpty()) {
        xError = reader.Error();
        return false;
    }
    // By now the visitor has seen every row, so its effects stand although the pass fails.
    if (!xFirst && rows != rows_) {
        xError = QStringLiteral("the file changed after it was read; import it again");
        return false;
    }
    rows_ = rows;
    return true;
}

bool TextTable::Read(QChar xDelimiter, QString& xError, bool xNamesFirst) {
    delimiter_ = xDelimiter;
    namesFirst_ = xNamesFirst;
    names_.clear();
    rows_ = 0;
    recordBytes_ = 0;
    kept_.clear();
    keptLines_.clear();
    types_.clear();
    // Taken before the pass, so a write during it is noticed too when EachRow compares.
    Stamp(file_, size_, modified_);
    std::vector<ColumnInference> columns;
    const bool read = Walk(
        true,
        [this, &columns](const QList<QStringView>& xValues, qsizetype xLine, QString&) {
            // The width is known only once Walk has read the first line; it sets names_ before the
            // first visit.
            if (columns.empty()) {
                columns.reserve(size_t(Width()));
                for (qsizetype c = 0; c < Width(); ++c)
                    columns.emplace_back(converter_, false);
            }
            // The types are still open, so each value is counted at its largest: "12" would be 2 +
            // 2 = 4 and counts 8, "Hamburg" is 2 + 7 = 9 and counts 9.
            for (qsizetype c = 0; c < xValues.size(); ++c) {
                columns[size_t(c)].Observe(xValues[c]);
                // The most a value takes in a record: a String's length and its text, or a
                // number of up to eight bytes.
                recordBytes_ += std::max<qsizetype>(2 + Utf8Length(xValues[c]), 8);
            }
            // Stored flat, as At expects: with 2 columns, row 3, column 1 (from zero) is entry 3 *
            // 2 + 1 = 7.
            if (keptLines_.size() < kKeptRows) {
                for (QStringView value : xValues)
                    kept_ << value.toString();
                keptLines_ << xLine;
            }
            return true;
        },
        xError);
    if (!read)
        return false;
    // A file with names but no rows made no inference, so its columns stay String.
    types_.assign(size_t(Width()), pdb::ftString);
    for (size_t c = 0; c < columns.size(); ++c)
        types_[c] = columns[c].InferredType();
    return true;
}

bool TextTable::EachRow(const RowVisitor& xVisit, QString& xError) {
    if (!Unchanged()) {
        xError = QStringLiteral("the file changed after it was read; import it again");
        return false;
    }
    return Walk(false, xVisit, xError);
}

bool TextTable::InferFields(pdb::PdbFields& xFields, QString& xError) {
    xFields = StringFields(names_);
    QString reason;
    if (!pdb::IsValidSchema(xFields, reason)) {
        xError = LineError(1, reason);
        return false;
    }
    for (size_t c = 0; c < xFields.size() && c < types_.size(); ++c)
        xFields[c].type = types_[c];
    return true;
}

// Fields pair with columns by position, and there must be no more fields than columns. Their types
// may differ from the inferred ones; a value that does not fit then ends the conversion. On false,
// records already appended stay in xDatabase.
bool TextTable::Convert(pdb::PdbTable& xDatabase, const Progress& xProgress, bool& xCancelled, QString& xError) {
    const pdb::PdbFields& fields = xDatabase.fields;
    xCancelled = false;
    QString reason;
    QByteArray record;
    qsizetype done = 0;
    // Room for the records made at once: reserved, not touched, so it costs no memory beyond
    // the records, and the table never grows through copies of itself.
    xDatabase.arena.reserve(xDatabase.arena.size() + recordBytes_);
    return EachRow(
        [&](const QList<QStringView>& xValues, qsizetype xLine, QString& xWhy) {
            record.clear();
            for (size_t c = 0; c < fields.size(); ++c) {
                // The record is built apart from the table, so a value refused halfway leaves no
                // partial record there.
                if (!converter_.Append(record, fields[c].type, xValues[qsizetype(c)], reason)) {
                    xWhy = QStringLiteral("line %1, field \"%2\": %3").arg(xLine).arg(fields[c].name, reason);
                    return false;
                }
            }
            if (!xDatabase.AppendRecord(record)) {
                xWhy = LineError(xLine, QStringLiteral("the record takes %1 bytes, more than the %2 a record holds")
                                            .arg(record.size())
                                            .arg(pdb::kMaxRecordSize));
                return false;
            }
            ++done;
            // Asked after the row is appended, so a cancelled conversion includes it; xError gets
            // no text, and xCancelled is what tells the caller.
            if (xProgress && !xProgress(done)) {
                xCancelled = true;
                return false;
            }
            return true;
        },
        xError);
}

} // namespace textimport
