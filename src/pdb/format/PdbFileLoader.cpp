// Opening a database file safely and reading only what its decode needs.
#include "pdb/format/PdbFileLoader.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#ifndef Q_OS_WIN
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace pdb {

namespace {

// Appends bytes from the file up to xSize in all; false when the file ends or fails first.
bool ReadUpTo(QFile& xFile, QByteArray& xBytes, qint64 xSize) {
    const qsizetype had = xBytes.size();
    if (xSize <= had)
        return true;
    xBytes.reserve(qsizetype(xSize)); // exactly: a table holds no slack beyond its file
    xBytes.resize(qsizetype(xSize));
    const qint64 got = xFile.read(xBytes.data() + had, xSize - had);
    return got == xSize - had;
}

#ifndef Q_OS_WIN

QString NotRegular(mode_t xMode) {
    if (S_ISDIR(xMode))
        return QStringLiteral("file to open is a directory");
    if (S_ISFIFO(xMode))
        return QStringLiteral("it is a named pipe, not a regular file");
    if (S_ISCHR(xMode) || S_ISBLK(xMode))
        return QStringLiteral("it is a device, not a regular file");
    if (S_ISSOCK(xMode))
        return QStringLiteral("it is a socket, not a regular file");
    return QStringLiteral("it is not a regular file");
}

#endif

} // namespace

PdbFileLoader::Result PdbFileLoader::Load(const QString& xPath) {
    Result r;
    QFile file;
    qint64 size = 0;
    if (!OpenRegular(xPath, file, size, r.error))
        return r;
    return Read(file, size);
}

bool PdbFileLoader::OpenRegular(const QString& xPath, QFile& xFile, qint64& xSize, QString& xError) {
#ifdef Q_OS_WIN
    xFile.setFileName(xPath);
    if (QFileInfo(xPath).isDir()) {
        xError = QStringLiteral("file to open is a directory");
        return false;
    }
    if (!xFile.open(QIODevice::ReadOnly)) {
        xError = xFile.errorString();
        return false;
    }
    xSize = xFile.size();
    return true;
#else
    // Without O_NONBLOCK, opening a named pipe waits for a writer. What the name names is
    // checked on the file opened, so nothing can take the name in between.
    const int fd = ::open(QFile::encodeName(xPath).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        xError = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        xError = S_ISREG(st.st_mode) ? QString::fromLocal8Bit(std::strerror(errno)) : NotRegular(st.st_mode);
        ::close(fd);
        return false;
    }
    if (!xFile.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        xError = xFile.errorString();
        ::close(fd);
        return false;
    }
    xSize = qint64(st.st_size);
    return true;
#endif
}

QString PdbFileLoader::NotRegularAt(const QString& xPath) {
#ifdef Q_OS_WIN
    const QFileInfo info(xPath);
    if (info.isSymLink() || !info.exists() || info.isFile())
        return QString();
    return info.isDir() ? QStringLiteral("it is a folder, not a regular file")
                        : QStringLiteral("it is not a regular file");
#else
    struct stat st {};
    if (::lstat(QFile::encodeName(xPath).constData(), &st) != 0 || S_ISREG(st.st_mode) || S_ISLNK(st.st_mode))
        return QString();
    return S_ISDIR(st.st_mode) ? QStringLiteral("it is a folder, not a regular file") : NotRegular(st.st_mode);
#endif
}

PdbFileLoader::Result PdbFileLoader::Read(QFile& xFile, qint64 xSize) {
    Result r;
    r.size = xSize;
    QByteArray bytes;
    auto cannotRead = [&] {
        r.error = xFile.error() != QFileDevice::NoError ? xFile.errorString()
                                                        : QStringLiteral("the file became shorter while it was read");
        return std::move(r);
    };
    // The header, then the record list it announces, then what the decode needs.
    if (!ReadUpTo(xFile, bytes, qMin<qint64>(xSize, kHeaderSize)))
        return cannotRead();
    if (xSize >= qint64(kHeaderSize)) {
        const qint64 listEnd = kHeaderSize + kEntrySize * qFromBigEndian<quint16>(bytes.constData() + 76);
        if (!ReadUpTo(xFile, bytes, qMin(xSize, listEnd)))
            return cannotRead();
        if (!PdbDecoder::CheckStart(bytes, xSize, &r.problem))
            return r;
        if (!ReadUpTo(xFile, bytes, PdbDecoder::NeededBytes(bytes, xSize)))
            return cannotRead();
    }
    r.table = PdbDecoder::Decode(bytes, xSize, &r.problem);
    return r;
}

} // namespace pdb
