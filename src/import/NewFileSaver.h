// Puts a new file in place safely: the bytes go to a temporary file beside the target,
// are flushed to disk, and only then take the target's name in one step.
#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <functional>

class QFile;

namespace textimport {

class NewFileSaver {
public:
    // Writes the file as it is made: xWrite writes it through the open QFile given and returns
    // false with xError set when it fails. Refuses an existing target unless xReplace, and in any
    // case a read-only one, one that is not a regular file or a link, and one that is any of
    // xProtect (by any name or link). On any failure xError says why and nothing is left behind:
    // no temporary file, the old target (if any) untouched.
    static bool SaveWith(const QString& xPath, bool xReplace,
                         const std::function<bool(QFile& xFile, QString& xError)>& xWrite, QString& xError,
                         const QStringList& xProtect = {});
    // Writes every byte of xBytes to the file SaveWith gives; false with xError naming xPath and
    // the system's reason otherwise.
    static bool WriteBytes(QFile& xFile, QByteArrayView xBytes, const QString& xPath, QString& xError);
};

} // namespace textimport
