// Puts a new file in place safely: the bytes go to a temporary file beside the target,
// are flushed to disk and checked, and only then take the target's name in one step.
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

namespace pdbtool {

class NewFileSaver {
public:
    // Checks the temporary file before it takes the target's name; false with a reason
    // stops the save and removes it.
    using Verifier = std::function<bool(const QString& xTempPath, QString& xReason)>;

    // Refuses an existing target unless xReplace. On failure xError says why and nothing
    // is left behind: no temporary file, the old target (if any) untouched.
    static bool Save(const QString& xPath, const QByteArray& xBytes, bool xReplace, const Verifier& xVerify,
                     QString& xError);
};

} // namespace pdbtool
