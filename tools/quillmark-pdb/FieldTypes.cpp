// Field type codes and names, and the checks on names and texts the file format sets.
#include "FieldTypes.h"

#include <QSet>

namespace pdbtool {

namespace {

// Turns field type codes into names and back, and checks names, schemas and raw bytes against the
// format's rules. Both directions read this one table, where the code is the index, so its order
// has to follow the type codes, with slot 0 as a filler before String. IsValidSchema runs the name
// check on one field after another, and ParseFieldSpec looks its type up through TypeFromName. The
// checks stop at the first problem and leave its reason in xReason.
const char* const kTypeNames[] = {nullptr, "String", "Date", "Byte", "Boolean", "Int", "Long", "Single", "Double"};

} // namespace

bool IsFieldType(quint8 xCode) { return xCode >= ftString && xCode <= ftDouble; }

// The range test comes before the table is indexed, so an unknown code gives an empty string
// instead of a read outside the names.
QString TypeName(quint8 xCode) {
    return IsFieldType(xCode) ? QString::fromLatin1(kTypeNames[xCode]) : QString();
}

// On failure xCode keeps its old value, so a caller has to look at the result first.
bool TypeFromName(QStringView xName, quint8& xCode) {
    for (quint8 code = ftString; code <= ftDouble; ++code) {
        if (xName == QLatin1StringView(kTypeNames[code])) {
            xCode = code;
            return true;
        }
    }
    return false;
}

QString TypeNameList() {
    QStringList names;
    for (quint8 code = ftString; code <= ftDouble; ++code)
        names << TypeName(code);
    return names.join(QStringLiteral(", "));
}

bool HasControlCharacter(QStringView xText) {
    for (const QChar c : xText) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7F)
            return true;
    }
    return false;
}

bool IsValidFieldName(const QString& xName, QString& xReason) {
    if (xName.isEmpty()) {
        xReason = QStringLiteral("a field name is empty");
        return false;
    }
    if (HasControlCharacter(xName)) {
        xReason = QStringLiteral("the field name \"%1\" holds a control character").arg(xName);
        return false;
    }
    if (xName.contains(QLatin1Char(','))) {
        xReason = QStringLiteral("the field name \"%1\" holds a comma").arg(xName);
        return false;
    }
    // The limit counts UTF-8 bytes, not characters: "é" takes two. The message shows just the
    // first 20 UTF-16 units, to stay short.
    if (xName.toUtf8().size() > kMaxNameBytes) {
        xReason = QStringLiteral("the field name \"%1...\" is longer than %2 bytes").arg(xName.left(20)).arg(kMaxNameBytes);
        return false;
    }
    return true;
}

// An empty list passes, so a caller that needs at least one field has to test for that itself.
bool IsValidSchema(const QList<FieldDef>& xFields, QString& xReason) {
    if (xFields.size() > kMaxFields) {
        xReason = QStringLiteral("%1 fields, more than the %2 a table can hold").arg(xFields.size()).arg(kMaxFields);
        return false;
    }
    QSet<QString> seen;
    for (const FieldDef& field : xFields) {
        if (!IsValidFieldName(field.name, xReason))
            return false;
        if (!IsFieldType(field.type)) {
            xReason = QStringLiteral("the field \"%1\" has no valid type").arg(field.name);
            return false;
        }
        // The comparison is exact, so "Name" and "name" count as two different fields.
        if (seen.contains(field.name)) {
            xReason = QStringLiteral("two fields are named \"%1\"").arg(field.name);
            return false;
        }
        seen.insert(field.name);
    }
    return true;
}

bool ParseFieldSpec(const QString& xSpec, FieldDef& xField, QString& xReason) {
    const qsizetype colon = xSpec.lastIndexOf(QLatin1Char(':'));
    if (colon < 0) {
        xReason = QStringLiteral("\"%1\" is not NAME:TYPE").arg(xSpec);
        return false;
    }
    xField.name = xSpec.left(colon);
    const QString type = xSpec.mid(colon + 1);
    if (!TypeFromName(type, xField.type)) {
        xReason = QStringLiteral("\"%1\" is not a field type (one of %2)").arg(type, TypeNameList());
        return false;
    }
    return true;
}

// A failed sequence returns its own start, so a character cut off at the end is left out whole:
// "abc" followed by E2 82 gives 3.
qsizetype ValidUtf8Prefix(const char* xData, qsizetype xSize) {
    const auto* p = reinterpret_cast<const unsigned char*>(xData);
    qsizetype i = 0;
    while (i < xSize) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int extra = 0;
        quint32 cp = 0;
        // C0, C1 and F5 upward are missing from the ranges because no valid sequence starts with
        // them.
        if (c >= 0xC2 && c <= 0xDF) { extra = 1; cp = c & 0x1F; }
        else if (c >= 0xE0 && c <= 0xEF) { extra = 2; cp = c & 0x0F; }
        else if (c >= 0xF0 && c <= 0xF4) { extra = 3; cp = c & 0x07; }
        else return i;
        for (int k = 1; k <= extra; ++k) {
            if (i + k >= xSize || (p[i + k] & 0xC0) != 0x80)
                return i;
            // Each following byte adds six bits: E2 82 AC starts with 2, becomes 0x82, then
            // 0x20AC, the euro sign.
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF))
            || (cp >= 0xD800 && cp <= 0xDFFF))
            return i;
        i += extra + 1;
    }
    return i;
}

} // namespace pdbtool
