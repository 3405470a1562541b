// The engine's OS layer: what a safe write needs from the platform (a file's identity,
// write permission, an exclusive lock beside the file, and replace-by-rename with flushes).
#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>

class QFile;
class QLockFile;

namespace pdb::os {

// The steps of ReplaceFile, in order; the fault hook can fail any of them.
enum class WriteStep { CreateTemp, Write, Flush, Rename };

// Test seam: called before each step of ReplaceFile; returning true makes that step fail
// as the platform call would. An empty hook (the default) fails nothing. Not thread-safe:
// tests set it while no write runs.
using FaultHook = std::function<bool(WriteStep)>;
void SetFaultHook(FaultHook xHook);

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

// The exclusive lock "<file>.lock" beside the file (for a name too long to take ".lock", a
// short name made from it); null when another writer holds it past the timeout. A lock whose
// owner process died is taken over.
std::unique_ptr<QLockFile> LockBeside(const QString& xPath, int xTimeoutMs);

// Replaces the file with xBytes: writes a new file in the same folder (under a short name of
// fixed length), flushes it to stable storage, renames it over the old one and flushes the folder. On failure the old
// file is untouched and the new one removed; returns false.
bool ReplaceFile(const QString& xPath, const QByteArray& xBytes);

} // namespace pdb::os
