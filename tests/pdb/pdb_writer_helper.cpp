// Helper program of the write-safety tests, run as a separate process:
//   write <file> <tag> <count>  adds <count> records "<tag>-<i>", one close each, retrying a
//                               refused close; prints "written <tag>-<i>" or "refused <status>"
//   hold-lock <file>            takes the file's write lock, prints "locked" and waits to be killed
//   set-first <file> <text>     sets the first record's first field to <text>, prints "ready"
//                               just before the close that writes the whole file, then "written"
#include "pdb/PdbLibrary.h"
#include "pdb/os/FileLock.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QThread>

#include <cstdio>

using namespace pdb;

static int Write(const QString& xPath, const QString& xTag, int xCount) {
    PdbLibrary lib;
    for (int i = 0; i < xCount; ++i) {
        const QString value = QStringLiteral("%1-%2").arg(xTag).arg(i);
        for (int attempt = 0;; ++attempt) {
            if (attempt > 10000)
                return 2;
            qint32 h = 0;
            lib.DbOpen(dbOpenReadWrite, xPath, 0, 0, 0, 0, dbOpenExisting, h);
            if (h == 0)
                return 3;
            qint32 s = lib.DbAddRecord(h);
            if (s == dbOK)
                s = lib.DbSetField(h, 0, Variant::FromString(value));
            if (s == dbOK)
                s = lib.DbUpdateRecord(h);
            if (s == dbOK) {
                s = lib.DbClose(h);
            } else {
                lib.DbRelease(h);
            }
            if (s == dbOK) {
                std::printf("written %s\n", qPrintable(value));
                break;
            }
            std::printf("refused %d\n", s);
            // A short random pause keeps the two writers from running in lockstep.
            QThread::usleep(QRandomGenerator::global()->bounded(2000));
        }
    }
    std::fflush(stdout);
    return 0;
}

static int SetFirst(const QString& xPath, const QString& xText) {
    PdbLibrary lib;
    qint32 h = 0;
    lib.DbOpen(dbOpenReadWrite, xPath, 0, 0, 0, 0, dbOpenExisting, h);
    if (h == 0)
        return 3;
    lib.DbMoveFirst(h);
    qint32 s = lib.DbEditRecord(h);
    if (s == dbOK)
        s = lib.DbSetField(h, 0, Variant::FromString(xText));
    if (s == dbOK)
        s = lib.DbUpdateRecord(h);
    if (s != dbOK) {
        lib.DbRelease(h);
        std::printf("refused %d\n", s);
        return 4;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    s = lib.DbClose(h);
    if (s != dbOK) {
        std::printf("refused %d\n", s);
        return 4;
    }
    std::printf("written\n");
    return 0;
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 5 && args[1] == QLatin1String("write"))
        return Write(args[2], args[3], args[4].toInt());
    if (args.size() == 4 && args[1] == QLatin1String("set-first"))
        return SetFirst(args[2], args[3]);
    if (args.size() == 3 && args[1] == QLatin1String("hold-lock")) {
        os::FileLock::Status status = os::FileLock::Status::Failed;
        const auto lock = os::FileLock::Take(args[2], 1000, status);
        std::printf(lock ? "locked\n" : "busy\n");
        std::fflush(stdout);
        if (!lock)
            return 1;
        QThread::sleep(600);
        return 0;
    }
    std::fprintf(stderr, "usage: pdb_writer_helper write <file> <tag> <count> | hold-lock <file>"
                         " | set-first <file> <text>\n");
    return 1;
}
