// Reading a database for a change, and writing it back under its lock.
#include "TableRewrite.h"

#include "Console.h"

#include "pdb/PdbStatus.h"
#include "pdb/format/PdbFileLoader.h"
#include "pdb/os/FileLock.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

namespace pdbtool {

namespace {

constexpr int kLockTimeoutMs = 3000;

QByteArray ReadHeader(const QString& xPath) {
    QFile f(xPath);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.read(pdb::kHeaderSize);
}

} // namespace

bool TableRewrite::Read(const QString& xPath, QString& xError) {
    QFile file;
    qint64 size = 0;
    if (!pdb::PdbFileLoader::OpenRegular(xPath, file, size, xError)) {
        xError = QStringLiteral("cannot read %1: %2").arg(ShownEscaped(xPath), xError);
        return false;
    }
    // The stamp of the file opened: one put in its place while this reads is told at the write.
    stamp_ = pdb::os::StampOf(file);
    pdb::PdbFileLoader::Result read = pdb::PdbFileLoader::Read(file, size);
    if (!read.error.isEmpty()) {
        xError = QStringLiteral("cannot read %1: %2").arg(ShownEscaped(xPath), read.error);
        return false;
    }
    if (!read.table) {
        xError = QStringLiteral("%1 is not a valid database: offset %2: %3")
                     .arg(ShownEscaped(xPath))
                     .arg(read.problem.offset)
                     .arg(ShownEscaped(read.problem.rule));
        return false;
    }
    // The write goes to the file itself: a rename over a symbolic link would replace the link.
    path_ = QFileInfo(xPath).canonicalFilePath();
    if (path_.isEmpty()) {
        xError = QStringLiteral("cannot read %1: it was moved or deleted").arg(ShownEscaped(xPath));
        return false;
    }
    table_ = std::move(read.table);
    header_ = table_->file.left(pdb::kHeaderSize);
    return true;
}

bool TableRewrite::SameFileAsRead() const {
    return pdb::os::StampOf(path_) == stamp_ && ReadHeader(path_) == header_;
}

qint32 TableRewrite::CheckWritable() const {
    if (!pdb::os::StampOf(path_).exists)
        return pdb::dbErrGone;
    if (!pdb::os::IsWritable(path_))
        return pdb::dbErrReadOnly;
    if (!SameFileAsRead())
        return pdb::dbErrChanged;
    return pdb::dbOK;
}

qint32 TableRewrite::Write(const pdb::PdbTable& xTable) const {
    namespace os = pdb::os;
    os::FileLock::Status taken = os::FileLock::Status::Failed;
    const auto lock = os::FileLock::Take(path_, kLockTimeoutMs, taken);
    switch (taken) {
    case os::FileLock::Status::Held:
        break;
    case os::FileLock::Status::Busy:
        return pdb::dbErrLocked;
    case os::FileLock::Status::NotAFile:
        return pdb::dbErrBadLock;
    case os::FileLock::Status::NoSpace:
        return pdb::dbErrNoSpace;
    case os::FileLock::Status::Failed:
        return pdb::dbErrIO;
    }
    if (const qint32 status = CheckWritable(); status != pdb::dbOK)
        return status;
    // With the lock held no other writer is at work: a temporary file of this file's is what a
    // killed write left.
    os::RemoveLeftTemporaryFiles(path_);
    pdb::PdbHeader written = xTable.header;
    written.modificationDate = pdb::PdbHeader::PalmSeconds(QDateTime::currentDateTimeUtc());
    ++written.modificationNumber;
    switch (os::ReplaceFile(path_, xTable.Encode(written))) {
    case os::WriteResult::Done:
        return pdb::dbOK;
    case os::WriteResult::NoSpace:
        return pdb::dbErrNoSpace;
    case os::WriteResult::Failed:
        break;
    }
    return pdb::dbErrIO;
}

} // namespace pdbtool
