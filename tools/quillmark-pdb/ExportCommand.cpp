// quillmark-pdb export: a database's table as delimited text, written by the same code as
// the export window, so the bytes are the same.
#include "Commands.h"
#include "Console.h"
#include "ProgressReporter.h"

#include "export/TextExport.h"
#include "pdb/modDB.h"
#include "platform/RuntimeError.h"
#include "platform/os/FileIdentity.h"

#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

namespace pdbtool {

namespace {

const QString kName = QStringLiteral("export");
const QString kTitle = QStringLiteral("quillmark-pdb export");

// Bytes this process has written so far, from /proc; -1 where the system does not tell.
qint64 BytesWritten() {
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : io.readAll().split('\n')) {
        if (line.startsWith("wchar:"))
            return line.mid(6).trimmed().toLongLong();
    }
    return -1;
}

// While the export runs (it reports nothing until it ends), a thread shows on standard error
// how much has been written.
class ExportProgress {
public:
    explicit ExportProgress(qint64 xRecords) {
        if (xRecords <= ProgressReporter::kThreshold || !ErrIsTerminal() || BytesWritten() < 0)
            return;
        const qint64 start = BytesWritten();
        thread_ = std::thread([this, start, xRecords] {
            std::unique_lock lock(mutex_);
            while (!wake_.wait_for(lock, std::chrono::milliseconds(200), [this] { return done_; })) {
                const QByteArray line = QStringLiteral("\rexport: %1 records, %2 KiB written")
                                            .arg(xRecords).arg((BytesWritten() - start) / 1024).toLocal8Bit();
                std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
                std::fflush(stderr);
                shown_ = true;
            }
        });
    }

    ~ExportProgress() {
        if (!thread_.joinable())
            return;
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        wake_.notify_one();
        thread_.join();
        if (shown_)
            std::fputc('\n', stderr);
    }

private:
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool done_ = false;
    bool shown_ = false;
};

// The number of records and the file the access layer opens for xDatabase (it tries more
// than one name); a count of -1 when it does not open.
qint64 CountRecords(const QString& xDatabase, QString& xOpened) {
    try {
        if (!modDB::OpenDatabase(xDatabase))
            return -1;
        xOpened = modDB::CurrentFileName();
        const qint64 count = modDB::RecordCount();
        modDB::CloseDatabase();
        return count;
    } catch (const platform::RuntimeError&) {
        return -1;
    }
}

int RunExport(const CommandLine& xArgs) {
    const QStringList& args = xArgs.Positionals();
    if (args.size() != 2)
        return UsageError(kName, args.size() < 2 ? QStringLiteral("give the DATABASE and the TARGET text file")
                                                 : QStringLiteral("too many arguments"));
    const QString& database = args[0];
    const QString& target = args[1];
    QString delimiter = TextExport::DelimiterFor(0, target);
    if (xArgs.Has(QStringLiteral("delimiter"))) {
        const QString choice = xArgs.Value(QStringLiteral("delimiter"));
        if (choice == QLatin1StringView("tab"))
            delimiter = QStringLiteral("\t");
        else if (choice == QLatin1StringView("comma"))
            delimiter = QStringLiteral(",");
        else
            return UsageError(kName, QStringLiteral("--delimiter takes tab or comma, not \"%1\"").arg(choice));
    }
    if (!QFileInfo(database).isFile() && !QFileInfo(database + QStringLiteral(".pdb")).isFile())
        return Fail(kName, QStringLiteral("%1 does not exist").arg(database));
    QString opened;
    const qint64 records = CountRecords(database, opened);
    // Refused with or without --force; the export checks again against the file it opens.
    if (platform::os::SameFile(opened, target))
        return Fail(kName, TextExport::SameFileReason(target));
    if (!xArgs.Has(QStringLiteral("force")) && QFileInfo::exists(target))
        return Fail(kName, QStringLiteral("%1 already exists (--force replaces it)").arg(target));

    TextExport::ExportResult result;
    {
        ExportProgress progress(records);
        result = TextExport::ExportToText(database, target, delimiter, kTitle);
    }
    if (!result.ok) {
        // The export has already shown its own message for every failure but an empty schema.
        if (result.failure == TextExport::ExportFailure::NoFields)
            return Fail(kName, QStringLiteral("%1 has no fields: nothing to export").arg(database));
        return kExitFailure;
    }
    PrintOut(QStringLiteral("Exported %1 record%2 from %3 to %4 (%5-delimited).")
                 .arg(result.records)
                 .arg(result.records == 1 ? QString() : QStringLiteral("s"))
                 .arg(database, target, delimiter == QLatin1StringView(",") ? QStringLiteral("comma") : QStringLiteral("tab")));
    return kExitOk;
}

} // namespace

CommandDef ExportCommand() {
    return {kName, QStringLiteral("write a database's table as comma- or tab-delimited text"),
            QStringLiteral(
                "Usage: quillmark-pdb export DATABASE TARGET [--delimiter tab|comma] [--force]\n"
                "\n"
                "Writes the table of DATABASE to TARGET exactly as the export window does: the\n"
                "field names, an empty line, then one line per record, each ended by CR LF. With\n"
                "commas every String value is in double quotes (a quote inside it doubled), and so\n"
                "is any other value or name holding a comma, a quote or a line break (\"12,5\");\n"
                "with tabs nothing is quoted. The delimiter is a comma for a .csv TARGET, else a\n"
                "tab. A TARGET that is DATABASE itself (another name, a link) is refused.\n"
                "\n"
                "  --delimiter tab|comma   choose the delimiter whatever TARGET's extension\n"
                "  --force                 replace TARGET if it exists\n"
                "\n"
                "Example: quillmark-pdb export contacts.pdb contacts.csv"),
            {{QStringLiteral("delimiter"), true}, {QStringLiteral("force"), false}}, &RunExport};
}

} // namespace pdbtool
