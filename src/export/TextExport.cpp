// The delimited-text writer: reads a table through the access layer and writes its lines
// through one buffer into a temporary file that replaces the target when complete.
#include "export/TextExport.h"

#include "pdb/modDB.h"
#include "platform/AppContext.h"
#include "platform/MessageBox.h"
#include "platform/RuntimeError.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QSaveFile>
#include <QStringEncoder>

#include <exception>

namespace TextExport {
namespace {

const QLatin1Char kQuote('"');
const QLatin1Char kComma(',');

QString MsgNotAPdb() { return QStringLiteral(u"The file selected isn´t a PDB"); }

QString Native(const QString& xPath) { return QDir::toNativeSeparators(xPath); }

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
        const bool written = used_ == 0 || file_.write(buffer_.constData(), used_) == used_;
        used_ = 0;
        return written;
    }

private:
    static constexpr qsizetype kBlock = qsizetype(1) << 20;
    QSaveFile& file_;
    QStringEncoder encoder_;
    QByteArray buffer_;
    qsizetype used_ = 0;
};

// A record line read with "," has each String value between quotes and nothing escaped,
// so a quote inside a value cannot be told from an enclosing one by looking at the line
// alone ("a","b" may be one value or two). Lines whose quotes are all enclosing ones go out
// unchanged; for the others the length of every field's text, read once more with a
// delimiter that values do not hold, marks where each value ends.
class CommaQuoter {
public:
    enum Outcome { Done, NeedsLengths, Mismatch };

    explicit CommaQuoter(QList<bool> xIsString) : isString_(std::move(xIsString)) {
        for (bool s : isString_)
            stringCount_ += s ? 1 : 0;
    }

    // Reads the table with a separator no value is expected to hold and keeps the length
    // of each field's text for every record whose values hold a quote.
    bool CollectLengths(QString& xReason) {
        const QString separator = QStringLiteral(u"\u001F\uFDD0\u001E");
        qint16 first = modDB::True;
        QString line;
        qint64 index = 0;
        while (modDB::ReadRecordLine(first, line, separator) != -1) {
            if (line.contains(kQuote)) {
                const QList<QStringView> parts = QStringView(line).split(separator);
                if (parts.size() != isString_.size()) {
                    xReason = QStringLiteral("Record %1 holds characters that keep its values from being told apart.")
                                  .arg(index + 1);
                    return false;
                }
                QList<qsizetype> lengths;
                lengths.reserve(parts.size());
                for (QStringView part : parts)
                    lengths.append(part.size());
                lengths_.insert(index, lengths);
            }
            ++index;
        }
        haveLengths_ = true;
        return true;
    }

    // Doubles the quotes inside the String values of record xIndex's line.
    Outcome Fix(qint64 xIndex, QString& xLine) const {
        if (xLine.count(kQuote) == 2 * stringCount_)
            return Done;
        if (!haveLengths_)
            return NeedsLengths;
        const auto found = lengths_.constFind(xIndex);
        if (found == lengths_.constEnd())
            return Mismatch;
        QString fixed;
        if (!Rebuild(xLine, *found, fixed))
            return Mismatch;
        xLine = fixed;
        return Done;
    }

private:
    bool Rebuild(QStringView xLine, const QList<qsizetype>& xLengths, QString& xOut) const {
        const qsizetype size = xLine.size();
        xOut.reserve(size + size / 4);
        qsizetype p = 0;
        for (qsizetype i = 0; i < isString_.size(); ++i) {
            if (isString_[i]) {
                // The text of a String value is its trimmed text with spaces around it.
                if (p >= size || xLine[p] != kQuote)
                    return false;
                qsizetype q = p + 1;
                while (q < size && xLine[q] == QLatin1Char(' '))
                    ++q;
                q += xLengths[i];
                while (q < size && xLine[q] == QLatin1Char(' '))
                    ++q;
                if (q >= size || xLine[q] != kQuote)
                    return false;
                xOut += kQuote;
                for (QChar c : xLine.mid(p + 1, q - p - 1)) {
                    if (c == kQuote)
                        xOut += kQuote;
                    xOut += c;
                }
                xOut += kQuote;
                p = q + 1;
            } else {
                if (p + xLengths[i] > size)
                    return false;
                xOut += xLine.mid(p, xLengths[i]);
                p += xLengths[i];
            }
            if (i + 1 < isString_.size()) {
                if (p >= size || xLine[p] != kComma)
                    return false;
                xOut += kComma;
                ++p;
            }
        }
        return p == size;
    }

    QList<bool> isString_;
    qsizetype stringCount_ = 0;
    QHash<qint64, QList<qsizetype>> lengths_;
    bool haveLengths_ = false;
};

enum class Pass { Written, NeedsLengths, Failed };

// One pass over the table into a new temporary file beside xTarget, put in place at the end.
Pass WriteTarget(const QString& xTarget, const QString& xDelimiter, const CommaQuoter* xQuoter,
                 ExportResult& xResult) {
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
    if (!writer.WriteLine(modDB::FieldNamesLine(xDelimiter)) || !writer.WriteLine(QStringView()))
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

// True when xTarget is the file that OpenDatabase would open for xPDB.
bool NamesSource(const QString& xPDB, const QString& xTarget) {
    const QString target = QFileInfo(xTarget).canonicalFilePath();
    if (target.isEmpty())
        return false;
    for (const QString& name : {xPDB, xPDB + QStringLiteral(".pdb")}) {
        if (QFileInfo(name).canonicalFilePath() == target)
            return true;
    }
    return false;
}

void WriteTable(const QString& xTarget, const QString& xDelimiter, ExportResult& xResult) {
    const qint32 fields = modDB::FieldCount();
    if (fields <= 0) {
        xResult.failure = ExportFailure::NoFields;
        xResult.reason = QStringLiteral("The table has no fields.");
        return;
    }
    if (xDelimiter != QString(kComma)) {
        xResult.ok = WriteTarget(xTarget, xDelimiter, nullptr, xResult) == Pass::Written;
        return;
    }
    QList<bool> isString;
    isString.reserve(fields);
    for (qint32 i = 0; i < fields; ++i)
        isString.append(modDB::FieldTypeName(i) == QStringLiteral("String"));
    CommaQuoter quoter(std::move(isString));
    Pass pass = WriteTarget(xTarget, xDelimiter, &quoter, xResult);
    if (pass == Pass::NeedsLengths) {
        if (!quoter.CollectLengths(xResult.reason)) {
            xResult.failure = ExportFailure::ReadFailed;
            return;
        }
        pass = WriteTarget(xTarget, xDelimiter, &quoter, xResult);
    }
    xResult.ok = pass == Pass::Written;
}

} // namespace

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
    if (NamesSource(xPDB, xTarget)) {
        result.failure = ExportFailure::SameFile;
        result.reason = QStringLiteral("The target file %1 is the source database itself.").arg(Native(xTarget));
        platform::MsgBox(result.reason, xTitle, platform::vbOKOnly, platform::vbExclamation);
        return result;
    }
    if (!modDB::OpenDatabase(xPDB)) {
        result.failure = ExportFailure::NotAPdb;
        result.reason = QStringLiteral("%1 does not open as a PDB file.").arg(Native(xPDB));
        platform::MsgBox(MsgNotAPdb(), xTitle, platform::vbOKOnly, platform::vbExclamation);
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
