// Delimited text to the records of a new table: reading, type inference and conversion.
#include "import/TextTable.h"

#include "import/ColumnInference.h"
#include "pdb/format/PdbFileLoader.h"
#include "pdb/format/TextRules.h"
#include "pdb/format/ValueCodec.h"

#include <QFile>

#include <utility>

namespace textimport {

namespace {

QString Plural(qsizetype xCount) {
    return xCount == 1 ? QString() : QStringLiteral("s");
}

QString LineError(qsizetype xLine, const QString& xText) {
    return QStringLiteral("line %1: %2").arg(xLine).arg(xText);
}

// The line that the byte at xOffset is on, counting LF, CR LF and a lone CR as line ends.
qsizetype LineAt(QByteArrayView xBytes, qsizetype xOffset) {
    qsizetype line = 1;
    for (qsizetype i = 0; i < xOffset; ++i) {
        if (xBytes[i] == '\n' || (xBytes[i] == '\r' && (i + 1 >= xBytes.size() || xBytes[i + 1] != '\n')))
            ++line;
    }
    return line;
}

} // namespace

bool TextTable::ReadText(const QString& xSource, QString& xText, QString& xError) {
    // Only a regular file is read, opened without waiting on a named pipe or a device, which
    // could hang the import or feed it without end.
    QFile file;
    qint64 size = 0;
    if (!pdb::PdbFileLoader::OpenRegular(xSource, file, size, xError)) {
        xError = QStringLiteral("cannot read %1: %2").arg(xSource, xError);
        return false;
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        xError = QStringLiteral("cannot read %1: %2").arg(xSource, file.errorString());
        return false;
    }
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    const qsizetype valid = pdb::ValidUtf8Prefix(bytes.constData(), bytes.size());
    if (valid < bytes.size()) {
        const qsizetype line = LineAt(bytes, valid);
        xError = QStringLiteral("line %1: the text is not valid UTF-8").arg(line);
        return false;
    }
    xText = pdb::TextFromUtf8(bytes.constData(), bytes.size());
    return true;
}

bool TextTable::Read(const QString& xText, QChar xDelimiter, QString& xError, bool xNamesFirst) {
    text_ = xText;
    names_.clear();
    values_.clear();
    lines_.clear();
    dates_.clear();
    reader_ = std::make_unique<DelimitedReader>(text_, xDelimiter, xDelimiter == QLatin1Char(','));
    DelimitedReader& reader = *reader_;
    QList<QStringView> values;
    if (!reader.Next(values)) {
        xError = reader.Error().isEmpty()
                     ? xNamesFirst ? QStringLiteral("the file is empty; its first line must give the field names")
                                   : QStringLiteral("the file is empty")
                     : reader.Error();
        return false;
    }
    for (qsizetype c = 0; c < values.size(); ++c)
        names_ << (xNamesFirst ? values[c].toString() : QStringLiteral("Field%1").arg(c + 1));
    if (!xNamesFirst) {
        values_.append(values);
        lines_.append(reader.LineNumber());
    }
    qsizetype blankLine = 0; // first of a run of empty lines that may be trailing ones
    const qsizetype width = Width();
    // In a file of one column an empty line is an empty value, unless no value follows it.
    QList<std::pair<QStringView, qsizetype>> blankRows;
    auto addRow = [this, &xError](const QList<QStringView>& xValues, qsizetype xLine) {
        if (Rows() == qsizetype(pdb::kMaxRecords)) {
            xError = LineError(
                xLine, QStringLiteral("more than %1 rows; a table holds at most %1 records").arg(pdb::kMaxRecords));
            return false;
        }
        values_.append(xValues);
        lines_.append(xLine);
        return true;
    };
    while (reader.Next(values)) {
        const qsizetype line = reader.LineNumber();
        if (reader.WasEmptyLine() && ((xNamesFirst && line == 2) || width > 1)) {
            if (!(xNamesFirst && line == 2) && blankLine == 0)
                blankLine = line;
            continue;
        }
        if (reader.WasEmptyLine() && width == 1) {
            blankRows.append({values[0], line});
            continue;
        }
        if (blankLine != 0) {
            xError = LineError(blankLine, QStringLiteral("an empty line where a row of %1 values is due").arg(width));
            return false;
        }
        if (values.size() != width) {
            xError = LineError(line, xNamesFirst ? QStringLiteral("%1 value%2 where the first line names %3 field%4")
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
        for (const auto& [blank, blankAt] : std::as_const(blankRows))
            if (!addRow({blank}, blankAt))
                return false;
        blankRows.clear();
        if (!addRow(values, line))
            return false;
    }
    if (!reader.Error().isEmpty()) {
        xError = reader.Error();
        return false;
    }
    return true;
}

bool TextTable::FirstLineHoldsNames(QStringView xText, QChar xDelimiter) {
    DelimitedReader reader(xText, xDelimiter, xDelimiter == QLatin1Char(','));
    QList<QStringView> values;
    if (!reader.Next(values))
        return false;
    pdb::PdbFields fields;
    for (QStringView name : values)
        fields.push_back({name.toString(), pdb::ftString});
    QString reason;
    if (!pdb::IsValidSchema(fields, reason))
        return false;
    QList<QStringView> second;
    if (reader.Next(second) && reader.WasEmptyLine())
        return true;
    ValueConverter converter;
    for (QStringView name : values) {
        // Any number text is a value, also one no number type would take as its own text.
        double number = 0;
        if (converter.ReadDouble(name, number))
            return false;
        ColumnInference value(converter);
        value.Observe(name);
        if (value.InferredType() != pdb::ftString)
            return false;
    }
    return true;
}

quint8 TextTable::InferType(qsizetype xColumn) {
    dates_.resize(Width());
    ColumnInference column(converter_);
    for (qsizetype r = 0; r < Rows(); ++r)
        column.Observe(At(r, xColumn));
    const quint8 type = column.InferredType();
    dates_[xColumn] = type == pdb::ftDate ? column.Dates() : QList<double>();
    return type;
}

bool TextTable::InferFields(pdb::PdbFields& xFields, QString& xError) {
    xFields.clear();
    for (const QString& name : names_)
        xFields.push_back({name, pdb::ftString});
    QString reason;
    if (!pdb::IsValidSchema(xFields, reason)) {
        xError = LineError(1, reason);
        return false;
    }
    for (size_t c = 0; c < xFields.size(); ++c)
        xFields[c].type = InferType(qsizetype(c));
    return true;
}

bool TextTable::Convert(pdb::PdbTable& xDatabase, const Progress& xProgress, bool& xCancelled, QString& xError) {
    const pdb::PdbFields& fields = xDatabase.fields;
    xCancelled = false;
    dates_.resize(Width());
    QString reason;
    QByteArray record;
    for (qsizetype r = 0; r < Rows(); ++r) {
        record.clear();
        for (size_t c = 0; c < fields.size(); ++c) {
            // Dates read while inferring are used only while the column is still a Date one.
            if (fields[c].type == pdb::ftDate && !dates_[c].isEmpty()) {
                pdb::codec::AppendDate(record, dates_[c][r]);
            } else if (!converter_.Append(record, fields[c].type, At(r, qsizetype(c)), reason)) {
                xError = QStringLiteral("line %1, field \"%2\": %3").arg(lines_[r]).arg(fields[c].name, reason);
                return false;
            }
        }
        if (!xDatabase.AppendRecord(record)) {
            xError = LineError(lines_[r], QStringLiteral("the record takes %1 bytes, more than the %2 a record holds")
                                              .arg(record.size())
                                              .arg(pdb::kMaxRecordSize));
            return false;
        }
        if (xProgress && !xProgress(r + 1)) {
            xCancelled = true;
            return false;
        }
    }
    return true;
}

} // namespace textimport
