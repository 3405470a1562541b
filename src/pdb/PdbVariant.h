// The typed value that crosses the PDB library: a small variant carrying the
// OLE Automation kinds the access layer uses (plus Double for the engine's own type).
#pragma once

#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

namespace pdb {

// OLE Automation variant type codes.
enum VarType : qint32 {
    vtEmpty = 0,
    vtInt = 2,      // signed 16-bit
    vtLong = 3,     // signed 32-bit
    vtSingle = 4,   // 32-bit float
    vtDouble = 5,   // 64-bit float
    vtDate = 7,     // OLE Automation date (days since 1899-12-30, as double)
    vtString = 8,   // text
    vtBoolean = 11, // 16-bit, -1 true, 0 false
    vtByte = 17,    // unsigned 8-bit
};

// A receiver passed by reference carries its kind OR this flag.
constexpr qint32 vtByRef = 0x4000;

struct Variant {
    qint32 vt = vtEmpty; // the kind, possibly OR vtByRef for a receiver
    qint64 i = 0;        // Int, Long, Byte, Boolean
    double d = 0.0;      // Double, Date
    float f = 0.0f;      // Single
    QString s;           // String
    // A String receiver that sets utf8View gets the stored UTF-8 bytes in utf8 (valid until the
    // handle changes or moves) and s left empty: a reader that writes UTF-8 or its own buffer
    // needs no QString per value.
    bool utf8View = false;
    QByteArrayView utf8;

    qint32 Kind() const { return vt & ~vtByRef; }

    static Variant Receiver(qint32 kind) {
        Variant v;
        v.vt = kind | vtByRef;
        return v;
    }
    static Variant FromString(const QString& x) {
        Variant v;
        v.vt = vtString;
        v.s = x;
        return v;
    }
    static Variant FromDate(double x) {
        Variant v;
        v.vt = vtDate;
        v.d = x;
        return v;
    }
    static Variant FromDouble(double x) {
        Variant v;
        v.vt = vtDouble;
        v.d = x;
        return v;
    }
    static Variant FromByte(quint8 x) {
        Variant v;
        v.vt = vtByte;
        v.i = x;
        return v;
    }
    static Variant FromBoolean(bool x) {
        Variant v;
        v.vt = vtBoolean;
        v.i = x ? -1 : 0;
        return v;
    }
    static Variant FromInt(qint16 x) {
        Variant v;
        v.vt = vtInt;
        v.i = x;
        return v;
    }
    static Variant FromLong(qint32 x) {
        Variant v;
        v.vt = vtLong;
        v.i = x;
        return v;
    }
    static Variant FromSingle(float x) {
        Variant v;
        v.vt = vtSingle;
        v.f = x;
        return v;
    }
};

} // namespace pdb
