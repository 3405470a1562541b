// The exclusive lock beside a database file ("<file>.lock", the lock file of QLockFile, so
// other writers that use it agree): taken for the few milliseconds of a write. It is opened
// without following links and without blocking, and only a regular file is a lock: a named
// pipe, a folder or a link in its place is told, never waited on. Nor is a file with another
// name (a hard link) or another owner: writing the writer's details into it would change a
// file that is not the lock.
#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <memory>

class QLockFile;

namespace pdb::os {

class FileLock {
public:
    enum class Status { Held, Busy, NotAFile, NotOwn, NoSpace, Failed };

    // How long a writer waits for another writer's lock.
    static constexpr int kWriteTimeoutMs = 3000;

    // Takes the lock beside xPath, waiting up to xTimeoutMs while a live writer holds it; a
    // lock left by a writer that died is taken over. Null, with xStatus telling why, when not.
    static std::unique_ptr<FileLock> Take(const QString& xPath, int xTimeoutMs, Status& xStatus);

    // The lock for a writer that replaces the database file xPath whole (which need not exist
    // yet): taken as the engine's writes take it, waiting as long, and with the engine's text
    // for the reason in xError when it is not taken. While it is held, what killed engine
    // writes of the file left beside it is removed.
    static std::unique_ptr<FileLock> TakeForWrite(const QString& xPath, QString& xError);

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
