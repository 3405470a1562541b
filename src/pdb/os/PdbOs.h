// The engine's OS layer: what a safe write needs from the platform (a file's identity,
// write permission, an exclusive lock beside the file, and replace-by-rename with flushes).
#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <cerrno>
#include <functional>
#include <memory>

class QFile;

namespace pdb::os {

// The steps of a write, in order; the fault hook can fail any of them.
enum class WriteStep { Lock, CreateTemp, Write, Flush, Rename };

// Test seam: called before each step of a write; returning true makes that step fail as the
// platform call would, with the error xError (EIO by default, ENOSPC for a full disk). An
// empty hook (the default) fails nothing. Not thread-safe: tests set it while no write runs.
using FaultHook = std::function<bool(WriteStep)>;
void SetFaultHook(FaultHook xHook, int xError = EIO);
// For the layer's own steps: true (with errno set) when the hook fails this step.
bool Faulted(WriteStep xStep);

// True for the errors of a full disk or an exhausted quota.
bool IsNoSpace(int xError);

// What tells one version of a file from another without reading it: a rename-replace
// gives a new inode, any write a new size or modification time.
struct FileStamp {
    bool exists = false;
    qint64 size = -1;
    qint64 mtimeNs = 0;
    quint64 inode = 0;
    quint64 device = 0;
    bool operator==(const FileStamp&) const = default;
};
FileStamp StampOf(const QString& xPath);
// The stamp of a file open for reading (the one actually read, whatever its name now names).
FileStamp StampOf(const QFile& xFile);

// True when the file and its folder can be written. A file or folder without any write
// permission bit counts as read-only even for a user (such as root) whom the system would let write.
bool IsWritable(const QString& xPath);

// The lock file beside the file: "<file>.lock", or for a name too long to take ".lock", a
// short name made from the file's.
QString LockNameBeside(const QString& xPath);

// Removes what a write of this file that was killed midway left: its temporary files beside
// it (this program's names for this file only, never a link's target). Call only while holding
// the file's lock, when no live writer of the file has one.
void RemoveLeftTemporaryFiles(const QString& xPath);

// Gives the new file open at xNewFd what it keeps of the regular file xOldFile it is to replace:
// its permissions, its group (when the writer belongs to it) and its owner (when the writer may
// give files away). A group that cannot be kept lends none of its permissions to the writer's
// own. Without such an old file, the new one gets xModeIfNew. xFollow: a link at xOldFile
// lends its destination's (else nothing). POSIX only; a no-op elsewhere.
void GiveAttributesOf(const QByteArray& xOldFile, int xNewFd, unsigned xModeIfNew, bool xFollow);

enum class WriteResult { Done, NoSpace, Failed };

// Replaces the file with xBytes: writes a new file in the same folder (under a short name of
// fixed length), flushes it to stable storage, renames it over the old one and flushes the
// folder. On failure the old file is untouched and the new one removed.
WriteResult ReplaceFile(const QString& xPath, const QByteArray& xBytes);

} // namespace pdb::os
