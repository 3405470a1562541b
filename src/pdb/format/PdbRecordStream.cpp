// Reading a database file record by record.
#include "pdb/format/PdbRecordStream.h"

#include "pdb/format/PdbDecoder.h"
#include "pdb/format/PdbFileLoader.h"
#include "pdb/format/ValueCodec.h"

#include <QtEndian>

namespace pdb {

namespace {

// The buffer's size: many records at once, and always more than the longest.
constexpr qint64 kBufferSize = qint64(1) << 20;
static_assert(kBufferSize >= qint64(kMaxRecordSize));

// True when xData's xLength bytes hold a value of each field's size and nothing after: what reading
// the values needs. The values' rules were checked when the file was opened.
bool Holds(const PdbFields& xFields, const char* xData, quint32 xLength) {
    quint32 at = 0;
    for (const PdbField& field : xFields) {
        if (xLength - at < 2 && field.type == ftString)
            return false;
        const quint32 size =
            field.type == ftString ? 2 + codec::ReadU16(xData + at) : codec::DefaultValueSize(field.type);
        if (xLength - at < size)
            return false;
        at += size;
    }
    return at == xLength;
}

} // namespace

PdbRecordStream::PdbRecordStream() = default;
PdbRecordStream::~PdbRecordStream() = default;

bool PdbRecordStream::Fill(qint64 xOffset, qint64 xLength) {
    if (!buffer_)
        buffer_.reset(new char[size_t(kBufferSize)]);
    const qint64 length = qMin(kBufferSize, size_ - xOffset);
    bufferLength_ = 0;
    if (length < xLength || !file_.seek(xOffset) || file_.read(buffer_.get(), length) != length) {
        error_ = file_.error() != QFileDevice::NoError ? file_.errorString()
                                                       : QStringLiteral("the file became shorter while it was read");
        return false;
    }
    bufferAt_ = xOffset;
    bufferLength_ = length;
    return true;
}

bool PdbRecordStream::Open(const QString& xPath, Checks xChecks) {
    checks_ = xChecks;
    file_.close();
    table_.reset();
    error_.clear();
    bufferLength_ = 0;
    if (!PdbFileLoader::OpenRegular(xPath, file_, size_, error_))
        return false;
    // The header and the record list it announces, checked before more is read.
    const qint64 listEnd = qMin<qint64>(size_, kHeaderSize);
    QByteArray start(qsizetype(listEnd), Qt::Uninitialized);
    auto read = [this](char* xAt, qint64 xCount) {
        if (xCount == 0 || file_.read(xAt, xCount) == xCount)
            return true;
        error_ = file_.error() != QFileDevice::NoError ? file_.errorString()
                                                       : QStringLiteral("the file became shorter while it was read");
        return false;
    };
    if (!read(start.data(), listEnd))
        return false;
    if (size_ >= qint64(kHeaderSize)) {
        const qint64 end =
            qMin(size_, qint64(kHeaderSize) + qint64(kEntrySize) * qFromBigEndian<quint16>(start.constData() + 76));
        start.resize(qsizetype(end));
        if (!read(start.data() + kHeaderSize, end - kHeaderSize))
            return false;
    }
    PdbProblem problem;
    if (!PdbDecoder::CheckStart(start, size_, &problem))
        return false;
    const qint64 headEnd = PdbDecoder::HeadBytes(start, size_);
    if (headEnd < 0)
        return false;
    const qint64 have = start.size();
    if (headEnd > have) {
        start.resize(qsizetype(headEnd));
        if (!read(start.data() + have, headEnd - have))
            return false;
    }
    table_ = PdbDecoder::DecodeHead(start, size_, &problem);
    if (!table_)
        return false;
    if (xChecks == Checks::AsRead)
        return true;
    // Every record is checked before any is handed out, as a whole read would check it.
    for (const PdbRecord& record : table_->records) {
        const char* data = nullptr;
        if (!Load(record, data) || !PdbDecoder::RecordDecodes(table_->fields, data, record.length)) {
            table_.reset();
            return false;
        }
    }
    return true;
}

bool PdbRecordStream::Load(const PdbRecord& xRecord, const char*& xData) {
    const qint64 offset = xRecord.offset;
    const qint64 length = xRecord.length;
    if (length > qint64(kMaxRecordSize))
        return false; // breaks a rule: no read could hold it
    if (offset < bufferAt_ || offset + length > bufferAt_ + bufferLength_) {
        if (!Fill(offset, length))
            return false;
    }
    xData = buffer_.get() + (offset - bufferAt_);
    return true;
}

bool PdbRecordStream::Data(size_t xIndex, QByteArrayView& xData) {
    const PdbRecord& record = table_->records[xIndex];
    const char* data = nullptr;
    error_.clear();
    if (!Load(record, data))
        return false;
    // Checked as it is read, a record that breaks a rule is told by an empty error; checked at
    // the open, a record that no longer holds its values was changed since.
    if (checks_ == Checks::AsRead ? !PdbDecoder::RecordDecodes(table_->fields, data, record.length)
                                  : !Holds(table_->fields, data, record.length)) {
        if (checks_ == Checks::AtOpen)
            error_ = QStringLiteral("the file changed while it was read");
        return false;
    }
    xData = QByteArrayView(data, qsizetype(record.length));
    return true;
}

} // namespace pdb
