// libFuzzer target for the delimited-text import: text is read, its columns typed, its values
// converted and the new file written as the tool's import does, and the file written must
// decode to the values read (any difference aborts, so the fuzzer keeps the input).
// The first byte picks the delimiter (bit 0: comma or tab) and the types (bit 1: inferred, or
// String for every column); the rest is the text file.
#include "import/NewDatabase.h"
#include "import/TextTable.h"
#include "pdb/format/PdbDecoder.h"
#include "pdb/format/TextRules.h"
#include "pdb/format/ValueCodec.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// Files of the run live in memory where the system offers it: the writer flushes to disk.
QString WorkPath(const QString& xName) {
    static const QString folder =
        QFileInfo(QStringLiteral("/dev/shm")).isDir() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    return QStringLiteral("%1/qm_fuzz_import_%2_%3").arg(folder).arg(QCoreApplication::applicationPid()).arg(xName);
}

[[noreturn]] void Mismatch(const char* xWhat, qsizetype xRow, qsizetype xColumn) {
    std::fprintf(stderr, "fuzz_import: %s (row %lld, column %lld)\n", xWhat, static_cast<long long>(xRow),
                 static_cast<long long>(xColumn));
    std::abort();
}

// The decoded value of one field against its text, by rules of its own where they are plain:
// a String is the text itself, a Boolean True or False, a number its text read in the C locale
// (a text that reads so; other forms are left to the byte check).
void CheckValue(quint8 xType, const char* xData, QStringView xText, qsizetype xRow, qsizetype xColumn) {
    const QString trimmed = xText.trimmed().toString();
    bool ok = false;
    switch (xType) {
    case pdb::ftString: {
        const QByteArrayView stored = pdb::codec::ReadString(xData);
        if (pdb::TextFromUtf8(stored.data(), stored.size()) != xText)
            Mismatch("a String value differs from its text", xRow, xColumn);
        break;
    }
    case pdb::ftBoolean:
        if ((xData[0] != 0) != (trimmed.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0))
            Mismatch("a Boolean value differs from its text", xRow, xColumn);
        break;
    case pdb::ftLong: {
        const qint64 value = trimmed.toLongLong(&ok);
        if (ok && value != pdb::codec::ReadLong(xData))
            Mismatch("a Long value differs from its text", xRow, xColumn);
        break;
    }
    case pdb::ftSingle: {
        const double value = trimmed.toDouble(&ok);
        if (ok && std::isfinite(value) && float(value) != pdb::codec::ReadSingle(xData))
            Mismatch("a Single value differs from its text", xRow, xColumn);
        break;
    }
    default:
        break;
    }
}

// The file written against the table converted and the text read.
void CheckWritten(textimport::TextTable& xText, const pdb::PdbTable& xConverted) {
    QFile file(WorkPath(QStringLiteral("out.pdb")));
    if (!file.open(QIODevice::ReadOnly))
        Mismatch("the file written does not open", -1, -1);
    pdb::PdbProblem problem;
    const std::unique_ptr<pdb::PdbTable> decoded = pdb::PdbDecoder::Decode(file.readAll(), &problem);
    if (!decoded)
        Mismatch(
            qPrintable(
                QStringLiteral("the file written does not decode: %1 at %2").arg(problem.rule).arg(problem.offset)),
            -1, -1);
    const pdb::PdbFields& fields = xConverted.fields;
    if (decoded->fields.size() != fields.size())
        Mismatch("the field count differs", -1, -1);
    for (size_t c = 0; c < fields.size(); ++c)
        if (decoded->fields[c].name != fields[c].name || decoded->fields[c].type != fields[c].type)
            Mismatch("a field's name or type differs", -1, qsizetype(c));
    if (qsizetype(decoded->records.size()) != xText.Rows() || decoded->records.size() != xConverted.records.size())
        Mismatch("the record count differs", -1, -1);
    // The text is read again, row by row, as the conversion read it.
    qsizetype r = 0;
    QString error;
    const bool walked = xText.EachRow(
        [&](const QList<QStringView>& xValues, qsizetype, QString&) {
            const pdb::PdbRecord& got = decoded->records[size_t(r)];
            const pdb::PdbRecord& want = xConverted.records[size_t(r)];
            const char* data = decoded->DataOf(got);
            if (QByteArrayView(data, got.length) != QByteArrayView(xConverted.DataOf(want), want.length))
                Mismatch("a record's bytes differ from those converted", r, -1);
            for (size_t c = 0; c < fields.size(); ++c) {
                CheckValue(fields[c].type, data, xValues[qsizetype(c)], r, qsizetype(c));
                data += pdb::codec::ValueSize(fields[c].type, data);
            }
            ++r;
            return true;
        },
        error);
    if (!walked || r != xText.Rows())
        Mismatch("the text reads differently a second time", r, -1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const QChar delimiter = (data[0] & 1) ? QLatin1Char(',') : QLatin1Char('\t');
    const bool inferred = (data[0] & 2) == 0;
    const QString source = WorkPath(QStringLiteral("in.txt"));
    {
        QFile f(source);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char*>(data + 1), qint64(size - 1));
    }
    QString error;
    textimport::TextTable table;
    if (!table.Open(source, error) || !table.Read(delimiter, error))
        return 0;
    pdb::PdbFields fields;
    if (!table.InferFields(fields, error))
        return 0;
    if (!inferred)
        for (pdb::PdbField& field : fields)
            field.type = pdb::ftString;
    pdb::PdbTable converted = pdb::PdbTable::New(fields);
    bool cancelled = false;
    if (!table.Convert(converted, {}, cancelled, error))
        return 0;
    if (!textimport::NewDatabase::Write(converted, WorkPath(QStringLiteral("out.pdb")), true, error)) {
        std::fprintf(stderr, "fuzz_import: the new file was not written: %s\n", qPrintable(error));
        std::abort();
    }
    CheckWritten(table, converted);
    return 0;
}
