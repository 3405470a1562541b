// modDB, the access layer over the PDB library: one current handle for the process,
// record lines for display and export, and typed writes from text.
#include "pdb/modDB.h"

#include "pdb/PdbLibrary.h"
#include "pdb/TextForms.h"
#include "platform/AppContext.h"
#include "platform/MessageBox.h"
#include "platform/RuntimeError.h"

#include <QDir>
#include <QFileInfo>
#include <QLatin1StringView>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string>
#include <string_view>

namespace modDB {

namespace {

qint32 gCurrentHandle = 0;
QString gCurrentName;    // the name that opened gCurrentHandle
qint32 gWriteStatus = 0; // the library's status that ended the last WriteFieldValue

// The library's access object: made on first use, kept until the process ends.
pdb::PdbLibrary& Library() {
    static pdb::PdbLibrary library;
    return library;
}

// A failure status of the library reaches the caller as a runtime error.
void Check(qint32 xStatus) {
    if (xStatus != pdb::dbOK)
        throw platform::RuntimeError(platform::errPdbLibrary + xStatus, QStringLiteral("PdbLibrary"),
                                     pdb::DbStatusText(xStatus));
}

void ShowError(const QString& xText) {
    platform::MsgBox(xText, QStringLiteral("Error"), platform::vbOKOnly, platform::vbExclamation);
}

QString TypeNameOf(qint32 xIndex) {
    pdb::Variant name = pdb::Variant::Receiver(pdb::vtString);
    qint32 status = 0;
    Check(Library().DbGetField(gCurrentHandle, xIndex | pdb::dbSelTypeName, name, status));
    return std::move(name.s);
}

// The seven type names this layer knows, told apart by length first: this runs for every
// field of every record.
enum class FieldKind { String, Date, Byte, Boolean, Int, Long, Single, Other };

FieldKind KindOf(const QString& xType) {
    const char16_t* t = reinterpret_cast<const char16_t*>(xType.constData());
    auto is = [t](std::u16string_view xName) {
        return std::memcmp(t, xName.data(), xName.size() * sizeof(char16_t)) == 0;
    };
    switch (xType.size()) {
    case 3:
        return is(u"Int") ? FieldKind::Int : FieldKind::Other;
    case 4:
        if (is(u"Date"))
            return FieldKind::Date;
        if (is(u"Byte"))
            return FieldKind::Byte;
        return is(u"Long") ? FieldKind::Long : FieldKind::Other;
    case 6:
        if (is(u"String"))
            return FieldKind::String;
        return is(u"Single") ? FieldKind::Single : FieldKind::Other;
    case 7:
        return is(u"Boolean") ? FieldKind::Boolean : FieldKind::Other;
    default:
        return FieldKind::Other;
    }
}

// Appends one field's text of the current record to xOut, trimmed of spaces. Lines are built
// in a reused UTF-16 buffer so a record costs one allocation, for the finished line.
void AppendFieldText(std::u16string& xOut, qint32 xIndex, FieldKind xKind, bool xQuote) {
    auto read = [xIndex](qint32 kind) {
        pdb::Variant v = pdb::Variant::Receiver(kind);
        qint32 status = 0;
        Check(Library().DbGetField(gCurrentHandle, xIndex, v, status));
        return v;
    };
    auto integer = [&xOut](qint64 xValue) {
        char buf[24];
        const auto r = std::to_chars(buf, buf + sizeof buf, xValue);
        for (const char* c = buf; c < r.ptr; ++c)
            xOut.push_back(char16_t(*c));
    };
    auto room = [&xOut](std::size_t xMax, auto xPut) {
        const std::size_t at = xOut.size();
        xOut.resize(at + xMax);
        char16_t* end = xPut(xOut.data() + at);
        xOut.resize(std::size_t(end - xOut.data()));
    };
    const std::size_t start = xOut.size();
    switch (xKind) {
    case FieldKind::String: {
        const pdb::Variant v = read(pdb::vtString);
        // The quotes come before the trimming, so spaces inside them stay.
        if (xQuote)
            xOut.push_back(u'"');
        xOut.append(reinterpret_cast<const char16_t*>(v.s.constData()), std::size_t(v.s.size()));
        if (xQuote)
            xOut.push_back(u'"');
        break;
    }
    case FieldKind::Date: {
        const double d = read(pdb::vtDate).d;
        room(textforms::kMaxDateChars, [d](char16_t* p) { return textforms::PutDate(p, d); });
        break;
    }
    case FieldKind::Byte: integer(read(pdb::vtByte).i); break;
    case FieldKind::Int: integer(read(pdb::vtInt).i); break;
    case FieldKind::Long: integer(read(pdb::vtLong).i); break;
    case FieldKind::Single: {
        const float f = read(pdb::vtSingle).f;
        room(textforms::kMaxSingleChars, [f](char16_t* p) { return textforms::PutSingle(p, f); });
        break;
    }
    case FieldKind::Boolean:
        xOut.append(read(pdb::vtBoolean).i != 0 ? std::u16string_view(u"True") : std::u16string_view(u"False"));
        break;
    case FieldKind::Other: break;
    }
    // Trim the spaces of the text just appended, in place.
    std::size_t end = xOut.size();
    std::size_t first = start;
    while (first < end && xOut[first] == u' ')
        ++first;
    while (end > first && xOut[end - 1] == u' ')
        --end;
    xOut.resize(end);
    if (first > start)
        xOut.erase(start, first - start);
}

// Converts text to the typed value a field of xType takes; false when it does not convert.
// An unknown type gives true with an empty variant: no field is set.
bool ConvertText(const QString& xType, const QString& xValue, pdb::Variant& xOut) {
    qint64 n = 0;
    double d = 0;
    float f = 0;
    switch (KindOf(xType)) {
    case FieldKind::String: xOut = pdb::Variant::FromString(xValue); return true;
    case FieldKind::Date:
        if (!textforms::ParseDate(xValue, d))
            return false;
        xOut = pdb::Variant::FromDate(d);
        return true;
    case FieldKind::Byte:
        if (!textforms::ParseInteger(xValue, 0, 255, n))
            return false;
        xOut = pdb::Variant::FromByte(quint8(n));
        return true;
    case FieldKind::Int:
        if (!textforms::ParseInteger(xValue, -32768, 32767, n))
            return false;
        xOut = pdb::Variant::FromInt(qint16(n));
        return true;
    case FieldKind::Long:
        if (!textforms::ParseInteger(xValue, -2147483648LL, 2147483647LL, n))
            return false;
        xOut = pdb::Variant::FromLong(qint32(n));
        return true;
    case FieldKind::Single:
        if (!textforms::ParseSingle(xValue, f))
            return false;
        xOut = pdb::Variant::FromSingle(f);
        return true;
    case FieldKind::Boolean: xOut = pdb::Variant::FromBoolean(textforms::ParseBoolean(xValue)); return true;
    case FieldKind::Other: xOut = pdb::Variant(); return true;
    }
    return false;
}

// The statuses of a write refused for the file's sake or the record's size, not the value's.
bool IsFileFailure(qint32 xStatus) {
    switch (xStatus) {
    case pdb::dbErrReadOnly:
    case pdb::dbErrChanged:
    case pdb::dbErrIO:
    case pdb::dbErrLocked:
    case pdb::dbErrRecordTooLong:
        return true;
    default:
        return false;
    }
}

// "X.PDB" cut to "X" opens neither as "X" nor as "X.pdb" where file names tell letter case
// apart; find the extension in any letter case, as a case-blind file system would.
QString WithExtensionInAnyCase(const QString& xName) {
    const QFileInfo wanted(xName + QStringLiteral(".pdb"));
    const QDir folder = wanted.absoluteDir();
    if (wanted.fileName().size() <= 4 || !folder.exists())
        return QString();
    const QStringList hits = folder.entryList({wanted.fileName()}, QDir::Files | QDir::Hidden);
    for (const QString& hit : hits)
        if (hit.compare(wanted.fileName(), Qt::CaseInsensitive) == 0 && hit != wanted.fileName())
            return folder.filePath(hit);
    return QString();
}

} // namespace

qint32 CurrentHandle() { return gCurrentHandle; }

Boolean OpenDatabase(const QString& xName) {
    pdb::PdbLibrary& library = Library();
    if (gCurrentHandle != 0) {
        // A handle left current by a command that ended early: drop it and its changes.
        library.DbRelease(gCurrentHandle);
        gCurrentHandle = 0;
    }
    gCurrentName.clear();
    qint32 handle = 0;
    QString name = xName;
    Check(library.DbOpen(pdb::dbOpenReadWrite, name, 0, 0, 0, 0, pdb::dbOpenExisting, handle));
    if (handle == 0) {
        name = xName + QStringLiteral(".pdb");
        Check(library.DbOpen(pdb::dbOpenReadWrite, name, 0, 0, 0, 0, pdb::dbOpenExisting, handle));
    }
    if (handle == 0) {
        name = WithExtensionInAnyCase(xName);
        if (!name.isEmpty())
            Check(library.DbOpen(pdb::dbOpenReadWrite, name, 0, 0, 0, 0, pdb::dbOpenExisting, handle));
    }
    gCurrentHandle = handle;
    if (handle != 0)
        gCurrentName = name;
    return gCurrentHandle != 0 ? True : False;
}


void CloseDatabase() {
    const qint32 handle = gCurrentHandle;
    gCurrentHandle = 0;
    gCurrentName.clear();
    Check(Library().DbClose(handle));
}

qint32 ReadRecordLine(qint16& xFirst, QString& xLine, const QString& xDelimiter) {
    xLine.clear();
    if (gCurrentHandle == 0) {
        ShowError(QStringLiteral("The PDB isn\u00B4t open"));
        return -1;
    }
    pdb::PdbLibrary& library = Library();
    if (xFirst != 0) {
        Check(library.DbMoveFirst(gCurrentHandle));
        xFirst = 0;
    } else {
        Check(library.DbMoveNext(gCurrentHandle));
    }
    qint16 atEnd = 0;
    Check(library.DbAtEnd(gCurrentHandle, atEnd));
    if (atEnd != 0)
        return -1;

    const qint32 fields = FieldCount();
    const bool quote = xDelimiter == QLatin1StringView(",");
    const std::u16string_view delimiter(reinterpret_cast<const char16_t*>(xDelimiter.constData()),
                                        std::size_t(xDelimiter.size()));
    thread_local std::u16string line;
    line.clear();
    for (qint32 i = 0; i < fields; ++i) {
        AppendFieldText(line, i, KindOf(TypeNameOf(i)), quote);
        line.append(delimiter);
    }
    if (!line.empty())
        line.resize(line.size() - std::min(line.size(), delimiter.size()));
    xLine = QString(reinterpret_cast<const QChar*>(line.data()), qsizetype(line.size()));

    qint32 id = 0;
    Check(library.DbRecordId(gCurrentHandle, id));
    return id;
}

qint32 WriteFieldValue(qint32 xRecordID, qint32 xNroCampo, const QString& xValue) {
    gWriteStatus = pdb::dbOK;
    if (gCurrentHandle == 0) {
        ShowError(QStringLiteral("The PDB file isn\u00B4t open"));
        return -1;
    }
    pdb::PdbLibrary& library = Library();
    // Each step's status is kept, so a caller can tell a refused file from a refused value.
    auto ok = [](qint32 xStatus) {
        gWriteStatus = xStatus;
        return xStatus == pdb::dbOK;
    };
    qint32 position = 0;
    if (!ok(library.DbGoToRecord(gCurrentHandle, xRecordID)) || !ok(library.DbPositionStatus(gCurrentHandle, position)))
        return -1;
    if (position != 0) {
        ShowError(QStringLiteral("The specified index isn\u00B4t valid"));
        return -1;
    }
    pdb::Variant type = pdb::Variant::Receiver(pdb::vtString);
    qint32 status = 0;
    if (!ok(library.DbGetField(gCurrentHandle, xNroCampo | pdb::dbSelTypeName, type, status)))
        return -1;
    // Convert before the record is made pending, so a bad value touches nothing.
    pdb::Variant value;
    if (!ConvertText(type.s, xValue, value))
        return -1;
    if (!ok(library.DbEditRecord(gCurrentHandle)))
        return -1;
    if (value.vt != pdb::vtEmpty && !ok(library.DbSetField(gCurrentHandle, xNroCampo, value)))
        return -1;
    if (!ok(library.DbUpdateRecord(gCurrentHandle)))
        return -1;
    qint32 id = -1;
    if (!ok(library.DbRecordId(gCurrentHandle, id)))
        return -1;
    return id;
}

QString FieldNamesLine(const QString& xDelimiter) {
    QString line;
    if (gCurrentHandle == 0)
        return line;
    const qint32 fields = FieldCount();
    for (qint32 i = 0; i < fields; ++i) {
        pdb::Variant name = pdb::Variant::Receiver(pdb::vtString);
        qint32 status = 0;
        Check(Library().DbGetField(gCurrentHandle, i | pdb::dbSelName, name, status));
        line += name.s;
        line += xDelimiter;
    }
    if (!line.isEmpty())
        line.chop(xDelimiter.size());
    return line;
}

qint32 FieldCount() {
    qint32 count = 0;
    Check(Library().DbFieldCount(gCurrentHandle, count));
    return count;
}

Boolean DeleteRecord(qint32 xRecordID) {
    pdb::PdbLibrary& library = Library();
    Check(library.DbGoToRecord(gCurrentHandle, xRecordID));
    qint32 position = 0;
    Check(library.DbPositionStatus(gCurrentHandle, position));
    if (position != 0)
        return False;
    qint16 deleted = 0;
    Check(library.DbDeleteRecord(gCurrentHandle, pdb::dbDeleteRemove, deleted));
    return deleted != 0 ? True : False;
}

void DeleteAllRecords() {
    pdb::PdbLibrary& library = Library();
    Check(library.DbMoveFirst(gCurrentHandle));
    // Bounded by the record count, so a delete that leaves the current record in place
    // cannot loop for ever.
    qint32 remaining = RecordCount();
    for (;;) {
        qint16 atEnd = 0;
        Check(library.DbAtEnd(gCurrentHandle, atEnd));
        if (atEnd != 0 || remaining-- <= 0)
            break;
        qint16 deleted = 0;
        Check(library.DbDeleteRecord(gCurrentHandle, pdb::dbDeleteRemove, deleted));
    }
}

void AddDefaultRecord() {
    Check(Library().DbAddRecord(gCurrentHandle));
    Check(Library().DbUpdateRecord(gCurrentHandle));
}

QString FieldTypeName(qint32 xIndex) { return TypeNameOf(xIndex); }

QString FieldName(qint32 xIndex) {
    pdb::Variant name = pdb::Variant::Receiver(pdb::vtString);
    qint32 status = 0;
    Check(Library().DbGetField(gCurrentHandle, xIndex | pdb::dbSelName, name, status));
    return name.s;
}

qint32 FieldAlignment(qint32 xIndex) {
    return KindOf(FieldTypeName(xIndex)) == FieldKind::String ? 1 : 0;
}

qint32 RecordCount() {
    qint32 count = 0;
    Check(Library().DbRecordCount(gCurrentHandle, count));
    return count;
}

Boolean SortDatabase(const QString& xSpec) {
    qint32 result = 0;
    Check(Library().DbSort(gCurrentHandle, xSpec, result));
    return result != 0 ? True : False;
}

QString CurrentFileName() {
    return gCurrentHandle != 0 ? gCurrentName : QString();
}

Boolean RecordExists(qint32 xRecordID) {
    pdb::PdbLibrary& library = Library();
    Check(library.DbGoToRecord(gCurrentHandle, xRecordID));
    qint32 position = 0;
    Check(library.DbPositionStatus(gCurrentHandle, position));
    return position == 0 ? True : False;
}

QString FieldText(qint32 xRecordID, qint32 xNroCampo) {
    if (xNroCampo < 0 || xNroCampo >= FieldCount() || RecordExists(xRecordID) == False)
        return QString();
    std::u16string text;
    AppendFieldText(text, xNroCampo, KindOf(TypeNameOf(xNroCampo)), false);
    return QString(reinterpret_cast<const QChar*>(text.data()), qsizetype(text.size()));
}

QString WriteFailure() {
    return IsFileFailure(gWriteStatus) ? pdb::DbStatusText(gWriteStatus) : QString();
}

} // namespace modDB
