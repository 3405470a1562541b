// The rules for a name a writer is about to put a new file at: never a file the writer reads,
// never anything but a regular file or a link (a folder, a named pipe, a device or a socket is
// left alone), never a read-only file.
#pragma once

#include <QString>

namespace safefile {

// True when both names exist and lead to one file: the same device and inode where the platform
// has them (symbolic and hard links followed), else the same canonical path.
bool SameFile(const QString& xFirst, const QString& xSecond);

// What stands at xPath when it is neither a regular file nor a symbolic link (a link is not
// followed): "it is a named pipe, not a regular file" and the like; empty otherwise, and when
// nothing stands there.
QString NotRegularAt(const QString& xPath);

// What xPath leads to (links followed) when it is there but not a regular file: "it is a
// folder, not a regular file" and the like; empty for a regular file and for nothing at all.
QString NotRegularBehind(const QString& xPath);

// Why no writer may replace xTarget: what stands there when it is not a regular file or a link,
// or "it is read-only". Empty when it may be replaced (or nothing stands there).
QString TargetRefusal(const QString& xTarget);

} // namespace safefile
