// The bytes of a PDF file as they go to a device: numbered objects with their offsets, streams
// compressed, numbers written short, and the cross-reference table that ends the file.
#pragma once

#include <QByteArray>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

class QIODevice;
struct libdeflate_compressor;

namespace platform::pdf {

// Compresses data in the zlib format (a PDF stream's FlateDecode) into a buffer it keeps from
// one use to the next.
class Deflater {
public:
    Deflater();
    ~Deflater();
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;
    // The data compressed; false (the data left as it is) when the compressor could not start.
    bool Deflate(std::string_view xData, std::string& xOut);

private:
    libdeflate_compressor* zip_ = nullptr;
};

// Appends a number with at most four decimals, no trailing zeros ("12", "-0.5", "3.1416").
void AppendNumber(std::string& xOut, double xValue);
void AppendInt(std::string& xOut, long long xValue);
// Appends an object reference "n 0 R".
void AppendRef(std::string& xOut, int xObject);
// Appends a text as a PDF text string: UTF-16BE with its byte order mark, in hex.
void AppendTextString(std::string& xOut, const QString& xText);

class PdfFile {
public:
    explicit PdfFile(QIODevice* xDevice);
    ~PdfFile();
    PdfFile(const PdfFile&) = delete;
    PdfFile& operator=(const PdfFile&) = delete;

    // A number for an object written later.
    int Reserve();
    // Writes "%PDF-1.4" and the binary marker.
    void Header();
    // Object xNumber with xBody between "obj" and "endobj".
    void Object(int xNumber, std::string_view xBody);
    // A stream object: xDictionary holds the entries besides /Length and /Filter; the data is
    // compressed unless xCompress is false.
    void Stream(int xNumber, std::string_view xDictionary, std::string_view xData, bool xCompress = true);
    // A stream compressed on another thread while the caller goes on (the next pages drawn while
    // this one is compressed); written to the device a few such streams later or at Finish.
    void StreamInBackground(int xNumber, std::string&& xData);
    // The cross-reference table and the trailer naming the catalogue and the information.
    void Finish(int xCatalog, int xInfo);
    // Hands what is buffered to the device; false (and for ever after) when a write failed.
    bool Flush();
    bool Failed() const { return failed_; }

private:
    void StreamData(int xNumber, std::string_view xDictionary, std::string_view xData, bool xCompressed);
    // Writes the stream compressed in the background, once it is.
    void WriteBackground();
    void Work();

    QIODevice* device_;
    std::string buffer_;
    std::string packed_;                // a compressed stream, its buffer kept from one stream to the next
    std::vector<long long> offsets_{0}; // by object number; 0 for object 0 and those not yet written
    long long written_ = 0;
    bool failed_ = false;
    Deflater deflater_;

    // Streams compressed on another thread, a batch at a time: those gathered, the batch handed
    // over (under the lock), and the batch being written.
    struct Piece {
        int number;
        std::string raw;
        std::string packed;
        bool compressed; // false when compressing failed: the raw data goes
    };
    void HandOver();
    std::vector<Piece> gathering_;
    size_t gatheredBytes_ = 0;
    bool batchOut_ = false; // a batch is with the thread or back from it, not yet written
    std::vector<Piece> writing_;
    std::thread worker_;
    std::mutex lock_;
    std::condition_variable changed_;
    std::vector<Piece> batch_;
    bool batchReady_ = false;
    bool batchDone_ = false;
    bool stop_ = false;
};

} // namespace platform::pdf
