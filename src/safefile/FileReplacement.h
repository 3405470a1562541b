// A file that takes the place of another safely: it is written under a temporary name beside
// the target, flushed to disk, and only then given the target's name in one step. The target
// rules hold at both ends: no file the writer reads, nothing but a regular file or a link. The
// temporary file goes on every way out, a SIGINT, SIGTERM or SIGHUP included, and one that a
// killed writer left is removed by the next writer in the folder.
#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class QFile;
class QTemporaryFile;

namespace safefile {

class FileReplacement {
public:
    // What stands at the target when the file is put in place.
    enum class Existing { Replace, Refuse };
    // The step that failed; Why() gives the system's reason.
    enum class Failure { None, Refused, Create, Sync, Place, Exists };

    explicit FileReplacement(const QString& xTarget);
    ~FileReplacement(); // removes the temporary file unless it was put in place
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // A file the writer reads: the target must never be it, by any name or link.
    void Protect(const QString& xSource);

    // Creates the temporary file in the target's folder, ".qm-new-<process>-<unique>.tmp",
    // open for reading and writing, once the target has passed the rules (Failure::Refused,
    // Why() saying why, when not). Stale temporaries of that name that no live process holds
    // are removed first.
    bool Create();
    // The same under a name made from xPattern (a file name holding a run of X that becomes
    // unique); no other writer removes it when left.
    bool Create(const QString& xPattern);
    // The temporary file: written through it, or by another writer at TempPath() while open.
    QFile& File();
    QString TempPath() const { return tempPath_; }

    // Flushes the file to disk and gives it the target's name. A regular file it replaces lends
    // its permissions, its group and (when the writer may give it) its owner; a symbolic link
    // at the name is replaced, never followed. The target rules are checked again first. With Refuse, an
    // existing name (a link included) is left alone and Failure::Exists told.
    bool PutInPlace(Existing xExisting);
    // Removes the temporary file.
    void Discard();

    Failure Failed() const { return failure_; }
    QString Why() const { return why_; }

private:
    bool Fail(Failure xFailure, const QString& xWhy);
    bool Place(Existing xExisting);
    QString Refusal() const;

    QString target_;
    QStringList sources_;
    QString tempPath_;
    std::unique_ptr<QTemporaryFile> file_;
    int slot_ = -1; // where the signal handler finds the temporary file's name
    Failure failure_ = Failure::None;
    QString why_;
};

} // namespace safefile
