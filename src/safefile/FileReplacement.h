// A file that takes the place of another safely: it is written under a temporary name beside
// the target, flushed to disk, and only then given the target's name in one step.
#pragma once

#include <QString>

#include <memory>

class QFile;
class QTemporaryFile;

namespace safefile {

class FileReplacement {
public:
    // What stands at the target when the file is put in place.
    enum class Existing { Replace, Refuse };
    // The step that failed; Why() gives the system's reason.
    enum class Failure { None, Create, Sync, Place, Exists };

    explicit FileReplacement(const QString& xTarget);
    ~FileReplacement(); // removes the temporary file unless it was put in place
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // Creates the temporary file in the target's folder, named after xPattern (a file name
    // holding a run of X that becomes unique), open for reading and writing.
    bool Create(const QString& xPattern);
    // The temporary file: written through it, or by another writer at TempPath() while open.
    QFile& File();
    QString TempPath() const { return tempPath_; }

    // Flushes the file to disk and gives it the target's name. A regular file it replaces lends
    // its permissions; a symbolic link at the name is replaced, never followed. With Refuse, an
    // existing name (a link included) is left alone and Failure::Exists told.
    bool PutInPlace(Existing xExisting);
    // Removes the temporary file.
    void Discard();

    Failure Failed() const { return failure_; }
    QString Why() const { return why_; }

private:
    bool Fail(Failure xFailure, const QString& xWhy);
    bool Place(Existing xExisting);

    QString target_;
    QString tempPath_;
    std::unique_ptr<QTemporaryFile> file_;
    Failure failure_ = Failure::None;
    QString why_;
};

} // namespace safefile
