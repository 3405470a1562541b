// libFuzzer target for the file reader: any bytes given to DbOpen must give a handle or
// none, never a crash, and a handle must read every field and sort without fault.
#include "pdb/PdbLibrary.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstddef>
#include <cstdint>

using namespace pdb;

namespace {

// The process ID in the name keeps fuzzing processes running side by side from overwriting each
// other's input. The path is built once and reused by each run.
const QString& InputPath() {
    static const QString path =
        QDir::temp().filePath(QStringLiteral("qm_fuzz_reader_%1.pdb").arg(QCoreApplication::applicationPid()));
    return path;
}

void ReadEverything(PdbLibrary& lib, qint32 h) {
    qint32 fields = 0;
    lib.DbFieldCount(h, fields);
    QString firstName;
    // The loop has no condition of its own: DbAtEnd ends it, asked before any field is read, so a
    // table without records reads none.
    for (lib.DbMoveFirst(h);; lib.DbMoveNext(h)) {
        qint16 atEnd = 0;
        lib.DbAtEnd(h, atEnd);
        if (atEnd)
            break;
        for (qint32 f = 0; f < fields; ++f) {
            Variant type = Variant::Receiver(vtString);
            Variant name = Variant::Receiver(vtString);
            qint32 status = 0;
            // The field index is combined with a selector to ask for the type name or the name;
            // the bare index further down asks for the value.
            lib.DbGetField(h, f | dbSelTypeName, type, status);
            lib.DbGetField(h, f | dbSelName, name, status);
            if (f == 0)
                firstName = name.s;
            static const QString kinds[] = {QStringLiteral("String"),  QStringLiteral("Date"),  QStringLiteral("Byte"),
                                            QStringLiteral("Boolean"), QStringLiteral("Int"),   QStringLiteral("Long"),
                                            QStringLiteral("Single"),  QStringLiteral("Double")};
            // Must stay in the order of kinds, as one index serves both: "Int" at 4 takes a vtInt
            // receiver.
            static const qint32 vts[] = {vtString, vtDate, vtByte, vtBoolean, vtInt, vtLong, vtSingle, vtDouble};
            for (int k = 0; k < 8; ++k)
                if (type.s == kinds[k]) {
                    Variant v = Variant::Receiver(vts[k]);
                    lib.DbGetField(h, f, v, status);
                }
        }
    }
    qint32 sorted = 0;
    // The name is picked up during the walk, so a table without records is not sorted.
    if (!firstName.isEmpty())
        lib.DbSort(h, firstName, sorted);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    {
        // The block closes the file, flushing its buffered bytes before DbOpen reads it by path.
        QFile f(InputPath());
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    PdbLibrary lib;
    qint32 h = 0;
    lib.DbOpen(dbOpenReadWrite, InputPath(), 0, 0, 0, 0, dbOpenExisting, h);
    if (h != 0) {
        ReadEverything(lib, h);
        lib.DbRelease(h);
    }
    return 0;
}
