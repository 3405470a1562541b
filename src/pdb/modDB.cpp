// modDB, the access layer over the PDB library: one current handle for the process,
// record lines for display and export, and typed writes from text.
#include "pdb/modDB.h"

#include "pdb/EngineClock.h"
#include "pdb/PdbLibrary.h"
#include "pdb/TextForms.h"
#include "pdb/VariantCodec.h"
#include "pdb/format/FieldTypes.h"
#include "pdb/format/PdbFileLoader.h"
#include "pdb/format/PdbRecordStream.h"
#include "pdb/os/FileLock.h"
#include "pdb/os/PdbOs.h"
#include "platform/AppContext.h"
#include "platform/MessageBox.h"
#include "platform/RuntimeError.h"

#include <QDir>
#include <QFileInfo>
#include <QLatin1StringView>
#include <QStringDecoder>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace modDB {

namespace {

qint32 gCurrentHandle = 0;
QString gCurrentName;    // the name that opened gCurrentHandle
qint32 gWriteStatus = 0; // the library's status that ended the last WriteFieldValue
ChangeWatcher* gWatcher = nullptr;

pdb::PdbLibrary& Library();
Boolean DeleteOne(qint32 xRecordID);
void DeleteEvery();

// Tells the watcher of one write operation: before it, and after it with its outcome (an
// operation that raises an error changed nothing that will be written).
template <class Work> auto Watched(ChangeKind xKind, qint32 xRecordID, qint32 xField, Work&& xWork) {
    if (!gWatcher)
        return xWork();
    ChangeWatcher* watcher = gWatcher;
    watcher->Changing(xKind, xRecordID, xField);
    try {
        auto result = xWork();
        qint32 id = -1;
        const bool done = result.first;
        if (done && Library().DbRecordId(gCurrentHandle, id) != pdb::dbOK)
            id = -1;
        watcher->Changed(done, id);
        return result;
    } catch (...) {
        watcher->Changed(false, -1);
        throw;
    }
}

// The library's access object: made on first use, kept until the process ends.
pdb::PdbLibrary& Library() {
    // The engine stamps its writes with the application's clock, which tests can set.
    [[maybe_unused]] static const bool clocked = (pdb::SetClock(&platform::Now), true);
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

// The type names this layer knows, told apart by length first: this runs for every field of
// every record.
enum class FieldKind { String, Date, Byte, Boolean, Int, Long, Single, Double, Other };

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
        if (is(u"Double"))
            return FieldKind::Double;
        return is(u"Single") ? FieldKind::Single : FieldKind::Other;
    case 7:
        return is(u"Boolean") ? FieldKind::Boolean : FieldKind::Other;
    default:
        return FieldKind::Other;
    }
}

// What forming the current handle's lines needs, asked for once for the handle's life: the
// fields' kinds (no one can change a field's type behind an open handle) and the locale's forms
// (a table is read in one locale).
struct HandleFields {
    qint32 handle = 0;
    std::vector<FieldKind> kinds;
    const textforms::LocaleForms* forms = nullptr;
};
HandleFields gFields;

const HandleFields& FieldsOfCurrent() {
    if (gFields.handle != gCurrentHandle || gCurrentHandle == 0) {
        gFields.kinds.clear();
        const qint32 count = FieldCount();
        for (qint32 i = 0; i < count; ++i)
            gFields.kinds.push_back(KindOf(TypeNameOf(i)));
        gFields.forms = &textforms::CurrentForms();
        gFields.handle = gCurrentHandle;
    }
    return gFields;
}

// A growing buffer of UTF-16 units or UTF-8 bytes, kept between lines: it is sized once for
// the largest record and never filled with zeros.
template <class Ch> class LineBuffer {
public:
    Ch* Begin() { return data_.get(); }
    Ch* End() { return data_.get() + size_; }
    std::size_t Size() const { return size_; }
    void Clear() { size_ = 0; }
    void SetEnd(Ch* xEnd) { size_ = std::size_t(xEnd - data_.get()); }
    void Put(Ch xChar) {
        *Room(1) = xChar;
        ++size_;
    }
    // Room for xMore units after the end; returns the end.
    Ch* Room(std::size_t xMore) {
        if (size_ + xMore > capacity_) {
            const std::size_t capacity = std::max(capacity_ * 2, size_ + xMore + 256);
            std::unique_ptr<Ch[]> bigger(new Ch[capacity]);
            std::copy_n(data_.get(), size_, bigger.get());
            data_ = std::move(bigger);
            capacity_ = capacity;
        }
        return End();
    }

private:
    std::unique_ptr<Ch[]> data_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

// How a line's fields are written: the record line's rule, or a comma file's (the export's).
enum class LineStyle { Record, CommaFile };

pdb::Variant ReadValue(qint32 xIndex, qint32 xKind) {
    pdb::Variant v = pdb::Variant::Receiver(xKind);
    qint32 status = 0;
    Check(Library().DbGetField(gCurrentHandle, xIndex, v, status));
    return v;
}

// A String value of the current record as its stored bytes, valid until the handle moves.
QByteArrayView ReadUtf8(qint32 xIndex) {
    pdb::Variant v = pdb::Variant::Receiver(pdb::vtString);
    v.utf8View = true;
    qint32 status = 0;
    Check(Library().DbGetField(gCurrentHandle, xIndex, v, status));
    return v.utf8;
}

template <class Ch> Ch* PutInteger(Ch* xOut, qint64 xValue) {
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, xValue);
    for (const char* c = buf; c < r.ptr; ++c)
        *xOut++ = Ch(*c);
    return xOut;
}

template <class Ch> Ch* PutAscii(Ch* xOut, std::string_view xText) {
    for (char c : xText)
        *xOut++ = Ch(c);
    return xOut;
}

// A String value's stored UTF-8 bytes in the buffer: copied as they are, or decoded to UTF-16
// (ASCII directly, the rest through a UTF-8 decoder that keeps a leading U+FEFF, as the
// value's text has it).
void PutText(LineBuffer<char>& xOut, QByteArrayView xUtf8) {
    char* at = xOut.Room(std::size_t(xUtf8.size()));
    std::memcpy(at, xUtf8.data(), std::size_t(xUtf8.size()));
    xOut.SetEnd(at + xUtf8.size());
}

void PutText(LineBuffer<char16_t>& xOut, QByteArrayView xUtf8) {
    char16_t* at = xOut.Room(std::size_t(xUtf8.size()));
    const char* p = xUtf8.data();
    const qsizetype n = xUtf8.size();
    // Short texts go unit by unit while they are ASCII; long ones to the decoder at once, whose
    // ASCII runs are converted many units at a time.
    constexpr qsizetype kLongText = 256;
    qsizetype i = 0;
    if (n < kLongText)
        while (i < n && static_cast<unsigned char>(p[i]) < 0x80)
            *at++ = char16_t(p[i++]);
    if (i < n) {
        static QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
        utf8.resetState();
        at = reinterpret_cast<char16_t*>(utf8.appendToBuffer(reinterpret_cast<QChar*>(at), xUtf8.sliced(i)));
    }
    xOut.SetEnd(at);
}

// Appends a comma file's String value: between quotes, each quote inside doubled.
template <class Ch> void PutQuoted(LineBuffer<Ch>& xOut, std::size_t xFrom) {
    const std::size_t n = xOut.Size() - xFrom;
    std::size_t quotes = 0;
    for (std::size_t i = xFrom; i < xOut.Size(); ++i)
        quotes += xOut.Begin()[i] == Ch('"') ? 1 : 0;
    xOut.Room(n + quotes + 2);
    Ch* text = xOut.Begin() + xFrom;
    // Shift the text right, doubling quotes, from its end backwards.
    Ch* to = text + n + quotes + 2;
    *--to = Ch('"');
    for (std::size_t i = n; i-- > 0;) {
        *--to = text[i];
        if (text[i] == Ch('"'))
            *--to = Ch('"');
    }
    *--to = Ch('"');
    xOut.SetEnd(text + n + quotes + 2);
}

// Trims the spaces of the text appended from xStart, in place; in a comma file, a text holding
// a comma, a quote or a line break then goes between quotes.
template <class Ch> void TrimAndQuote(LineBuffer<Ch>& xOut, std::size_t xStart, LineStyle xStyle) {
    Ch* const text = xOut.Begin() + xStart;
    std::size_t end = xOut.Size() - xStart;
    std::size_t first = 0;
    while (first < end && text[first] == Ch(' '))
        ++first;
    while (end > first && text[end - 1] == Ch(' '))
        --end;
    if (first > 0)
        std::copy(text + first, text + end, text);
    xOut.SetEnd(text + (end - first));
    if (xStyle != LineStyle::CommaFile)
        return;
    bool quote = false;
    for (const Ch* c = text; c < xOut.End() && !quote; ++c)
        quote = *c == Ch(',') || *c == Ch('"') || *c == Ch('\r') || *c == Ch('\n');
    if (quote)
        PutQuoted(xOut, xStart);
}

// The values of the current handle's current record.
struct CurrentValues {
    QByteArrayView Utf8(qint32 xIndex) const { return ReadUtf8(xIndex); }
    pdb::Variant Value(qint32 xIndex, qint32 xKind) const { return ReadValue(xIndex, xKind); }
};

// Appends one field's text of a record (its values given by xValues, as CurrentValues gives
// them) to xOut, trimmed of spaces.
template <class Ch, class Values>
void AppendFieldText(LineBuffer<Ch>& xOut, const Values& xValues, qint32 xIndex, FieldKind xKind, bool xQuote,
                     LineStyle xStyle, const textforms::LocaleForms& xForms) {
    const std::size_t start = xOut.Size();
    switch (xKind) {
    case FieldKind::String: {
        const QByteArrayView text = xValues.Utf8(xIndex);
        if (xStyle == LineStyle::CommaFile) {
            PutText(xOut, text);
            PutQuoted(xOut, start);
            return; // spaces inside the quotes stay
        }
        // The quotes come before the trimming, so spaces inside them stay.
        if (xQuote)
            xOut.Put(Ch('"'));
        PutText(xOut, text);
        if (xQuote)
            xOut.Put(Ch('"'));
        break;
    }
    case FieldKind::Date:
        xOut.SetEnd(
            textforms::PutDate(xOut.Room(textforms::kMaxDateChars), xValues.Value(xIndex, pdb::vtDate).d, xForms));
        break;
    case FieldKind::Byte:
        xOut.SetEnd(PutInteger(xOut.Room(24), xValues.Value(xIndex, pdb::vtByte).i));
        break;
    case FieldKind::Int:
        xOut.SetEnd(PutInteger(xOut.Room(24), xValues.Value(xIndex, pdb::vtInt).i));
        break;
    case FieldKind::Long:
        xOut.SetEnd(PutInteger(xOut.Room(24), xValues.Value(xIndex, pdb::vtLong).i));
        break;
    case FieldKind::Single:
        xOut.SetEnd(textforms::PutSingle(xOut.Room(textforms::kMaxSingleChars), xValues.Value(xIndex, pdb::vtSingle).f,
                                         xForms));
        break;
    case FieldKind::Double:
        xOut.SetEnd(textforms::PutDouble(xOut.Room(textforms::kMaxDoubleChars), xValues.Value(xIndex, pdb::vtDouble).d,
                                         xForms));
        break;
    case FieldKind::Boolean:
        xOut.SetEnd(PutAscii(xOut.Room(5), xValues.Value(xIndex, pdb::vtBoolean).i != 0 ? "True" : "False"));
        break;
    case FieldKind::Other:
        break;
    }
    TrimAndQuote(xOut, start, xStyle);
}

// Moves to the first or next record; false at the end.
bool NextRecord(qint16& xFirst) {
    pdb::PdbLibrary& library = Library();
    if (xFirst != 0) {
        Check(library.DbMoveFirst(gCurrentHandle));
        xFirst = 0;
    } else {
        Check(library.DbMoveNext(gCurrentHandle));
    }
    qint16 atEnd = 0;
    Check(library.DbAtEnd(gCurrentHandle, atEnd));
    return atEnd == 0;
}

// A record's fields (of these kinds, their values given by xValues) joined by xDelimiter,
// after what xOut holds.
template <class Ch, class Values>
void AppendLine(LineBuffer<Ch>& xOut, const Values& xValues, const std::vector<FieldKind>& xKinds,
                const textforms::LocaleForms& xForms, std::basic_string_view<Ch> xDelimiter, bool xQuote,
                LineStyle xStyle) {
    const std::size_t lineStart = xOut.Size();
    for (std::size_t i = 0; i < xKinds.size(); ++i) {
        AppendFieldText(xOut, xValues, qint32(i), xKinds[i], xQuote, xStyle, xForms);
        Ch* at = xOut.Room(xDelimiter.size());
        xOut.SetEnd(std::copy(xDelimiter.begin(), xDelimiter.end(), at));
    }
    if (xOut.Size() > lineStart)
        xOut.SetEnd(xOut.End() - std::min(xOut.Size() - lineStart, xDelimiter.size()));
}

// The current record's line, after what xOut holds.
template <class Ch>
void AppendLine(LineBuffer<Ch>& xOut, std::basic_string_view<Ch> xDelimiter, bool xQuote, LineStyle xStyle) {
    const HandleFields& fields = FieldsOfCurrent();
    AppendLine(xOut, CurrentValues(), fields.kinds, *fields.forms, xDelimiter, xQuote, xStyle);
}

qint32 CurrentRecordId() {
    qint32 id = 0;
    Check(Library().DbRecordId(gCurrentHandle, id));
    return id;
}

// Converts text to the typed value a field of xType takes; false when it does not convert.
// An unknown type gives true with an empty variant: no field is set.
bool ConvertText(const QString& xType, const QString& xValue, pdb::Variant& xOut) {
    qint64 n = 0;
    double d = 0;
    float f = 0;
    switch (KindOf(xType)) {
    case FieldKind::String:
        xOut = pdb::Variant::FromString(xValue);
        return true;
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
    case FieldKind::Double:
        if (!textforms::ParseDouble(xValue, d))
            return false;
        xOut = pdb::Variant::FromDouble(d);
        return true;
    case FieldKind::Boolean:
        xOut = pdb::Variant::FromBoolean(textforms::ParseBoolean(xValue));
        return true;
    case FieldKind::Other:
        xOut = pdb::Variant();
        return true;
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

// True when xName is an entry of its folder other than a folder: a file, a link (even one that
// leads nowhere) or a special file. Asked without opening it, so a pipe never blocks.
bool Names(const QString& xName) {
    const QFileInfo info(xName);
    return (info.exists() || info.isSymLink()) && !info.isDir();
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

QString DatabaseFileName(const QString& xName) {
    if (xName.isEmpty())
        return QString();
    // A name that is there (a folder aside) is the file meant, whether or not it opens: trying
    // other spellings then would open a file beside it that the user did not pick.
    if (Names(xName))
        return xName;
    const QString withExtension = xName + QStringLiteral(".pdb");
    if (Names(withExtension))
        return withExtension;
    return WithExtensionInAnyCase(xName);
}

qint32 CurrentHandle() {
    return gCurrentHandle;
}

Boolean OpenDatabase(const QString& xName) {
    pdb::PdbLibrary& library = Library();
    if (gCurrentHandle != 0) {
        // A handle left current by a command that ended early: drop it and its changes.
        library.DbRelease(gCurrentHandle);
        gCurrentHandle = 0;
        if (gWatcher)
            gWatcher->Closed(false);
    }
    gCurrentName.clear();
    gFields = HandleFields{};
    qint32 handle = 0;
    const QString name = DatabaseFileName(xName);
    if (!name.isEmpty())
        Check(library.DbOpen(pdb::dbOpenReadWrite, name, 0, 0, 0, 0, pdb::dbOpenExisting, handle));
    gCurrentHandle = handle;
    if (handle != 0) {
        gCurrentName = name;
        if (gWatcher)
            gWatcher->Opened();
    }
    return gCurrentHandle != 0 ? True : False;
}

void CloseDatabase() {
    const qint32 handle = gCurrentHandle;
    gCurrentHandle = 0;
    gCurrentName.clear();
    gFields = HandleFields{};
    const qint32 status = Library().DbClose(handle);
    if (gWatcher && handle != 0)
        gWatcher->Closed(status == pdb::dbOK);
    Check(status);
}

void ReleaseDatabase() noexcept {
    const qint32 handle = gCurrentHandle;
    gCurrentHandle = 0;
    gCurrentName.clear();
    gFields = HandleFields{};
    Library().DbRelease(handle);
    if (gWatcher && handle != 0)
        gWatcher->Closed(false);
}

qint32 ReadRecordLineView(qint16& xFirst, QStringView& xLine, const QString& xDelimiter) {
    xLine = QStringView();
    if (gCurrentHandle == 0) {
        ShowError(QStringLiteral("The PDB isn\u00B4t open"));
        return -1;
    }
    if (!NextRecord(xFirst))
        return -1;
    const bool quote = xDelimiter == QLatin1StringView(",");
    const std::u16string_view delimiter(reinterpret_cast<const char16_t*>(xDelimiter.constData()),
                                        std::size_t(xDelimiter.size()));
    static LineBuffer<char16_t> line; // the access layer runs on one thread
    line.Clear();
    AppendLine(line, delimiter, quote, LineStyle::Record);
    xLine = QStringView(line.Begin(), qsizetype(line.Size()));
    return CurrentRecordId();
}

qint32 ReadRecordLine(qint16& xFirst, QString& xLine, const QString& xDelimiter) {
    QStringView line;
    const qint32 id = ReadRecordLineView(xFirst, line, xDelimiter);
    xLine = line.toString();
    return id;
}

namespace {

// The values of one record, read from its data as the engine reads them.
struct DataValues {
    const char* data;
    const pdb::PdbFields& fields;
    const std::vector<quint32>& offsets;
    QByteArrayView Utf8(qint32 xIndex) const { return pdb::codec::ReadString(data + offsets[size_t(xIndex)]); }
    pdb::Variant Value(qint32 xIndex, qint32 xKind) const {
        pdb::Variant v = pdb::Variant::Receiver(xKind);
        pdb::DecodeValue(fields[size_t(xIndex)].type, data + offsets[size_t(xIndex)], v);
        return v;
    }
};

// Where each field's value starts in a record's data, into xOffsets (one per field).
void FillOffsets(const pdb::PdbFields& xFields, const char* xData, std::vector<quint32>& xOffsets) {
    xOffsets.resize(xFields.size());
    quint32 at = 0;
    for (std::size_t f = 0; f < xFields.size(); ++f) {
        xOffsets[f] = at;
        at += pdb::codec::ValueSize(xFields[f].type, xData + at);
    }
}

// Every record's line, in UTF-8 and ended by "\r\n", formed straight into blocks of about
// 256 KB (which stay in the cache) handed to xWrite with the number of records so far. xNext
// gives each record's data in turn, nullptr past the last. The number of records, or -1 when
// xWrite returns false.
qint64 WriteLinesUtf8(const pdb::PdbFields& xFields, const std::vector<FieldKind>& xKinds,
                      const textforms::LocaleForms& xForms, char xDelimiter, bool xCommaFile,
                      const std::function<const char*()>& xNext,
                      const std::function<bool(std::string_view, qint64)>& xWrite) {
    constexpr std::size_t kBlock = std::size_t(256) << 10;
    LineBuffer<char> block;
    block.Room(kBlock + 4096);
    std::vector<quint32> offsets;
    const std::string_view delimiter(&xDelimiter, 1);
    const LineStyle style = xCommaFile ? LineStyle::CommaFile : LineStyle::Record;
    qint64 count = 0;
    while (const char* data = xNext()) {
        FillOffsets(xFields, data, offsets);
        AppendLine(block, DataValues{data, xFields, offsets}, xKinds, xForms, delimiter, xDelimiter == ',', style);
        char* end = block.Room(2);
        end[0] = '\r';
        end[1] = '\n';
        block.SetEnd(end + 2);
        ++count;
        if (block.Size() >= kBlock) {
            if (!xWrite(std::string_view(block.Begin(), block.Size()), count))
                return -1;
            block.Clear();
        }
    }
    if (block.Size() > 0 && !xWrite(std::string_view(block.Begin(), block.Size()), count))
        return -1;
    return count;
}

} // namespace

struct RecordReader::State {
    pdb::PdbRecordStream stream;
    QString name;
    std::vector<FieldKind> kinds;
    const textforms::LocaleForms* forms = nullptr;
    std::vector<quint32> offsets;
    LineBuffer<char16_t> line;
    size_t next = 0;     // the record the next read gives
    bool broken = false; // a record read broke a rule of the format
    // Record xIndex's data; raises platform::RuntimeError when it cannot be read or is broken.
    QByteArrayView Data(size_t xIndex);
};

RecordReader::RecordReader() = default;
RecordReader::~RecordReader() = default;

bool RecordReader::Open(const QString& xName, bool xCheckAsRead) {
    d_.reset();
    const QString name = DatabaseFileName(xName);
    auto state = std::make_unique<State>();
    using Checks = pdb::PdbRecordStream::Checks;
    if (name.isEmpty() || !state->stream.Open(name, xCheckAsRead ? Checks::AsRead : Checks::AtOpen))
        return false;
    state->name = name;
    for (const pdb::PdbField& field : state->stream.Table().fields)
        state->kinds.push_back(KindOf(pdb::TypeName(field.type)));
    state->forms = &textforms::CurrentForms();
    d_ = std::move(state);
    return true;
}

RecordReader::ThreadForms::ThreadForms(RecordReader& xReader) : reader_(xReader) {
    if (reader_.d_) {
        saved_ = reader_.d_->forms;
        reader_.d_->forms = &textforms::CurrentForms();
    }
}

RecordReader::ThreadForms::~ThreadForms() {
    if (reader_.d_ && saved_)
        reader_.d_->forms = saved_;
}

bool RecordReader::Broken() const {
    return d_ && d_->broken;
}

QString RecordReader::FileName() const {
    return d_ ? d_->name : QString();
}

qint32 RecordReader::FieldCount() const {
    return d_ ? qint32(d_->kinds.size()) : 0;
}

QString RecordReader::FieldNamesLine(const QString& xDelimiter) const {
    QStringList names;
    if (d_)
        for (const pdb::PdbField& field : d_->stream.Table().fields)
            names.append(field.name);
    return names.join(xDelimiter);
}

qint32 RecordReader::FieldAlignment(qint32 xIndex) const {
    return d_ && xIndex >= 0 && xIndex < FieldCount() && d_->kinds[size_t(xIndex)] == FieldKind::String ? 1 : 0;
}

qint32 RecordReader::RecordCount() const {
    return d_ ? qint32(d_->stream.Table().records.size()) : 0;
}

QString RecordReader::FieldName(qint32 xIndex) const {
    return d_ && xIndex >= 0 && xIndex < FieldCount() ? d_->stream.Table().fields[size_t(xIndex)].name : QString();
}

QByteArrayView RecordReader::State::Data(size_t xIndex) {
    QByteArrayView data;
    if (!stream.Data(xIndex, data)) {
        broken = stream.Error().isEmpty();
        throw platform::RuntimeError(platform::errPdbLibrary + pdb::dbErrIO, QStringLiteral("PdbLibrary"),
                                     broken ? QStringLiteral("record %1 breaks a rule of the format").arg(xIndex + 1)
                                            : stream.Error());
    }
    return data;
}

qint64 RecordReader::WriteLinesUtf8(char xDelimiter, bool xCommaFile,
                                    const std::function<bool(std::string_view, qint64)>& xWrite) {
    if (!d_)
        return -1;
    const pdb::PdbTable& table = d_->stream.Table();
    size_t index = 0;
    auto next = [&]() -> const char* { return index < table.records.size() ? d_->Data(index++).data() : nullptr; };
    return modDB::WriteLinesUtf8(table.fields, d_->kinds, *d_->forms, xDelimiter, xCommaFile, next, xWrite);
}

qint32 RecordReader::ReadRecordLine(qint16& xFirst, QString& xLine, const QString& xDelimiter) {
    xLine.clear();
    if (!d_)
        return -1;
    if (xFirst != 0) {
        d_->next = 0;
        xFirst = 0;
    }
    const pdb::PdbTable& table = d_->stream.Table();
    if (d_->next >= table.records.size())
        return -1;
    const size_t index = d_->next++;
    const QByteArrayView data = d_->Data(index);
    FillOffsets(table.fields, data.data(), d_->offsets);
    const std::u16string_view delimiter(reinterpret_cast<const char16_t*>(xDelimiter.constData()),
                                        std::size_t(xDelimiter.size()));
    d_->line.Clear();
    AppendLine(d_->line, DataValues{data.data(), table.fields, d_->offsets}, d_->kinds, *d_->forms, delimiter,
               xDelimiter == QLatin1StringView(","), LineStyle::Record);
    xLine = QString(reinterpret_cast<const QChar*>(d_->line.Begin()), qsizetype(d_->line.Size()));
    return qint32(table.records[index].id);
}

namespace {

qint32 WriteFieldValueUnwatched(qint32 xRecordID, qint32 xNroCampo, const QString& xValue) {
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

} // namespace

qint32 WriteFieldValue(qint32 xRecordID, qint32 xNroCampo, const QString& xValue) {
    if (gCurrentHandle == 0)
        return WriteFieldValueUnwatched(xRecordID, xNroCampo, xValue);
    return Watched(ChangeKind::Modify, xRecordID, xNroCampo,
                   [&] {
                       const qint32 id = WriteFieldValueUnwatched(xRecordID, xNroCampo, xValue);
                       return std::pair(id != -1, id);
                   })
        .second;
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
    return Watched(ChangeKind::Delete, xRecordID, -1,
                   [xRecordID] {
                       const Boolean deleted = DeleteOne(xRecordID);
                       return std::pair(deleted != False, deleted);
                   })
        .second;
}

void DeleteAllRecords() {
    Watched(ChangeKind::DeleteAll, -1, -1, [] {
        const bool any = RecordCount() > 0;
        DeleteEvery();
        return std::pair(any, 0);
    });
}

void AddDefaultRecord() {
    Watched(ChangeKind::Add, -1, -1, [] {
        Check(Library().DbAddRecord(gCurrentHandle));
        Check(Library().DbUpdateRecord(gCurrentHandle));
        return std::pair(true, 0);
    });
}

namespace {

Boolean DeleteOne(qint32 xRecordID) {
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

void DeleteEvery() {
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

} // namespace

QString FieldTypeName(qint32 xIndex) {
    return TypeNameOf(xIndex);
}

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
    return Watched(ChangeKind::Sort, -1, -1,
                   [&xSpec] {
                       qint32 result = 0;
                       Check(Library().DbSort(gCurrentHandle, xSpec, result));
                       return std::pair(result != 0, result != 0 ? True : False);
                   })
        .second;
}

Boolean DeleteRecords(const std::vector<qint32>& xRecordIDs) {
    if (xRecordIDs.empty())
        return True;
    return Watched(ChangeKind::DeleteSeveral, xRecordIDs.front(), -1,
                   [&xRecordIDs] {
                       bool all = true;
                       bool any = false;
                       for (const qint32 id : xRecordIDs) {
                           const bool deleted = DeleteOne(id) != False;
                           all = all && deleted;
                           any = any || deleted;
                       }
                       return std::pair(any, all ? True : False);
                   })
        .second;
}

Boolean AddRecords(const QList<QStringList>& xRecords, qint32& xBadRecord, qint32& xBadField) {
    xBadRecord = -1;
    xBadField = -1;
    pdb::PdbLibrary& library = Library();
    const qint32 fields = FieldCount();
    std::vector<QString> types;
    for (qint32 f = 0; f < fields; ++f)
        types.push_back(TypeNameOf(f));
    // Every value is converted and tried on a pending record first, so a refusal changes nothing.
    std::vector<pdb::Variant> values;
    values.reserve(size_t(xRecords.size()) * size_t(fields));
    for (qint32 r = 0; r < qint32(xRecords.size()); ++r) {
        const QStringList& texts = xRecords[r];
        if (texts.size() != fields) {
            xBadRecord = r;
            xBadField = qint32(qMin(texts.size(), qsizetype(fields)));
            xBadField = qMin(xBadField, fields - 1);
            return False;
        }
        Check(library.DbAddRecord(gCurrentHandle));
        for (qint32 f = 0; f < fields; ++f) {
            pdb::Variant value;
            if (!ConvertText(types[size_t(f)], texts[f], value) ||
                (value.vt != pdb::vtEmpty && library.DbSetField(gCurrentHandle, f, value) != pdb::dbOK)) {
                Check(library.DbMoveFirst(gCurrentHandle)); // drops the pending record
                xBadRecord = r;
                xBadField = f;
                return False;
            }
            values.push_back(std::move(value));
        }
    }
    Check(library.DbMoveFirst(gCurrentHandle));
    if (xRecords.isEmpty())
        return True;
    return Watched(ChangeKind::AddSeveral, -1, -1,
                   [&] {
                       size_t at = 0;
                       for (qint32 r = 0; r < qint32(xRecords.size()); ++r) {
                           Check(library.DbAddRecord(gCurrentHandle));
                           for (qint32 f = 0; f < fields; ++f, ++at)
                               if (values[at].vt != pdb::vtEmpty)
                                   Check(library.DbSetField(gCurrentHandle, f, values[at]));
                           Check(library.DbUpdateRecord(gCurrentHandle));
                       }
                       return std::pair(true, True);
                   })
        .second;
}

QString CurrentFileName() {
    return gCurrentHandle != 0 ? gCurrentName : QString();
}

struct ReplacementLock::Held {
    std::unique_ptr<pdb::os::FileLock> lock;
};

ReplacementLock::ReplacementLock() = default;
ReplacementLock::~ReplacementLock() = default;

bool ReplacementLock::Take(const QString& xPath, QString& xError) {
    held_.reset();
    if (!QFileInfo(QFileInfo(xPath).absolutePath()).isDir())
        return true;
    auto held = std::make_unique<Held>();
    held->lock = pdb::os::FileLock::TakeForWrite(xPath, xError);
    if (!held->lock) {
        xError = QStringLiteral("%1: %2").arg(xPath, xError);
        return false;
    }
    held_ = std::move(held);
    return true;
}

void ReplacementLock::Release() {
    held_.reset();
}

QString OpenFailureReason(const QString& xName) {
    const auto sentence = [](QString xText) {
        if (!xText.isEmpty())
            xText[0] = xText[0].toUpper();
        return xText;
    };
    for (const QString& name : {xName, xName + QStringLiteral(".pdb")}) {
        if (name.isEmpty() || !QFileInfo::exists(name))
            continue;
        if (const QString what = pdb::PdbFileLoader::NotRegularAt(name); !what.isEmpty())
            return sentence(what) + QLatin1Char('.');
        const pdb::PdbFileLoader::Result read = pdb::PdbFileLoader::Load(name);
        if (!read.error.isEmpty())
            return sentence(read.error) + QLatin1Char('.');
        if (!read.table)
            return QStringLiteral("Invalid at offset %1: %2.").arg(read.problem.offset).arg(read.problem.rule);
    }
    return QString();
}

bool CurrentFileWritable() {
    return gCurrentHandle == 0 || pdb::os::IsWritable(gCurrentName);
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
    LineBuffer<char16_t> text;
    AppendFieldText(text, CurrentValues(), xNroCampo, KindOf(TypeNameOf(xNroCampo)), false, LineStyle::Record,
                    textforms::CurrentForms());
    return QString(reinterpret_cast<const QChar*>(text.Begin()), qsizetype(text.Size()));
}

QString WriteFailure() {
    return IsFileFailure(gWriteStatus) ? pdb::DbStatusText(gWriteStatus) : QString();
}

ChangeWatcher* SetChangeWatcher(ChangeWatcher* xWatcher) {
    return std::exchange(gWatcher, xWatcher);
}

void CopyRecords(pdb::PdbRecordList& xList) {
    Check(Library().DbGetRecords(gCurrentHandle, xList));
}

qint32 CopyRecord(qint32 xRecordID, pdb::PdbRecordList& xList) {
    qint32 position = -1;
    Check(Library().DbGetRecord(gCurrentHandle, xRecordID, xList, position));
    return position;
}

std::vector<quint32> RecordIDs() {
    std::vector<quint32> ids;
    ids.reserve(size_t(RecordCount()));
    for (qint16 first = True; NextRecord(first);)
        ids.push_back(quint32(CurrentRecordId()));
    Check(Library().DbMoveFirst(gCurrentHandle)); // the first record current, as after a sort
    return ids;
}

void PutRecords(const pdb::PdbRecordList& xList) {
    Check(Library().DbPutRecords(gCurrentHandle, xList));
}

void PutRecord(const pdb::PdbRecordList& xList, qint32 xPosition) {
    Check(Library().DbPutRecord(gCurrentHandle, xList, xPosition));
}

void RemoveRecords(const pdb::PdbRecordList& xList) {
    Check(Library().DbRemoveRecords(gCurrentHandle, xList));
}

QByteArray FileVersion() {
    QByteArray version;
    if (gCurrentHandle != 0)
        Check(Library().DbFileVersion(gCurrentHandle, version));
    return version;
}

QByteArray ClosedFileVersion() {
    QByteArray version;
    Library().DbClosedVersion(version);
    return version;
}

std::unique_ptr<pdb::PdbTable> CopyTable() {
    std::unique_ptr<pdb::PdbTable> table;
    Check(Library().DbCopyTable(gCurrentHandle, table));
    return table;
}

bool ChangeDesign(const std::vector<design::FieldChange>& xChanges, design::DesignResult& xResult) {
    return Watched(ChangeKind::Design, -1, -1,
                   [&] {
                       const std::unique_ptr<pdb::PdbTable> table = CopyTable();
                       xResult = design::TableDesign::Apply(*table, xChanges);
                       if (!xResult.table)
                           return std::pair(false, false);
                       Check(Library().DbPutTable(gCurrentHandle, std::move(xResult.table)));
                       return std::pair(true, true);
                   })
        .second;
}

QByteArray FileBytes() {
    QByteArray bytes;
    Check(Library().DbFileBytes(gCurrentHandle, bytes));
    return bytes;
}

QByteArray ClosedFileBytes() {
    QByteArray bytes;
    Library().DbClosedFile(bytes);
    return bytes;
}

void PutFile(const QByteArray& xBytes) {
    Check(Library().DbPutFile(gCurrentHandle, xBytes));
}

} // namespace modDB
