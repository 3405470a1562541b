// The delimited-text writer: reads a table through the access layer and writes its lines
// through one buffer into a temporary file that replaces the target when complete.
#include "export/TextExport.h"

#include "export/CommaQuoter.h"

#include "pdb/modDB.h"
#include "platform/AppContext.h"
#include "platform/MessageBox.h"
#include "platform/RuntimeError.h"
#include "platform/os/FileIdentity.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QStringList>
#include <QSaveFile>
#include <QStringEncoder>

#include <exception>

namespace TextExport {
namespace {

const QLatin1Char kComma(',');

QString MsgNotAPdb() { return QStringLiteral(u"The file selected isn´t a PDB"); }

QString Native(const QString& xPath) { return QDir::toNativeSeparators(xPath); }

// Closing a database that nothing has changed writes nothing, so a failure cannot matter.
void CloseQuietly() {
    try {
        modDB::CloseDatabase();
    } catch (const platform::RuntimeError&) {
    }
}

// Encodes lines in the system's 8-bit code page, ends each with CR LF, and hands them to
// the file in large blocks.
class LineWriter {
public:
    explicit LineWriter(QSaveFile& xFile) : file_(xFile), encoder_(QStringConverter::System) {
        buffer_.resize(2 * kBlock);
    }

    bool WriteLine(QStringView xLine) {
        const qsizetype need = encoder_.requiredSpace(xLine.size()) + 2;
        if (used_ + need > buffer_.size()) {
            if (!Flush())
                return false;
            if (need > buffer_.size())
                buffer_.resize(need);
        }
        char* end = encoder_.appendToBuffer(buffer_.data() + used_, xLine);
        *end++ = '\r';
        *end++ = '\n';
        used_ = end - buffer_.data();
        return used_ < kBlock || Flush();
    }

    bool Flush() {
        const char* data = buffer_.constData();
        qsizetype left = used_;
        used_ = 0;
        // A short write (a disk that fills up) leaves the file without a reason; writing the
        // rest makes the system tell it ("No space left on device").
        while (left > 0) {
            const qint64 written = file_.write(data, left);
            if (written <= 0)
                return false;
            data += written;
            left -= written;
        }
        return true;
    }

private:
    static constexpr qsizetype kBlock = qsizetype(1) << 20;
    QSaveFile& file_;
    QStringEncoder encoder_;
    QByteArray buffer_;
    qsizetype used_ = 0;
};

enum class Pass { Written, NeedsLengths, Failed };

// One pass over the table into a new temporary file beside xTarget, put in place at the end.
Pass WriteTarget(const QString& xTarget, const QString& xNames, const QString& xDelimiter,
                 const CommaQuoter* xQuoter, ExportResult& xResult) {
    QSaveFile file(xTarget);
    auto fail = [&](const QString& xWhy) {
        file.cancelWriting();
        xResult.failure = ExportFailure::WriteFailed;
        xResult.reason = QStringLiteral("The file %1 could not be written: %2").arg(Native(xTarget), xWhy);
        return Pass::Failed;
    };
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail(file.errorString());

    LineWriter writer(file);
    if (!writer.WriteLine(xNames) || !writer.WriteLine(QStringView()))
        return fail(file.errorString());

    qint16 first = modDB::True;
    QString line;
    qint64 count = 0;
    while (modDB::ReadRecordLine(first, line, xDelimiter) != -1) {
        if (xQuoter) {
            const CommaQuoter::Outcome outcome = xQuoter->Fix(count, line);
            if (outcome == CommaQuoter::NeedsLengths) {
                file.cancelWriting();
                return Pass::NeedsLengths;
            }
            if (outcome == CommaQuoter::Mismatch) {
                file.cancelWriting();
                xResult.failure = ExportFailure::ReadFailed;
                xResult.reason = QStringLiteral("Record %1 did not read the same twice.").arg(count + 1);
                return Pass::Failed;
            }
        }
        if (!writer.WriteLine(line))
            return fail(file.errorString());
        ++count;
    }
    if (!writer.Flush())
        return fail(file.errorString());
    if (!file.commit())
        return fail(file.errorString());
    xResult.records = count;
    return Pass::Written;
}

void WriteTable(const QString& xTarget, const QString& xDelimiter, ExportResult& xResult) {
    const qint32 fields = modDB::FieldCount();
    if (fields <= 0) {
        xResult.failure = ExportFailure::NoFields;
        xResult.reason = QStringLiteral("The table has no fields.");
        return;
    }
    if (xDelimiter != QString(kComma)) {
        xResult.ok = WriteTarget(xTarget, modDB::FieldNamesLine(xDelimiter), xDelimiter, nullptr, xResult)
                     == Pass::Written;
        return;
    }
    QList<bool> isString;
    QStringList names;
    isString.reserve(fields);
    for (qint32 i = 0; i < fields; ++i) {
        isString.append(modDB::FieldTypeName(i) == QStringLiteral("String"));
        names.append(modDB::FieldName(i));
    }
    const QString namesLine = CommaQuoter::NamesLine(names);
    CommaQuoter quoter(std::move(isString));
    Pass pass = WriteTarget(xTarget, namesLine, xDelimiter, &quoter, xResult);
    if (pass == Pass::NeedsLengths) {
        if (!quoter.CollectLengths(xResult.reason)) {
            xResult.failure = ExportFailure::ReadFailed;
            return;
        }
        pass = WriteTarget(xTarget, namesLine, xDelimiter, &quoter, xResult);
    }
    xResult.ok = pass == Pass::Written;
}

} // namespace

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

ExportResult ExportToText(const QString& xPDB, const QString& xTarget, const QString& xDelimiter,
                          const QString& xTitle) {
    ExportResult result;
    if (!modDB::OpenDatabase(xPDB)) {
        result.failure = ExportFailure::NotAPdb;
        result.reason = QStringLiteral("%1 does not open as a PDB file.").arg(Native(xPDB));
        platform::MsgBox(MsgNotAPdb(), xTitle, platform::vbOKOnly, platform::vbExclamation);
        return result;
    }
    // The file the access layer actually opened (it may have tried several names), compared
    // by identity: another spelling or a link of it would be replaced by the export.
    if (platform::os::SameFile(modDB::CurrentFileName(), xTarget)) {
        result.failure = ExportFailure::SameFile;
        result.reason = SameFileReason(xTarget);
        platform::MsgBox(result.reason, xTitle, platform::vbOKOnly, platform::vbExclamation);
        CloseQuietly();
        return result;
    }
    try {
        WriteTable(xTarget, xDelimiter, result);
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
    try {
        modDB::CloseDatabase();
    } catch (const platform::RuntimeError& e) {
        // Nothing was changed, so a failure here does not touch the file written.
        platform::MsgBox(e.description, xTitle, platform::vbOKOnly, platform::vbExclamation);
    }
    return result;
}

} // namespace TextExport
