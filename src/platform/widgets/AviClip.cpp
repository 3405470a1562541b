// The animation label and its reader for uncompressed AVI files (RIFF "AVI " with one video
// stream of 8-, 24- or 32-bit DIB frames).
#include "platform/widgets/AviClip.h"

#include <QFile>
#include <QPixmap>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <functional>

namespace platform {

namespace {

// Reads a whole AVI file in memory into decoded images and plays them in a label on a timer. Open
// loads the bytes and hands them to ReadFrames, which walks the chunks to find the stream format
// and the frame list, then decodes each frame into the clip. Play, the timer and ShowFrame share
// that clip and the current index. Close stops the timer before it empties the clip, so no tick
// meets an empty list.
constexpr int kMaxSide = 4096;
// Bounds both the file's size in Open and the decoded pixels in ReadFrames, since a small file can
// repeat one frame many times through empty chunks.
constexpr qint64 kMaxDecodedBytes = 128LL * 1024 * 1024;
constexpr int kMaxFrames = 10000;

// Neither this nor the readers below check xAt: the caller must first know that the bytes lie
// inside xData, from a chunk's size or the file's length.
quint32 U32(const QByteArray& xData, qint64 xAt) {
    return qFromLittleEndian<quint32>(xData.constData() + xAt);
}
qint32 I32(const QByteArray& xData, qint64 xAt) {
    return qFromLittleEndian<qint32>(xData.constData() + xAt);
}
quint16 U16(const QByteArray& xData, qint64 xAt) {
    return qFromLittleEndian<quint16>(xData.constData() + xAt);
}
bool IsId(const QByteArray& xData, qint64 xAt, const char* xId) {
    return std::memcmp(xData.constData() + xAt, xId, 4) == 0;
}

// One chunk: its id at `at`, its body from `body` for `size` bytes, all inside the file.
struct Chunk {
    qint64 at = 0;
    qint64 body = 0;
    qint64 size = 0;
};

// Walks the chunks between xBegin and xEnd; every chunk must fit in that range.
template <typename Visit>
bool WalkChunks(const QByteArray& xData, qint64 xBegin, qint64 xEnd, QString& xError, Visit xVisit) {
    qint64 at = xBegin;
    while (at + 8 <= xEnd) {
        // Held in 64 bits, so an offset plus a 32-bit size cannot wrap.
        const qint64 size = U32(xData, at + 4);
        if (size > xEnd - at - 8) {
            xError = QStringLiteral("a chunk runs past the end of its list");
            return false;
        }
        // A visitor that returns false ends the walk and is expected to have set xError itself.
        if (!xVisit(Chunk{at, at + 8, size}))
            return false;
        // Chunks start at even offsets: a body of 5 bytes is followed by one pad byte, so the next
        // chunk is 14 bytes on. If the pad after the last chunk leads past xEnd, the loop just
        // ends.
        at += 8 + size + (size & 1);
    }
    return true;
}

struct VideoFormat {
    int width = 0;
    int height = 0;
    bool bottomUp = true;
    int bits = 0;
    QList<QRgb> palette;
    int stream = -1;
    quint32 microSecPerFrame = 0;
    quint32 scale = 0;
    quint32 rate = 0;
};

bool ReadBitmapInfo(const QByteArray& xData, const Chunk& xStrf, VideoFormat& xFormat, QString& xError) {
    if (xStrf.size < 40) {
        xError = QStringLiteral("the stream format is too short");
        return false;
    }
    const qint64 b = xStrf.body;
    const quint32 headerSize = U32(xData, b);
    const qint32 width = I32(xData, b + 4);
    const qint32 height = I32(xData, b + 8);
    const quint16 planes = U16(xData, b + 12);
    const quint16 bits = U16(xData, b + 14);
    const quint32 compression = U32(xData, b + 16);
    quint32 colours = U32(xData, b + 32);
    if (headerSize < 40 || headerSize > xStrf.size) {
        xError = QStringLiteral("the bitmap header size is wrong");
        return false;
    }
    // The range check comes before the sign is dropped below, so negating the height cannot
    // overflow.
    if (width <= 0 || width > kMaxSide || height == 0 || height < -kMaxSide || height > kMaxSide || planes != 1) {
        xError = QStringLiteral("the frame size is out of range");
        return false;
    }
    if (compression != 0 || (bits != 8 && bits != 24 && bits != 32)) {
        xError = QStringLiteral("the frames are compressed or of an unsupported depth");
        return false;
    }
    xFormat.width = width;
    xFormat.height = height < 0 ? -height : height;
    // A positive height means that the file stores the bottom row first, a negative one the top
    // row first.
    xFormat.bottomUp = height > 0;
    xFormat.bits = bits;
    // A colour count of 0 stands for the full 256. With a 40-byte header the chunk must then hold
    // at least 40 + 256 * 4 = 1064 bytes.
    if (bits == 8) {
        if (colours == 0)
            colours = 256;
        if (colours > 256 || headerSize + qint64(colours) * 4 > xStrf.size) {
            xError = QStringLiteral("the palette does not fit the stream format");
            return false;
        }
        // The table has 256 entries even when the file gives fewer, so every pixel byte has a
        // colour; those not given are black.
        xFormat.palette.resize(256, qRgb(0, 0, 0));
        for (quint32 i = 0; i < colours; ++i) {
            const qint64 at = b + headerSize + qint64(i) * 4;
            const auto* p = reinterpret_cast<const uchar*>(xData.constData() + at);
            xFormat.palette[i] = qRgb(p[2], p[1], p[0]);
        }
    }
    return true;
}

// The header list: the main header and the first video stream.
bool ReadHeaderList(const QByteArray& xData, const Chunk& xList, VideoFormat& xFormat, QString& xError) {
    int streamIndex = 0;
    return WalkChunks(xData, xList.body + 4, xList.body + xList.size, xError, [&](const Chunk& c) {
        if (IsId(xData, c.at, "avih") && c.size >= 4) {
            xFormat.microSecPerFrame = U32(xData, c.body);
        } else if (IsId(xData, c.at, "LIST") && c.size >= 4 && IsId(xData, c.body, "strl")) {
            // Streams of every kind are counted, because the frame chunks name their stream by
            // this number: with sound first and video second, the video is stream 1.
            const int thisStream = streamIndex++;
            if (xFormat.stream >= 0)
                return true;
            bool video = false;
            bool formatRead = false;
            const bool walked = WalkChunks(xData, c.body + 4, c.body + c.size, xError, [&](const Chunk& s) {
                if (IsId(xData, s.at, "strh") && s.size >= 28) {
                    // The format chunk's layout depends on the stream's kind, so a "strf" is read
                    // only after a "strh" that says video.
                    video = IsId(xData, s.body, "vids");
                    xFormat.scale = U32(xData, s.body + 20);
                    xFormat.rate = U32(xData, s.body + 24);
                } else if (IsId(xData, s.at, "strf") && video) {
                    if (!ReadBitmapInfo(xData, s, xFormat, xError))
                        return false;
                    formatRead = true;
                }
                return true;
            });
            if (!walked)
                return false;
            if (video && formatRead)
                xFormat.stream = thisStream;
        }
        return true;
    });
}

// Needs a full frame's bytes at xAt; ReadFrames compares the chunk's size with that before
// calling.
QImage DecodeFrame(const QByteArray& xData, qint64 xAt, const VideoFormat& xFormat) {
    // Rows are padded to whole 4 bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4
    // units, so 16 bytes for 15 of colour.
    const qint64 stride = ((qint64(xFormat.width) * xFormat.bits + 31) / 32) * 4;
    QImage image(xFormat.width, xFormat.height, xFormat.bits == 8 ? QImage::Format_Indexed8 : QImage::Format_RGB32);
    if (xFormat.bits == 8)
        image.setColorTable(xFormat.palette);
    for (int y = 0; y < xFormat.height; ++y) {
        const int sourceRow = xFormat.bottomUp ? xFormat.height - 1 - y : y;
        const auto* src = reinterpret_cast<const uchar*>(xData.constData() + xAt + sourceRow * stride);
        uchar* line = image.scanLine(y);
        if (xFormat.bits == 8) {
            std::memcpy(line, src, size_t(xFormat.width));
            continue;
        }
        auto* out = reinterpret_cast<QRgb*>(line);
        const int step = xFormat.bits / 8;
        // Pixels are stored blue, green, red; the fourth byte of a 32-bit pixel is skipped and the
        // result is opaque.
        for (int x = 0; x < xFormat.width; ++x, src += step)
            out[x] = qRgb(src[2], src[1], src[0]);
    }
    return image;
}

} // namespace

bool AviClip::ReadFrames(const QByteArray& xData, AviFrames& xClip, QString& xError) {
    xClip = AviFrames();
    xError.clear();
    if (xData.size() < 12 || !IsId(xData, 0, "RIFF") || !IsId(xData, 8, "AVI ")) {
        xError = QStringLiteral("not an AVI file");
        return false;
    }
    // Bytes after the size the RIFF header declares are ignored, and a declared size beyond the
    // data is cut to what is there.
    const qint64 end = qMin<qint64>(xData.size(), qint64(U32(xData, 4)) + 8);
    VideoFormat format;
    bool haveHeader = false;
    Chunk movi;
    bool haveMovi = false;
    const bool walked = WalkChunks(xData, 12, end, xError, [&](const Chunk& c) {
        if (!IsId(xData, c.at, "LIST") || c.size < 4)
            return true;
        if (IsId(xData, c.body, "hdrl") && !haveHeader) {
            haveHeader = true;
            return ReadHeaderList(xData, c, format, xError);
        }
        // Only noted here and decoded after the walk, as the frames cannot be read until the
        // format is known.
        if (IsId(xData, c.body, "movi") && !haveMovi) {
            haveMovi = true;
            movi = c;
        }
        return true;
    });
    if (!walked)
        return false;
    if (format.stream < 0 || !haveMovi) {
        xError = QStringLiteral("no uncompressed video stream");
        return false;
    }

    const qint64 frameBytes = ((qint64(format.width) * format.bits + 31) / 32) * 4 * format.height;
    const qint64 decodedBytes = qint64(format.width) * format.height * (format.bits == 8 ? 1 : 4);
    // Two digits, as frame chunk ids begin: stream 1 gives "01", which matches "01db" and "01dc".
    const QByteArray streamId = QByteArray::number(format.stream).rightJustified(2, '0');
    // The frames, also inside "rec " lists; an empty chunk repeats the frame before it.
    std::function<bool(const Chunk&)> visit = [&](const Chunk& c) -> bool {
        if (IsId(xData, c.at, "LIST") && c.size >= 4 && IsId(xData, c.body, "rec "))
            return WalkChunks(xData, c.body + 4, c.body + c.size, xError, visit);
        const char* id = xData.constData() + c.at;
        if (id[0] != streamId[0] || id[1] != streamId[1] || id[2] != 'd' || (id[3] != 'b' && id[3] != 'c'))
            return true;
        // Tested before the frame is added, and repeated frames count at their full size too.
        if (xClip.frames.size() >= kMaxFrames || decodedBytes * (xClip.frames.size() + 1) > kMaxDecodedBytes) {
            xError = QStringLiteral("the clip is too large");
            return false;
        }
        if (c.size == 0) {
            // An empty chunk before the first frame has nothing to repeat and is passed over.
            if (!xClip.frames.isEmpty())
                xClip.frames.append(xClip.frames.last());
            return true;
        }
        if (c.size < frameBytes) {
            xError = QStringLiteral("a frame is shorter than its format needs");
            return false;
        }
        xClip.frames.append(DecodeFrame(xData, c.body, format));
        return true;
    };
    if (!WalkChunks(xData, movi.body + 4, movi.body + movi.size, xError, visit)) {
        // Frames decoded before the failure are dropped, so the caller never gets part of a clip.
        xClip = AviFrames();
        return false;
    }
    if (xClip.frames.isEmpty()) {
        xError = QStringLiteral("the clip holds no frame");
        return false;
    }
    // Microseconds become whole milliseconds: 66667 gives 66. Below 1000 this is 0 and the
    // stream's own rate is used, so scale 1 and rate 15 also give 66. If that is 0 too, 100 is
    // taken; the result is kept within 10 to 2000.
    qint64 interval = format.microSecPerFrame / 1000;
    if (interval == 0 && format.rate != 0)
        interval = qint64(format.scale) * 1000 / format.rate;
    xClip.intervalMs = int(std::clamp<qint64>(interval == 0 ? 100 : interval, 10, 2000));
    return true;
}

AviClip::AviClip(QWidget* xParent) : QLabel(xParent) {
    setAlignment(Qt::AlignCenter);
    // The remainder loops the clip: with 3 frames, 2 is followed by 0. FrameCount is not 0 here,
    // as Play starts the timer only for an open clip.
    connect(&timer_, &QTimer::timeout, this, [this] { ShowFrame((frame_ + 1) % FrameCount()); });
}

bool AviClip::Open(const QString& xPath) {
    // Closing first means that any failure below leaves no old clip and no old error text.
    Close();
    QFile file(xPath);
    if (!file.open(QIODevice::ReadOnly)) {
        error_ = file.errorString();
        return false;
    }
    // A clip is a handful of small frames; anything far larger is not ours to play.
    if (file.size() > kMaxDecodedBytes) {
        error_ = QStringLiteral("the clip is too large");
        return false;
    }
    return ReadFrames(file.readAll(), clip_, error_);
}

void AviClip::Play() {
    if (!IsOpen())
        return;
    // Shown at once, since the timer's first tick comes only after a full interval. Calling Play
    // again starts over from here.
    ShowFrame(0);
    timer_.start(clip_.intervalMs);
}

void AviClip::Stop() {
    // The frame on screen and its index stay as they are.
    timer_.stop();
}

void AviClip::Close() {
    timer_.stop();
    clip_ = AviFrames();
    frame_ = 0;
    error_.clear();
    clear();
}

// xIndex must be a valid frame index; both callers make sure that the clip has frames.
void AviClip::ShowFrame(int xIndex) {
    frame_ = xIndex;
    setPixmap(QPixmap::fromImage(clip_.frames.at(xIndex)));
}

} // namespace platform
