// The delimited-text writer: reads a table's file once, a record at a time, through the access
// layer's reader, which forms each record straight into the output block in UTF-8, and writes
// the blocks into a temporary file that takes the target's name when complete (a link at that
// name is replaced, not followed).
#include "export/TextExport.h"

#include "export/CommaQuoter.h"

#include "pdb/modDB.h"
#include "platform/AppContext.h"
#include "platform/MessageBox.h"
#include "platform/RuntimeError.h"
#include "safefile/FileReplacement.h"
#include "safefile/TargetRules.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <exception>
#include <string>

namespace TextExport {
namespace {

const QLatin1Char kComma(',');

QString MsgNotAPdb() {
    return QStringLiteral(u"The file selected isn´t a PDB");
}

QString Native(const QString& xPath) {
    return QDir::toNativeSeparators(xPath);
}

// Hands the file what has been formatted. A short write (a disk that fills up) leaves the file
// without a reason; writing the rest makes the system tell it ("No space left on device").
bool WriteAll(QFile& xFile, std::string_view xBytes) {
    const char* data = xBytes.data();
    qint64 left = qint64(xBytes.size());
    while (left > 0) {
        const qint64 written = xFile.write(data, left);
        if (written <= 0)
            return false;
        data += written;
        left -= written;
    }
    return true;
}

// The first line: the field names joined by the delimiter, each quoted where a comma file needs it.
QString NamesLine(const modDB::RecordReader& xReader, const QString& xDelimiter) {
    if (xDelimiter != QString(kComma))
        return xReader.FieldNamesLine(xDelimiter);
    QStringList names;
    for (qint32 i = 0, fields = xReader.FieldCount(); i < fields; ++i)
        names.append(xReader.FieldName(i));
    return CommaQuoter::NamesLine(names);
}

// Every record's line after the names, in blocks: formed in UTF-8 straight from the records'
// data where the delimiter is one ASCII character, else line by line. The number of records,
// or -1 when the file could not be written.
qint64 WriteLines(modDB::RecordReader& xReader, QFile& xFile, const QString& xDelimiter, const ExportHooks& xHooks) {
    const qint64 total = xReader.RecordCount();
    if (xDelimiter.size() == 1 && xDelimiter[0].unicode() < 0x80) {
        const char delimiter = char(xDelimiter[0].unicode());
        return xReader.WriteLinesUtf8(delimiter, delimiter == ',', [&](std::string_view xBlock, qint64 xCount) {
            if (!WriteAll(xFile, xBlock))
                return false;
            if (xHooks.progress)
                xHooks.progress(xCount, total);
            return true;
        });
    }
    constexpr std::size_t kBlock = std::size_t(256) << 10;
    std::string block;
    qint16 first = modDB::True;
    qint64 count = 0;
    QString line;
    while (xReader.ReadRecordLine(first, line, xDelimiter) != -1) {
        block += line.toStdString();
        block += "\r\n";
        ++count;
        if (block.size() >= kBlock) {
            if (!WriteAll(xFile, block))
                return -1;
            block.clear();
            if (xHooks.progress)
                xHooks.progress(count, total);
        }
    }
    return WriteAll(xFile, block) ? count : -1;
}

// One pass over the table into a new temporary file beside xTarget, put in place at the end.
void WriteTable(modDB::RecordReader& xReader, const QString& xTarget, const QString& xDelimiter,
                const ExportHooks& xHooks, ExportResult& xResult) {
    if (xReader.FieldCount() <= 0) {
        xResult.failure = ExportFailure::NoFields;
        xResult.reason = QStringLiteral("The table has no fields.");
        return;
    }
    auto fail = [&](const QString& xWhy) {
        xResult.failure = ExportFailure::WriteFailed;
        xResult.reason = QStringLiteral("The file %1 could not be written: %2").arg(Native(xTarget), xWhy);
    };
    // A folder, a named pipe, a device or a read-only file at the name is told, and left alone.
    if (const QString refusal = TargetRefusal(xTarget); !refusal.isEmpty())
        return fail(refusal);
    // A short name of fixed length, so a target name of any allowed length has room beside it.
    safefile::FileReplacement replacement(xTarget);
    replacement.Protect(xReader.FileName());
    if (!replacement.Create())
        return fail(replacement.Why());
    QFile& file = replacement.File();

    if (!WriteAll(file, (NamesLine(xReader, xDelimiter) + QStringLiteral("\r\n\r\n")).toStdString()))
        return fail(file.errorString());
    const qint64 count = WriteLines(xReader, file, xDelimiter, xHooks);
    if (count < 0 || !file.flush())
        return fail(file.errorString());
    // A link at the target's name is replaced, not followed.
    if (!replacement.PutInPlace(safefile::FileReplacement::Existing::Replace))
        return fail(replacement.Why());
    if (xHooks.progress)
        xHooks.progress(count, count);
    xResult.records = count;
    xResult.ok = true;
}

} // namespace

QString TargetRefusal(const QString& xTarget) {
    return safefile::TargetRefusal(xTarget);
}

QString SameFileReason(const QString& xTarget) {
    return QStringLiteral("The target file %1 is the source database itself.").arg(Native(xTarget));
}

QString DelimiterFor(quint8 xTargetFormat, const QString& xTarget) {
    if (xTargetFormat == 1)
        return QStringLiteral("\t");
    if (xTargetFormat == 2)
        return QString(kComma);
    return xTarget.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive) ? QString(kComma) : QStringLiteral("\t");
}

ExportResult ExportToText(const QString& xPDB, const QString& xTarget, const QString& xDelimiter, const QString& xTitle,
                          const ExportHooks& xHooks) {
    ExportResult result;
    // The file is read once, as its lines are written, and never held whole: its head is checked
    // here and each record as it is read. A broken record stops the export and leaves no file.
    modDB::RecordReader reader;
    const bool opened = reader.Open(xPDB, true);
    if (xHooks.checkSource) {
        bool go = false;
        try {
            go = xHooks.checkSource(opened ? reader.FileName() : QString(), opened ? reader.RecordCount() : -1);
        } catch (const platform::RuntimeError&) {
        }
        if (!go) {
            result.failure = ExportFailure::Refused;
            return result;
        }
    }
    auto notAPdb = [&] {
        result = ExportResult{};
        result.failure = ExportFailure::NotAPdb;
        result.reason = QStringLiteral("%1 does not open as a PDB file.").arg(Native(xPDB));
        // What the name leads to, or why the file does not read, as the access layer tells it.
        const QString why = modDB::OpenFailureReason(xPDB);
        platform::MsgBox(why.isEmpty() ? MsgNotAPdb() : MsgNotAPdb() + QStringLiteral("\r\n") + why, xTitle,
                         platform::vbOKOnly, platform::vbExclamation);
        return result;
    };
    if (!opened)
        return notAPdb();
    // The file actually opened (several names may have been tried), compared by identity:
    // another spelling or a link of it would be replaced by the export.
    if (safefile::SameFile(reader.FileName(), xTarget)) {
        result.failure = ExportFailure::SameFile;
        result.reason = SameFileReason(xTarget);
        platform::MsgBox(result.reason, xTitle, platform::vbOKOnly, platform::vbExclamation);
        return result;
    }
    try {
        WriteTable(reader, xTarget, xDelimiter, xHooks, result);
    } catch (const platform::RuntimeError& e) {
        if (reader.Broken())
            return notAPdb();
        result = ExportResult{};
        result.failure = ExportFailure::ReadFailed;
        result.reason = e.description;
    } catch (const std::exception& e) {
        result = ExportResult{};
        result.failure = ExportFailure::ReadFailed;
        result.reason = QString::fromLocal8Bit(e.what());
    }
    if (result.failure == ExportFailure::ReadFailed || result.failure == ExportFailure::WriteFailed)
        platform::MsgBox(result.reason, xTitle, platform::vbOKOnly, platform::vbExclamation);
    return result;
}

} // namespace TextExport
