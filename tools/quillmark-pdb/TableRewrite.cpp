// Reading a database for a change, and writing it back under its lock.
#include "TableRewrite.h"

#include "Console.h"

#include "pdb/format/PdbFileLoader.h"

#include <QFile>
#include <QFileInfo>

namespace pdbtool {

bool TableRewrite::Read(const QString& xPath, QString& xError) {
    QFile file;
    qint64 size = 0;
    if (!pdb::PdbFileLoader::OpenRegular(xPath, file, size, xError)) {
        xError = QStringLiteral("cannot read %1: %2").arg(ShownEscaped(xPath), xError);
        return false;
    }
    // The stamp of the file opened: one put in its place while this reads is told at the write.
    file_.stamp = pdb::os::StampOf(file);
    pdb::PdbFileLoader::Result read = pdb::PdbFileLoader::Read(file, size);
    if (!read.error.isEmpty()) {
        xError = QStringLiteral("cannot read %1: %2").arg(ShownEscaped(xPath), read.error);
        return false;
    }
    if (!read.table) {
        xError = QStringLiteral("%1 is not a valid database: offset %2: %3")
                     .arg(ShownEscaped(xPath))
                     .arg(read.problem.offset)
                     .arg(ShownEscaped(read.problem.rule));
        return false;
    }
    // The write goes to the file itself: a rename over a symbolic link would replace the link.
    file_.path = QFileInfo(xPath).canonicalFilePath();
    if (file_.path.isEmpty()) {
        xError = QStringLiteral("cannot read %1: it was moved or deleted").arg(ShownEscaped(xPath));
        return false;
    }
    table_ = std::move(read.table);
    file_.header = table_->file.left(pdb::kHeaderSize);
    return true;
}

qint32 TableRewrite::CheckWritable() const {
    file_.writeChecked = false; // asked afresh each time
    return file_.CheckWritable();
}

qint32 TableRewrite::Write(const pdb::PdbTable& xTable) const {
    file_.t = std::make_unique<pdb::PdbTable>(xTable);
    std::unique_ptr<pdb::PdbTable> written;
    pdb::os::FileStamp stamp;
    const qint32 status = file_.Write(written, stamp);
    file_.t.reset();
    return status;
}

} // namespace pdbtool
