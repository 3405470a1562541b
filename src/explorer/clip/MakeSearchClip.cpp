// Writes the find dialog's clip, "Search.avi": a magnifying glass sweeping over a page of text,
// as an uncompressed 8-bit AVI. Usage: qm_make_search_clip <output file>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 80;
constexpr int kHeight = 60;
constexpr int kFrames = 16;
constexpr uint32_t kMicroSecPerFrame = 90000;

enum Colour : uint8_t { Back, Page, PageEdge, Ink, Lens, LensInk, Rim, RimLight, Handle, HandleDark, Count };

const uint8_t kPalette[Count][3] = {
    {239, 239, 239}, // dialog background
    {255, 255, 255}, // page
    {150, 150, 150}, // page edge
    {90, 90, 90},    // text
    {214, 236, 252}, // lens
    {20, 60, 140},   // text seen through the lens
    {40, 40, 48},    // rim
    {170, 170, 190}, // rim highlight
    {150, 90, 40},   // handle
    {90, 50, 20},    // handle shadow
};

using Frame = std::vector<uint8_t>; // top-down, kWidth x kHeight palette indices

// The page: a sheet with lines of "words" of varying length.
uint8_t PageAt(int x, int y) {
    const int left = 16, top = 4, right = 64, bottom = 56;
    if (x < left || x > right || y < top || y > bottom)
        return Back;
    if (x == left || x == right || y == top || y == bottom)
        return PageEdge;
    const int line = (y - top - 4) / 5;
    if ((y - top - 4) % 5 != 0 || y > bottom - 4 || x < left + 4 || x > right - 4)
        return Page;
    // Words: runs of ink separated by gaps, a different rhythm on every line.
    const int pos = x - left - 4 + line * 7;
    const int word = (pos * 13 / 50 + line) % 5;
    return (pos % (6 + word)) < 4 + word ? Ink : Page;
}

void DrawFrame(Frame& xFrame, int xIndex) {
    const double pi = 3.14159265358979323846;
    const double t = 2 * pi * xIndex / kFrames;
    const double cx = 38 + 14 * std::cos(t);
    const double cy = 26 + 10 * std::sin(2 * t);
    const double radius = 11.5, rim = 2.2;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const double dx = x - cx, dy = y - cy;
            const double d = std::sqrt(dx * dx + dy * dy);
            uint8_t c = PageAt(x, y);
            if (d < radius) {
                // Magnified by 1.6 about the lens centre.
                const uint8_t under = PageAt(int(std::lround(cx + dx / 1.6)), int(std::lround(cy + dy / 1.6)));
                c = under == Ink ? LensInk : Lens;
            } else if (d < radius + rim) {
                c = (dx + dy < -radius) ? RimLight : Rim;
            } else {
                // The handle, from the rim towards the lower right.
                const double along = (dx + dy) / std::sqrt(2.0);
                const double across = (dx - dy) / std::sqrt(2.0);
                if (along > radius + rim - 1 && along < radius + 14 && std::fabs(across) < 2.6)
                    c = across > 1.0 ? HandleDark : Handle;
            }
            xFrame[size_t(y) * kWidth + x] = c;
        }
    }
}

void Put16(std::string& xOut, uint16_t xValue) {
    xOut.push_back(char(xValue & 0xff));
    xOut.push_back(char(xValue >> 8));
}
void Put32(std::string& xOut, uint32_t xValue) {
    for (int i = 0; i < 4; ++i)
        xOut.push_back(char((xValue >> (8 * i)) & 0xff));
}
void Patch32(std::string& xOut, size_t xAt, uint32_t xValue) {
    for (int i = 0; i < 4; ++i)
        xOut[xAt + i] = char((xValue >> (8 * i)) & 0xff);
}
// Starts a chunk (or a list, with its type) and returns where its size goes.
size_t Open(std::string& xOut, const char* xId, const char* xListType = nullptr) {
    xOut.append(xId, 4);
    const size_t at = xOut.size();
    Put32(xOut, 0);
    if (xListType)
        xOut.append(xListType, 4);
    return at;
}
void Close(std::string& xOut, size_t xSizeAt) {
    Patch32(xOut, xSizeAt, uint32_t(xOut.size() - xSizeAt - 4));
    if (xOut.size() & 1)
        xOut.push_back('\0');
}

std::string BuildAvi() {
    const uint32_t frameBytes = kWidth * kHeight; // 80 is a multiple of 4: no row padding
    std::string out;
    const size_t riff = Open(out, "RIFF", "AVI ");
    const size_t hdrl = Open(out, "LIST", "hdrl");
    const size_t avih = Open(out, "avih");
    for (uint32_t v : {kMicroSecPerFrame, frameBytes * 12, 0u, 0x10u /* has index */, uint32_t(kFrames), 0u, 1u,
                       frameBytes, uint32_t(kWidth), uint32_t(kHeight), 0u, 0u, 0u, 0u})
        Put32(out, v);
    Close(out, avih);
    const size_t strl = Open(out, "LIST", "strl");
    const size_t strh = Open(out, "strh");
    out.append("vids", 4);
    out.append("DIB ", 4);
    Put32(out, 0);                 // flags
    Put16(out, 0);                 // priority
    Put16(out, 0);                 // language
    Put32(out, 0);                 // initial frames
    Put32(out, kMicroSecPerFrame); // scale
    Put32(out, 1000000);           // rate: scale / rate seconds per frame
    Put32(out, 0);                 // start
    Put32(out, kFrames);           // length
    Put32(out, frameBytes);        // suggested buffer
    Put32(out, 0xffffffffu);       // quality
    Put32(out, 0);                 // sample size
    for (uint16_t v : {uint16_t(0), uint16_t(0), uint16_t(kWidth), uint16_t(kHeight)})
        Put16(out, v);
    Close(out, strh);
    const size_t strf = Open(out, "strf");
    for (uint32_t v : {40u, uint32_t(kWidth), uint32_t(kHeight)})
        Put32(out, v);
    Put16(out, 1); // planes
    Put16(out, 8); // bits per pixel
    for (uint32_t v : {0u /* BI_RGB */, frameBytes, 2835u, 2835u, 256u, 0u})
        Put32(out, v);
    for (int i = 0; i < 256; ++i) {
        const uint8_t* rgb = kPalette[i < Count ? i : Back];
        out.push_back(char(rgb[2]));
        out.push_back(char(rgb[1]));
        out.push_back(char(rgb[0]));
        out.push_back('\0');
    }
    Close(out, strf);
    Close(out, strl);
    Close(out, hdrl);

    const size_t movi = Open(out, "LIST", "movi");
    const size_t moviType = movi + 4;
    std::vector<uint32_t> offsets;
    Frame frame(size_t(kWidth) * kHeight);
    for (int i = 0; i < kFrames; ++i) {
        DrawFrame(frame, i);
        offsets.push_back(uint32_t(out.size() - moviType));
        const size_t chunk = Open(out, "00db");
        for (int y = kHeight - 1; y >= 0; --y) // DIB rows run bottom-up
            out.append(reinterpret_cast<const char*>(frame.data()) + size_t(y) * kWidth, kWidth);
        Close(out, chunk);
    }
    Close(out, movi);
    const size_t idx1 = Open(out, "idx1");
    for (uint32_t offset : offsets) {
        out.append("00db", 4);
        Put32(out, 0x10); // key frame
        Put32(out, offset);
        Put32(out, frameBytes);
    }
    Close(out, idx1);
    Close(out, riff);
    return out;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output.avi>\n", argv[0]);
        return 2;
    }
    const std::string avi = BuildAvi();
    std::ofstream file(argv[1], std::ios::binary | std::ios::trunc);
    file.write(avi.data(), std::streamsize(avi.size()));
    file.close();
    if (!file) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
