// The floor of "quillmark-pdb alter FILE add NAME:Long" as a whole process: reads and checks
// the file in one read, lays it out afresh with the field after the last one (four zero bytes
// after each record's data), writes it beside the file, flushes it and renames it over the file.
// For tables without records marked deleted. Usage: floor_alter FILE NAME
#include "fixtures/FloorText.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>

namespace {

void PutU16(char* xAt, std::uint32_t xValue) {
    xAt[0] = char(xValue >> 8);
    xAt[1] = char(xValue);
}
void PutU32(char* xAt, std::uint32_t xValue) {
    PutU16(xAt, xValue >> 16);
    PutU16(xAt + 2, xValue);
}
std::uint32_t U32(const char* xAt) {
    const auto* p = reinterpret_cast<const unsigned char*>(xAt);
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

// The new file in a buffer of its size, not zero-filled first.
struct Laid {
    std::unique_ptr<char[]> bytes;
    std::size_t size = 0;
};

Laid WithField(const FloorText& xTable, const std::string& xName) {
    const std::string_view in = xTable.Bytes();
    const std::size_t n = xTable.Records();
    const std::size_t schema = U32(in.data() + 52);
    const std::size_t schemaEnd = n == 0 ? in.size() : xTable.DataOffset(0);
    const std::size_t dataSize = in.size() - schemaEnd;
    const std::size_t at = 78 + 8 * n + 2;
    const std::size_t schemaSize = schemaEnd - schema + 2 + xName.size();
    const std::size_t size = at + schemaSize + dataSize + 4 * n;
    Laid out{std::unique_ptr<char[]>(new char[size]), size};
    char* o = out.bytes.get();
    std::memcpy(o, in.data(), 78);
    PutU32(o + 40, std::uint32_t(std::time(nullptr) + 2082844800LL));
    PutU32(o + 48, U32(in.data() + 48) + 1);
    PutU32(o + 52, std::uint32_t(at));
    PutU32(o + 56, 0);
    std::uint32_t maxId = 0;
    for (std::size_t i = 0; i < n; ++i)
        maxId = std::max(maxId, xTable.Id(i));
    if (U32(in.data() + 68) <= maxId)
        PutU32(o + 68, maxId + 1);
    char* schemaAt = o + at;
    std::memcpy(schemaAt, in.data() + schema, schemaEnd - schema);
    PutU16(schemaAt + 6, std::uint32_t(xTable.Fields().size() + 1));
    char* w = schemaAt + (schemaEnd - schema);
    *w++ = char(6);
    *w++ = char(xName.size());
    std::memcpy(w, xName.data(), xName.size());
    w += xName.size();
    PutU16(o + at - 2, 0);
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t from = xTable.DataOffset(i);
        const std::size_t length = (i + 1 < n ? xTable.DataOffset(i + 1) : in.size()) - from;
        PutU32(o + 78 + 8 * i, std::uint32_t(w - o));
        PutU32(o + 78 + 8 * i + 4, std::uint32_t(in[78 + 8 * i + 4] & 0xFF) << 24 | xTable.Id(i));
        std::memcpy(w, in.data() + from, length);
        std::memset(w + length, 0, 4);
        w += length + 4;
    }
    return out;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: floor_alter FILE NAME\n");
        return 2;
    }
    FloorText table;
    if (!table.ReadFile(argv[1])) {
        std::fprintf(stderr, "floor_alter: %s does not read as a table\n", argv[1]);
        return 1;
    }
    const Laid laid = WithField(table, argv[2]);
    if (!FloorText::ReplaceFile(argv[1], std::string_view(laid.bytes.get(), laid.size))) {
        std::fprintf(stderr, "floor_alter: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
