// Writing a PDF file's objects, streams and cross-reference table.
#include "platform/paint/PdfFile.h"

#include <QIODevice>
#include <QString>

#include <libdeflate.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <system_error>

namespace platform::pdf {

namespace {

// The fastest level of libdeflate. Measured on the page contents of the large sample's 1,599
// pages (14.9 MB), a page at a time: it made 5.3 MB in 0.10 s, where zlib's fastest level made
// 5.7 MB in 0.21 s and libdeflate's level 6 5.0 MB in 0.19 s.
constexpr int kDeflateLevel = 1;
// What the buffer gathers before it goes to the device.
constexpr size_t kFlushAt = 1 << 16;
// The streams handed to the compressing thread at a time: about a dozen pages, so that it is
// woken about a hundred times for the large sample's 1,599 pages, not once a page (measured
// against 32 KB and 512 KB batches, 128 KB was the fastest there).
constexpr size_t kBatchBytes = 1 << 17;

} // namespace

void AppendInt(std::string& xOut, long long xValue) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, xValue).ptr;
    xOut.append(digits, size_t(end - digits));
}

void AppendNumber(std::string& xOut, double xValue) {
    if (!(std::abs(xValue) < 1e12)) { // out of the fixed-point range, or not a number
        char text[40];
        const int n = std::snprintf(text, sizeof text, "%.4f", std::isfinite(xValue) ? xValue : 0.0);
        xOut.append(text, size_t(n));
        return;
    }
    // Rounded half away from zero, as llround does, without its call. The text is made in place
    // and appended at once: a large report writes a number for nearly every cell.
    const double magnitude = std::abs(xValue) * 10000 + 0.5;
    const long long scaled = (long long)magnitude;
    char text[32];
    char* at = text;
    if (xValue < 0 && scaled != 0)
        *at++ = '-';
    at = std::to_chars(at, text + 24, scaled / 10000).ptr;
    const int fraction = int(scaled % 10000);
    if (fraction != 0) {
        at[0] = '.';
        at[1] = char('0' + fraction / 1000);
        at[2] = char('0' + fraction / 100 % 10);
        at[3] = char('0' + fraction / 10 % 10);
        at[4] = char('0' + fraction % 10);
        at += 5;
        while (at[-1] == '0')
            --at;
    }
    xOut.append(text, size_t(at - text));
}

void AppendRef(std::string& xOut, int xObject) {
    AppendInt(xOut, xObject);
    xOut.append(" 0 R");
}

void AppendTextString(std::string& xOut, const QString& xText) {
    static const char hex[] = "0123456789ABCDEF";
    xOut.append("<FEFF");
    for (QChar c : xText) {
        const char16_t u = c.unicode();
        const char code[4] = {hex[u >> 12], hex[(u >> 8) & 15], hex[(u >> 4) & 15], hex[u & 15]};
        xOut.append(code, 4);
    }
    xOut.push_back('>');
}

Deflater::Deflater() : zip_(libdeflate_alloc_compressor(kDeflateLevel)) {}

Deflater::~Deflater() {
    if (zip_)
        libdeflate_free_compressor(zip_);
}

bool Deflater::Deflate(std::string_view xData, std::string& xOut) {
    if (!zip_ || xData.empty())
        return false;
    // The buffer's memory is kept from one stream to the next.
    const size_t bound = libdeflate_zlib_compress_bound(zip_, xData.size());
    if (xOut.size() < bound)
        xOut.resize(bound);
    const size_t length = libdeflate_zlib_compress(zip_, xData.data(), xData.size(), xOut.data(), bound);
    if (length == 0)
        return false;
    xOut.resize(length);
    return true;
}

PdfFile::PdfFile(QIODevice* xDevice) : device_(xDevice) {
    buffer_.reserve(kFlushAt * 2);
    try {
        worker_ = std::thread([this] { Work(); });
    } catch (const std::system_error&) {
        // no thread to be had: streams are compressed as they are handed over
    }
}

PdfFile::~PdfFile() {
    if (worker_.joinable()) {
        {
            std::lock_guard<std::mutex> hold(lock_);
            stop_ = true;
        }
        changed_.notify_all();
        worker_.join();
    }
}

void PdfFile::Work() {
    Deflater deflater;
    std::vector<Piece> work;
    for (;;) {
        {
            std::unique_lock<std::mutex> hold(lock_);
            changed_.wait(hold, [this] { return stop_ || batchReady_; });
            if (stop_)
                return;
            work.swap(batch_);
            batchReady_ = false;
        }
        for (Piece& piece : work)
            piece.compressed = deflater.Deflate(piece.raw, piece.packed);
        {
            std::lock_guard<std::mutex> hold(lock_);
            batch_.swap(work);
            batchDone_ = true;
        }
        changed_.notify_all();
    }
}

void PdfFile::StreamInBackground(int xNumber, std::string&& xData) {
    if (!worker_.joinable()) {
        Stream(xNumber, {}, xData);
        return;
    }
    gatheredBytes_ += xData.size();
    gathering_.push_back({xNumber, std::move(xData), {}, false});
    if (gatheredBytes_ >= kBatchBytes)
        HandOver();
}

void PdfFile::HandOver() {
    WriteBackground();
    {
        std::lock_guard<std::mutex> hold(lock_);
        batch_.swap(gathering_);
        batchReady_ = true;
    }
    changed_.notify_all();
    batchOut_ = true;
    gathering_.clear();
    gatheredBytes_ = 0;
}

void PdfFile::WriteBackground() {
    if (!batchOut_)
        return;
    {
        std::unique_lock<std::mutex> hold(lock_);
        changed_.wait(hold, [this] { return batchDone_; });
        batchDone_ = false;
        writing_.swap(batch_);
    }
    batchOut_ = false;
    for (const Piece& piece : writing_)
        StreamData(piece.number, {}, piece.compressed ? piece.packed : piece.raw, piece.compressed);
    writing_.clear();
}

int PdfFile::Reserve() {
    offsets_.push_back(0);
    return int(offsets_.size() - 1);
}

void PdfFile::Header() {
    buffer_.append("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
}

void PdfFile::Object(int xNumber, std::string_view xBody) {
    offsets_[size_t(xNumber)] = written_ + (long long)buffer_.size();
    AppendInt(buffer_, xNumber);
    buffer_.append(" 0 obj\n");
    buffer_.append(xBody);
    buffer_.append("\nendobj\n");
    if (buffer_.size() >= kFlushAt)
        Flush();
}

void PdfFile::Stream(int xNumber, std::string_view xDictionary, std::string_view xData, bool xCompress) {
    const bool compress = xCompress && deflater_.Deflate(xData, packed_);
    StreamData(xNumber, xDictionary, compress ? std::string_view(packed_) : xData, compress);
}

void PdfFile::StreamData(int xNumber, std::string_view xDictionary, std::string_view xData, bool xCompressed) {
    offsets_[size_t(xNumber)] = written_ + (long long)buffer_.size();
    AppendInt(buffer_, xNumber);
    buffer_.append(" 0 obj\n<<");
    buffer_.append(xDictionary);
    buffer_.append(xCompressed ? " /Filter /FlateDecode /Length " : " /Length ");
    AppendInt(buffer_, (long long)xData.size());
    buffer_.append(" >>\nstream\n");
    if (xData.size() >= kFlushAt) { // a large stream goes to the device without a copy
        Flush();
        if (!failed_ && device_->write(xData.data(), qint64(xData.size())) != qint64(xData.size()))
            failed_ = true;
        written_ += (long long)xData.size();
    } else {
        buffer_.append(xData);
    }
    buffer_.append("\nendstream\nendobj\n");
    if (buffer_.size() >= kFlushAt)
        Flush();
}

void PdfFile::Finish(int xCatalog, int xInfo) {
    if (!gathering_.empty())
        HandOver();
    WriteBackground();
    const long long start = written_ + (long long)buffer_.size();
    buffer_.append("xref\n0 ");
    AppendInt(buffer_, (long long)offsets_.size());
    buffer_.append("\n0000000000 65535 f \n");
    for (size_t i = 1; i < offsets_.size(); ++i) {
        char entry[24];
        std::snprintf(entry, sizeof entry, "%010lld 00000 n \n", offsets_[i]);
        buffer_.append(entry, 20);
    }
    buffer_.append("trailer\n<< /Size ");
    AppendInt(buffer_, (long long)offsets_.size());
    buffer_.append(" /Root ");
    AppendRef(buffer_, xCatalog);
    buffer_.append(" /Info ");
    AppendRef(buffer_, xInfo);
    buffer_.append(" >>\nstartxref\n");
    AppendInt(buffer_, start);
    buffer_.append("\n%%EOF\n");
    Flush();
}

bool PdfFile::Flush() {
    if (!failed_ && !buffer_.empty() &&
        device_->write(buffer_.data(), qint64(buffer_.size())) != qint64(buffer_.size()))
        failed_ = true;
    written_ += (long long)buffer_.size();
    buffer_.clear();
    return !failed_;
}

} // namespace platform::pdf
