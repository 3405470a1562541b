// Shared helpers of the engine tests: opening a file, reading records as QVariants,
// and a small table with every type.
#pragma once

#include "fixtures/PdbFixture.h"
#include "pdb/PdbLibrary.h"

#include <QVariant>
#include <QtTest>

namespace enginetest {

// Opens an existing file for reading and writing and returns its handle, or -1 when the library
// reports anything but dbOK. The other helpers take that handle, so a test should check it before
// going on.
inline qint32 Open(pdb::PdbLibrary& xLib, const QString& xPath) {
    qint32 h = -1;
    const qint32 s = xLib.DbOpen(pdb::dbOpenReadWrite, xPath, 0, 0, 0, 0, pdb::dbOpenExisting, h);
    return s == pdb::dbOK ? h : -1;
}

// Wraps a fixture value in the library's variant. The integer kinds and Boolean set the kind and
// the integer member by hand; a code with no case of its own is treated as Double.
inline pdb::Variant ToVariant(quint8 xType, const QVariant& x) {
    using pdb::Variant;
    switch (xType) {
    case PdbFixture::String:
        return Variant::FromString(x.toString());
    case PdbFixture::Date:
        return Variant::FromDate(x.toDouble());
    case PdbFixture::Byte: {
        Variant v;
        v.vt = pdb::vtByte;
        v.i = x.toLongLong();
        return v;
    }
    case PdbFixture::Boolean: {
        Variant v;
        v.vt = pdb::vtBoolean;
        v.i = x.toLongLong();
        return v;
    }
    case PdbFixture::Int: {
        Variant v;
        v.vt = pdb::vtInt;
        v.i = x.toLongLong();
        return v;
    }
    case PdbFixture::Long: {
        Variant v;
        v.vt = pdb::vtLong;
        v.i = x.toLongLong();
        return v;
    }
    case PdbFixture::Single:
        return Variant::FromSingle(x.toFloat());
    default:
        return Variant::FromDouble(x.toDouble());
    }
}

inline qint32 KindOf(quint8 xType) {
    // Indexed by type code, so the order must follow the codes 1 to 8; slot 0 stands for no type,
    // and codes above 8 also give 0.
    static const qint32 kinds[] = {0,          pdb::vtString, pdb::vtDate,   pdb::vtByte,  pdb::vtBoolean,
                                   pdb::vtInt, pdb::vtLong,   pdb::vtSingle, pdb::vtDouble};
    return xType <= 8 ? kinds[xType] : 0;
}

// A field's value of the current record, as the QVariant a fixture would take
// (Boolean as -1/0, Single as float).
inline QVariant Get(pdb::PdbLibrary& xLib, qint32 xHandle, qint32 xField, quint8 xType) {
    // The receiver is given the expected kind before the call, so xType must be the field's real
    // type.
    pdb::Variant v = pdb::Variant::Receiver(KindOf(xType));
    qint32 status = 0;
    // A failed read gives an invalid QVariant, which a test can tell from a stored zero or empty
    // text.
    if (xLib.DbGetField(xHandle, xField, v, status) != pdb::dbOK)
        return QVariant();
    switch (xType) {
    case PdbFixture::String:
        return v.s;
    case PdbFixture::Date:
    case PdbFixture::Double:
        return v.d;
    case PdbFixture::Single:
        return v.f;
    default:
        return v.i;
    }
}

inline QString TypeNameOf(pdb::PdbLibrary& xLib, qint32 xHandle, qint32 xField) {
    pdb::Variant v = pdb::Variant::Receiver(pdb::vtString);
    qint32 status = 0;
    // The selector is combined with the field index, so the same call returns the name of the
    // field's type in place of its value.
    xLib.DbGetField(xHandle, xField | pdb::dbSelTypeName, v, status);
    return v.s;
}

inline quint8 TypeCode(const QString& xName) {
    // The position in the list is the code: "Long" is at 6. The empty first entry makes the
    // numbering start at 1, and an unknown name turns indexOf's -1 into 0.
    static const QStringList names = {QString(),
                                      QStringLiteral("String"),
                                      QStringLiteral("Date"),
                                      QStringLiteral("Byte"),
                                      QStringLiteral("Boolean"),
                                      QStringLiteral("Int"),
                                      QStringLiteral("Long"),
                                      QStringLiteral("Single"),
                                      QStringLiteral("Double")};
    return quint8(qMax(0, names.indexOf(xName)));
}

// Every record of the table in order, each as its unique ID followed by its values.
inline QList<QVariantList> ReadAll(pdb::PdbLibrary& xLib, qint32 xHandle) {
    QList<QVariantList> rows;
    qint32 fields = 0;
    xLib.DbFieldCount(xHandle, fields);
    // Reading starts at the first record whatever was current before, and leaves the table at its
    // end; a caller that needs its position must move back.
    xLib.DbMoveFirst(xHandle);
    for (;;) {
        qint16 atEnd = 0;
        // The end is tested before a record is read, so an empty table gives an empty list.
        xLib.DbAtEnd(xHandle, atEnd);
        if (atEnd)
            break;
        qint32 id = 0;
        xLib.DbRecordId(xHandle, id);
        QVariantList row{id};
        for (qint32 f = 0; f < fields; ++f)
            row.append(Get(xLib, xHandle, f, TypeCode(TypeNameOf(xLib, xHandle, f))));
        rows.append(row);
        xLib.DbMoveNext(xHandle);
    }
    return rows;
}

// Goes through ReadAll, so it moves the current record to the end as well.
inline QList<qint32> Ids(pdb::PdbLibrary& xLib, qint32 xHandle) {
    QList<qint32> ids;
    for (const auto& row : ReadAll(xLib, xHandle))
        ids.append(row.first().toInt());
    return ids;
}

// A small table with one field of each type.
inline PdbFixture AllTypes() {
    PdbFixture f;
    f.AddField(QStringLiteral("Name"), PdbFixture::String)
        .AddField(QStringLiteral("Born"), PdbFixture::Date)
        .AddField(QStringLiteral("Level"), PdbFixture::Byte)
        .AddField(QStringLiteral("Active"), PdbFixture::Boolean)
        .AddField(QStringLiteral("Qty"), PdbFixture::Int)
        .AddField(QStringLiteral("Points"), PdbFixture::Long)
        .AddField(QStringLiteral("Price"), PdbFixture::Single)
        .AddField(QStringLiteral("Ratio"), PdbFixture::Double);
    // The records hold edge values: Byte 0 and 255, both ends of Int and Long, the earliest date
    // -657434, a negative zero and non-ASCII text. The lowest Long is written as -2147483647 - 1
    // because 2147483648 does not fit an int literal.
    f.AddRecord({QStringLiteral("Ana Souza"), 29221.5, 7, 1, -12, 100000, 9.5f, 0.25});
    f.AddRecord({QStringLiteral("Bruno Lee"), 36000.0, 255, 0, 32767, -2147483647 - 1, -1.25f, 1e300});
    f.AddRecord({QStringLiteral("Zoë Ändersson"), -657434.0, 0, 1, -32768, 2147483647, 3.0e38f, -0.0});
    return f;
}

} // namespace enginetest
