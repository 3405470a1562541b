// The bytes of a PDF file as they go to a device: numbered objects with their offsets, streams
// compressed, numbers written short, and the cross-reference table that ends the file.
#pragma once

#include <QByteArray>

#include <string>
#include <string_view>
#include <vector>

class QIODevice;
struct z_stream_s;

namespace platform::pdf {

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
    // The cross-reference table and the trailer naming the catalogue and the information.
    void Finish(int xCatalog, int xInfo);
    // Hands what is buffered to the device; false (and for ever after) when a write failed.
    bool Flush();
    bool Failed() const { return failed_; }

private:
    void Deflate(std::string_view xData);

    QIODevice* device_;
    std::string buffer_;
    std::string packed_;                // a compressed stream, its buffer kept from one stream to the next
    std::vector<long long> offsets_{0}; // by object number; 0 for object 0 and those not yet written
    long long written_ = 0;
    bool failed_ = false;
    z_stream_s* zip_ = nullptr;
};

} // namespace platform::pdf
