// The exclusive lock beside a database file ("<file>.lock", the lock file of QLockFile, so
// other writers that use it agree): taken for the few milliseconds of a write. It is opened
// without following links and without blocking, and only a regular file is a lock: a named
// pipe, a folder or a link in its place is told, never waited on.
#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <memory>

class QLockFile;

namespace pdb::os {

class FileLock {
public:
    enum class Status { Held, Busy, NotAFile, NoSpace, Failed };

    // Takes the lock beside xPath, waiting up to xTimeoutMs while a live writer holds it; a
    // lock left by a writer that died is taken over. Null, with xStatus telling why, when not.
    static std::unique_ptr<FileLock> Take(const QString& xPath, int xTimeoutMs, Status& xStatus);

    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    // Removes the lock file and lets the lock go.
    ~FileLock();

private:
    FileLock() = default;

    QByteArray path_;
    int fd_ = -1;
#ifdef Q_OS_WIN
    std::unique_ptr<QLockFile> lock_;
#endif
};

} // namespace pdb::os
