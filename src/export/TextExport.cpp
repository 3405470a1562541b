// The delimited-text writer: reads a table once through the access layer, which forms each
// record straight into the output block in UTF-8, and writes the blocks into a temporary file
// that takes the target's name when complete (a link at that name is replaced, not followed).
#include "export/TextExport.h"

#include "export/CommaQuoter.h"

#include "pdb/DbSession.h"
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

// Hands the file what has been formatted, in large blocks. The system's 8-bit code page is
// UTF-8 here, so lines are formed straight in it.
class BlockWriter {
public:
    static constexpr std::size_t kBlock = std::size_t(1) << 20;

    explicit BlockWriter(QFile& xFile) : file_(xFile) { block_.reserve(kBlock + (std::size_t(1) << 16)); }

    std::string& Block() { return block_; }

    bool EndLine() {
        block_ += "\r\n";
        return block_.size() < kBlock || Flush();
    }

    bool Flush() {
        const char* data = block_.data();
        qint64 left = qint64(block_.size());
        // A short write (a disk that fills up) leaves the file without a reason; writing the
        // rest makes the system tell it ("No space left on device").
        while (left > 0) {
            const qint64 written = file_.write(data, left);
            if (written <= 0)
                return false;
            data += written;
            left -= written;
        }
        block_.clear();
        return true;
    }

private:
    QFile& file_;
    std::string block_;
};

// The first line: the field names joined by the delimiter, each quoted where a comma file needs it.
QString NamesLine(const QString& xDelimiter) {
    if (xDelimiter != QString(kComma))
        return modDB::FieldNamesLine(xDelimiter);
    QStringList names;
    for (qint32 i = 0, fields = modDB::FieldCount(); i < fields; ++i)
        names.append(modDB::FieldName(i));
    return CommaQuoter::NamesLine(names);
}

// Appends the next record's line to the block; false past the last record.
bool NextLine(qint16& xFirst, const QString& xDelimiter, std::string& xBlock) {
    if (xDelimiter.size() == 1 && xDelimiter[0].unicode() < 0x80) {
        const char delimiter = char(xDelimiter[0].unicode());
        return modDB::AppendRecordLineUtf8(xFirst, xBlock, delimiter, delimiter == ',') != -1;
    }
    QString line;
    if (modDB::ReadRecordLine(xFirst, line, xDelimiter) == -1)
        return false;
    xBlock += line.toStdString();
    return true;
}

// One pass over the table into a new temporary file beside xTarget, put in place at the end.
void WriteTable(const QString& xTarget, const QString& xDelimiter, const ExportHooks& xHooks, ExportResult& xResult) {
    if (modDB::FieldCount() <= 0) {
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
    replacement.Protect(modDB::CurrentFileName());
    if (!replacement.Create())
        return fail(replacement.Why());
    QFile& file = replacement.File();

    BlockWriter writer(file);
    writer.Block() += NamesLine(xDelimiter).toStdString();
    if (!writer.EndLine() || !writer.EndLine())
        return fail(file.errorString());

    const qint64 total = xHooks.progress ? modDB::RecordCount() : 0;
    qint16 first = modDB::True;
    qint64 count = 0;
    while (NextLine(first, xDelimiter, writer.Block())) {
        if (!writer.EndLine())
            return fail(file.errorString());
        if (++count % 4096 == 0 && xHooks.progress)
            xHooks.progress(count, total);
    }
    if (!writer.Flush() || !file.flush())
        return fail(file.errorString());
    // A link at the target's name is replaced, not followed.
    if (!replacement.PutInPlace(safefile::FileReplacement::Existing::Replace))
        return fail(replacement.Why());
    if (xHooks.progress)
        xHooks.progress(count, total);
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
    // The export changes nothing in the database: the session lets it go on every way out.
    modDB::DbSession session(xPDB);
    const bool opened = session.IsOpen();
    if (xHooks.checkSource) {
        bool go = false;
        try {
            go = xHooks.checkSource(opened ? modDB::CurrentFileName() : QString(), opened ? modDB::RecordCount() : -1);
        } catch (const platform::RuntimeError&) {
        }
        if (!go) {
            result.failure = ExportFailure::Refused;
            return result;
        }
    }
    if (!opened) {
        result.failure = ExportFailure::NotAPdb;
        result.reason = QStringLiteral("%1 does not open as a PDB file.").arg(Native(xPDB));
        platform::MsgBox(MsgNotAPdb(), xTitle, platform::vbOKOnly, platform::vbExclamation);
        return result;
    }
    // The file the access layer actually opened (it may have tried several names), compared
    // by identity: another spelling or a link of it would be replaced by the export.
    if (safefile::SameFile(modDB::CurrentFileName(), xTarget)) {
        result.failure = ExportFailure::SameFile;
        result.reason = SameFileReason(xTarget);
        platform::MsgBox(result.reason, xTitle, platform::vbOKOnly, platform::vbExclamation);
        return result;
    }
    try {
        WriteTable(xTarget, xDelimiter, xHooks, result);
    } catch (const platform::RuntimeError& e) {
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
