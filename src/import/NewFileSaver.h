// Puts a new file in place safely: the bytes go to a temporary file beside the target,
// are flushed to disk, and only then take the target's name in one step.
#pragma once

#include <QByteArray>
#include <QString>

namespace textimport {

class NewFileSaver {
public:
    // Refuses an existing target unless xReplace, and a read-only one in any case. On failure
    // xError says why and nothing is left behind: no temporary file, the old target (if any)
    // untouched.
    static bool Save(const QString& xPath, const QByteArray& xBytes, bool xReplace, QString& xError);
};

} // namespace textimport
