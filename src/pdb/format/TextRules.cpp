// UTF-8 validation and the control-character rule.
#include "pdb/format/TextRules.h"

#include <QStringDecoder>

#include <cstring>

namespace pdb {

namespace {

// True when the eight bytes are ASCII from U+0020 to U+007E.
bool PlainAscii8(const unsigned char* xAt) {
    quint64 w;
    std::memcpy(&w, xAt, 8);
    constexpr quint64 ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
    // A byte under 0x20 wraps and shows its high bit: 0x1F - 0x20 gives 0xFF, while 0x20 gives 0.
    // The borrow can spoil the byte above, but only after a lower byte has already failed, so the
    // combined answer holds.
    const quint64 below20 = (w - 0x20 * ones) & ~w;
    // The XOR makes a 0x7F byte zero, and subtracting 1 from zero sets the high bit; 0x7E becomes
    // 1, then 0, and passes.
    const quint64 x7f = w ^ (0x7F * ones);
    const quint64 is7f = (x7f - ones) & ~x7f;
    return ((w | below20 | is7f) & highs) == 0;
}

// Length of the valid UTF-8 sequence starting with a byte of 0x80 or above, or 0.
int SequenceLength(const unsigned char* xAt, qsizetype xAvail) {
    const unsigned char c = xAt[0];
    int extra;
    quint32 cp;
    // 0xC0 and 0xC1 could only begin overlong forms and 0xF5 upward would pass U+10FFFF, so they
    // end in the last branch with stray continuation bytes.
    if (c >= 0xC2 && c <= 0xDF) {
        extra = 1;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        extra = 2;
        cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        extra = 3;
        cp = c & 0x07;
    } else {
        return 0;
    }
    for (int k = 1; k <= extra; ++k) {
        // The length test comes first, so a sequence cut off by the end of the data gives 0
        // without reading past it.
        if (k >= xAvail || (xAt[k] & 0xC0) != 0x80)
            return 0;
        // E2 82 AC builds up as 0x2, 0x82, 0x20AC.
        cp = (cp << 6) | (xAt[k] & 0x3F);
    }
    // Overlong forms, surrogates and code points past U+10FFFF are not UTF-8.
    if ((extra == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
        (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)))
        return 0;
    return extra + 1;
}

bool IsControl(unsigned char xByte) {
    return xByte < 0x20 || xByte == 0x7F;
}

} // namespace

bool IsValidText(const char* xData, qsizetype xSize) {
    const auto* s = reinterpret_cast<const unsigned char*>(xData);
    qsizetype i = 0;
    while (i < xSize) {
        // A false here only sends the next character down the slower path below; the block test is
        // then tried again.
        if (xSize - i >= 8 && PlainAscii8(s + i)) {
            i += 8;
            continue;
        }
        if (s[i] < 0x80) {
            if (IsControl(s[i]))
                return false;
            ++i;
            continue;
        }
        const int n = SequenceLength(s + i, xSize - i);
        if (n == 0)
            return false;
        i += n;
    }
    return true;
}

// Unlike IsValidText, this lets control characters through.
qsizetype ValidUtf8Prefix(const char* xData, qsizetype xSize) {
    const auto* s = reinterpret_cast<const unsigned char*>(xData);
    qsizetype i = 0;
    while (i < xSize) {
        if (s[i] < 0x80) {
            ++i;
            continue;
        }
        const int n = SequenceLength(s + i, xSize - i);
        if (n == 0)
            return i;
        i += n;
    }
    return i;
}

// In UTF-8, multi-byte sequences hold only bytes of 0x80 or above, so a plain byte scan finds no
// false hits inside them.
qsizetype ControlCharacterAt(const char* xData, qsizetype xSize) {
    for (qsizetype i = 0; i < xSize; ++i) {
        if (IsControl(static_cast<unsigned char>(xData[i])))
            return i;
    }
    return -1;
}

bool HasControlCharacter(QStringView xText) {
    for (const QChar c : xText) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7F)
            return true;
    }
    return false;
}

QString TextFromUtf8(const char* xData, qsizetype xSize) {
    // QString::fromUtf8 skips a leading byte-order mark.
    if (xSize >= 3 && std::memcmp(xData, "\xEF\xBB\xBF", 3) == 0) {
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
        return decoder(QByteArrayView(xData, xSize));
    }
    return QString::fromUtf8(xData, xSize);
}

QString Excerpt(QStringView xText, qsizetype xMost) {
    if (xText.size() <= xMost)
        return xText.toString();
    qsizetype cut = xMost;
    // With xMost 64, a high surrogate at index 63 has its partner beyond the cut, so 63 units are
    // kept.
    if (xText[cut - 1].isHighSurrogate())
        --cut;
    return xText.first(cut).toString() + QStringLiteral("...");
}

} // namespace pdb
