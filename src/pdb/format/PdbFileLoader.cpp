// Opening a database file safely and reading only what its decode needs.
#include "pdb/format/PdbFileLoader.h"

#include "pdb/format/PdbRecordStream.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <cstring>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif
#ifndef Q_OS_WIN
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace pdb {

namespace {

// Reads exactly xCount bytes into xAt; false when the file ends or fails first.
bool ReadExactly(QFile& xFile, char* xAt, qint64 xCount) {
    return xCount == 0 || xFile.read(xAt, xCount) == xCount;
}

// A buffer of xSize bytes, not initialised: the read fills it. The kernel gives a large buffer
// its pages on first touch, one fault and one cleared page at a time; huge pages make the faults
// of a file of megabytes a few hundred times fewer.
QByteArray NewBuffer(qint64 xSize) {
    QByteArray bytes;
    bytes.reserve(qsizetype(xSize)); // exactly: a table holds no slack beyond its file
    bytes.resize(qsizetype(xSize));
#if defined(Q_OS_LINUX) && defined(MADV_HUGEPAGE)
    constexpr quintptr kHuge = quintptr(2) << 20;
    const quintptr begin = (quintptr(bytes.data()) + kHuge - 1) & ~(kHuge - 1);
    const quintptr end = (quintptr(bytes.data()) + quintptr(xSize)) & ~(kHuge - 1);
    if (end > begin)
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#endif
    return bytes;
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

PdbFileLoader::Result PdbFileLoader::Check(const QString& xPath) {
    PdbRecordStream stream;
    if (!stream.Open(xPath) && stream.Error().isEmpty())
        return Load(xPath); // breaks a rule: which one, and where, as the whole read tells it
    Result r;
    r.error = stream.Error();
    if (r.error.isEmpty()) {
        r.size = stream.FileSize();
        r.table = stream.TakeTable();
    }
    return r;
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
    auto cannotRead = [&] {
        r.error = xFile.error() != QFileDevice::NoError ? xFile.errorString()
                                                        : QStringLiteral("the file became shorter while it was read");
        return std::move(r);
    };
    // The header, then the record list it announces, then what the decode needs, read into the
    // table's buffer once it is known how much that is: one buffer, filled by one read.
    const qint64 headerEnd = qMin<qint64>(xSize, kHeaderSize);
    QByteArray start = NewBuffer(headerEnd);
    if (!ReadExactly(xFile, start.data(), headerEnd))
        return cannotRead();
    if (xSize < qint64(kHeaderSize)) {
        r.table = PdbDecoder::Decode(start, xSize, &r.problem);
        return r;
    }
    const qint64 listEnd =
        qMin(xSize, qint64(kHeaderSize) + qint64(kEntrySize) * qFromBigEndian<quint16>(start.constData() + 76));
    start.resize(qsizetype(listEnd));
    if (!ReadExactly(xFile, start.data() + kHeaderSize, listEnd - kHeaderSize))
        return cannotRead();
    if (!PdbDecoder::CheckStart(start, xSize, &r.problem))
        return r;
    const qint64 needed = PdbDecoder::NeededBytes(start, xSize);
    QByteArray bytes = NewBuffer(needed);
    std::memcpy(bytes.data(), start.constData(), size_t(listEnd));
    start = QByteArray();
    if (!ReadExactly(xFile, bytes.data() + listEnd, needed - listEnd))
        return cannotRead();
    r.table = PdbDecoder::Decode(bytes, xSize, &r.problem);
    return r;
}

} // namespace pdb
