// Whether two names lead to one file on disk, told by the file's identity rather than by the
// spelling of its names, so links and letter case cannot hide a file from itself.
#pragma once

#include <QString>

namespace platform::os {

// True when both names exist and lead to the same file: the same device and inode where the
// platform has inodes (symbolic and hard links included), else the same canonical path.
bool SameFile(const QString& xFirst, const QString& xSecond);

} // namespace platform::os
