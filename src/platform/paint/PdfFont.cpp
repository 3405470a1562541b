// TrueType subsets, one-byte codes and the PDF objects of a document's fonts.
#include "platform/paint/PdfFont.h"

#include "platform/paint/PdfFile.h"

#include <QPointF>

#include <algorithm>
#include <cstring>

namespace platform::pdf {

namespace {

// Reads a big-endian 16-bit value, the byte order of TrueType tables. A position outside the data
// gives 0 rather than a bad access, and the code below relies on it: an absent 'maxp' makes the
// glyph count 0, so the font counts as not embeddable, and an absent 'name' table has no records
// to search.
quint16 U16(const QByteArray& xData, qsizetype xAt) {
    if (xAt < 0 || xAt + 2 > xData.size())
        return 0;
    return quint16((uchar(xData[xAt]) << 8) | uchar(xData[xAt + 1]));
}

qint16 S16(const QByteArray& xData, qsizetype xAt) {
    return qint16(U16(xData, xAt));
}

// Each half is bounds-checked on its own, so a value cut off by the end of the data keeps its high
// half and reads 0 for the low one.
quint32 U32(const QByteArray& xData, qsizetype xAt) {
    return (quint32(U16(xData, xAt)) << 16) | U16(xData, xAt + 2);
}

// Unlike U16 this has no bounds check: the caller makes the array long enough first.
void Put16(QByteArray& xData, qsizetype xAt, quint16 xValue) {
    xData[xAt] = char(xValue >> 8);
    xData[xAt + 1] = char(xValue);
}

void Put32(QByteArray& xData, qsizetype xAt, quint32 xValue) {
    Put16(xData, xAt, quint16(xValue >> 16));
    Put16(xData, xAt + 2, quint16(xValue));
}

// Adds the table up as big-endian 32-bit words, wrapping at 32 bits. A last word that is cut short
// is filled with zeros, which matches the zero padding Subset puts after each table: the bytes 00
// 00 00 01 02 give 1 + 0x02000000 = 0x02000001.
quint32 TableChecksum(const QByteArray& xTable) {
    quint32 sum = 0;
    for (qsizetype i = 0; i < xTable.size(); i += 4) {
        quint32 word = 0;
        for (int b = 0; b < 4; ++b)
            word = (word << 8) | (i + b < xTable.size() ? uchar(xTable[i + b]) : 0u);
        sum += word;
    }
    return sum;
}

// The font's PostScript name (name record 6), as PDF names allow it; empty when it has none.
std::string PostScriptName(const QByteArray& xName) {
    const int count = U16(xName, 2);
    const int strings = U16(xName, 4);
    for (int i = 0; i < count; ++i) {
        // Records of 12 bytes follow a 6-byte header, so record 2 starts at byte 30. A record's
        // string offset counts from the string storage, whose start is in the header.
        const qsizetype record = 6 + 12 * qsizetype(i);
        const int platform = U16(xName, record);
        if (U16(xName, record + 6) != 6 || (platform != 1 && platform != 3))
            continue;
        const int length = U16(xName, record + 8);
        const qsizetype at = strings + U16(xName, record + 10);
        std::string name;
        // Platform 3 holds two bytes a character, high byte first, so the loop starts at 1 and
        // steps by 2 to take the low bytes; platform 1 holds one byte a character.
        for (int j = platform == 3 ? 1 : 0; j < length && at + j < xName.size(); j += platform == 3 ? 2 : 1) {
            const char c = xName[at + j];
            if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_')
                name.push_back(c);
        }
        // A name with no permitted character counts as none, and the search goes on to the next
        // record.
        if (!name.empty())
            return name;
    }
    return {};
}

// The glyphs a composite glyph is made of.
void Components(const QByteArray& xGlyph, std::vector<quint32>& xOut) {
    // A negative contour count marks a composite glyph. The size test also drops empty glyphs,
    // which have no 10-byte header.
    if (xGlyph.size() < 10 || S16(xGlyph, 0) >= 0)
        return;
    constexpr quint16 kWords = 0x0001, kScale = 0x0008, kMore = 0x0020, kXYScale = 0x0040, kMatrix = 0x0080;
    qsizetype at = 10;
    // Starts as if a component had announced another, so that the first one is read.
    quint16 flags = kMore;
    while ((flags & kMore) && at + 4 <= xGlyph.size()) {
        flags = U16(xGlyph, at);
        xOut.push_back(U16(xGlyph, at + 2));
        // Four bytes of flags and glyph number, then two offsets as words or bytes, then one, two
        // or four 16-bit scale values. Flags 0x0029 (words, scale, more) take 4 + 4 + 2 = 10
        // bytes, so the next component is at 20 when this one was at 10.
        at += 4 + ((flags & kWords) ? 4 : 2);
        if (flags & kScale)
            at += 2;
        else if (flags & kXYScale)
            at += 4;
        else if (flags & kMatrix)
            at += 8;
    }
}

// The one-byte codes every font shares: code n is CID n, each font mapping its CIDs to glyphs.
constexpr const char* kOneByteCMap = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                                     "/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> def\n"
                                     "/CMapName /Quillmark-OneByte def\n/CMapType 1 def\n"
                                     "1 begincodespacerange\n<00> <FF>\nendcodespacerange\n"
                                     "1 begincidrange\n<00> <FF> 0\nendcidrange\n"
                                     "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";

void AppendHexByte(std::string& xOut, int xByte) {
    static const char hex[] = "0123456789ABCDEF";
    xOut.push_back(hex[(xByte >> 4) & 15]);
    xOut.push_back(hex[xByte & 15]);
}

} // namespace

FontProgram::FontProgram(const QRawFont& xRaw, int xIndex) : raw_(xRaw), index_(xIndex) {
    const QByteArray head = raw_.fontTable("head");
    const QByteArray maxp = raw_.fontTable("maxp");
    glyphCount_ = U16(maxp, 4);
    // The 54 bytes cover every 'head' field that Subset and Write read or set, and at least one
    // glyph is needed because Subset marks glyph 0 without a check.
    embeddable_ = head.size() >= 54 && glyphCount_ > 0 && !raw_.fontTable("glyf").isEmpty() &&
                  !raw_.fontTable("loca").isEmpty() && !raw_.fontTable("hhea").isEmpty() &&
                  !raw_.fontTable("hmtx").isEmpty();
    used_.assign(glyphCount_, false);
    postScript_ = PostScriptName(raw_.fontTable("name"));
    // Without a usable name record the family name serves, cut to ASCII letters and digits; a
    // family name with none of these leaves "Font".
    if (postScript_.empty())
        for (QChar c : raw_.familyName())
            if (c.isLetterOrNumber() && c.unicode() < 128)
                postScript_.push_back(char(c.unicode()));
    if (postScript_.empty())
        postScript_ = "Font";
}

// Builds a complete TrueType file in memory from the tables of an embeddable font. It also adds to
// used_ the components it finds, so used_ afterwards describes what the file really holds.
QByteArray FontProgram::Subset() {
    const QByteArray head = raw_.fontTable("head");
    const QByteArray loca = raw_.fontTable("loca");
    const QByteArray glyf = raw_.fontTable("glyf");
    // Format 1 stores byte offsets in 32 bits; otherwise they are 16-bit values of half the
    // offset, so an entry of 300 means byte 600.
    const bool longOffsets = S16(head, 50) == 1;
    auto offset = [&](quint32 xGlyph) -> qsizetype {
        return longOffsets ? qsizetype(U32(loca, 4 * qsizetype(xGlyph)))
                           : qsizetype(U16(loca, 2 * qsizetype(xGlyph))) * 2;
    };
    // A glyph ends where the next begins, which is why 'loca' has one entry more than there are
    // glyphs. Equal offsets (a blank glyph such as a space) and ranges that leave 'glyf' give
    // empty data.
    auto glyphData = [&](quint32 xGlyph) {
        const qsizetype from = offset(xGlyph);
        const qsizetype to = offset(xGlyph + 1);
        if (from < 0 || to <= from || to > glyf.size())
            return QByteArray();
        return glyf.mid(from, to - from);
    };
    // The glyphs used, with every component of a composite one, and glyph 0 (the missing glyph).
    used_[0] = true;
    // A worklist, because a component may itself be composite. A glyph is marked before it is
    // pushed, so each enters once and the loop ends even if components refer to each other in a
    // circle.
    std::vector<quint32> pending;
    for (quint32 g = 0; g < glyphCount_; ++g)
        if (used_[g])
            pending.push_back(g);
    while (!pending.empty()) {
        const quint32 g = pending.back();
        pending.pop_back();
        std::vector<quint32> parts;
        Components(glyphData(g), parts);
        for (quint32 part : parts)
            if (part < glyphCount_ && !used_[part]) {
                used_[part] = true;
                pending.push_back(part);
            }
    }
    // The glyphs keep their numbers; those unused are empty.
    QByteArray newGlyf;
    QByteArray newLoca(4 * (qsizetype(glyphCount_) + 1), '\0');
    for (quint32 g = 0; g < glyphCount_; ++g) {
        // The offset is taken before the glyph's data is added, so an unused glyph shares its
        // offset with the next one and has length 0. If glyph 0 takes 50 bytes, padded to 52, and
        // glyph 1 is unused, the entries begin 0, 52, 52.
        Put32(newLoca, 4 * qsizetype(g), quint32(newGlyf.size()));
        if (used_[g]) {
            newGlyf += glyphData(g);
            while (newGlyf.size() % 4)
                newGlyf.append('\0');
        }
    }
    Put32(newLoca, 4 * qsizetype(glyphCount_), quint32(newGlyf.size()));
    QByteArray newHead = head;
    Put32(newHead, 8, 0); // the whole file's checksum adjustment: set below
    // The new 'loca' is written with 32-bit offsets whatever the font had, and 'head' must say so.
    Put16(newHead, 50, 1);
    QByteArray hmtx = raw_.fontTable("hmtx");
    const quint32 metrics = U16(raw_.fontTable("hhea"), 34);
    for (quint32 g = 0; g < glyphCount_; ++g) {
        if (used_[g])
            continue;
        // The first glyphs have four bytes each, advance and side bearing; the rest share the last
        // advance and have a two-byte bearing only. With 3 full metrics, glyph 5 is at 4 * 3 + 2 *
        // 2 = 16. Clearing entries in place keeps the later positions valid.
        const qsizetype at = g < metrics ? 4 * qsizetype(g) : 4 * qsizetype(metrics) + 2 * qsizetype(g - metrics);
        for (qsizetype b = at; b < at + (g < metrics ? 4 : 2) && b < hmtx.size(); ++b)
            hmtx[b] = '\0';
    }

    // Tables in the order of their tags; the hinting programs go along as glyphs may call them.
    std::vector<std::pair<const char*, QByteArray>> tables;
    for (const char* tag : {"OS/2", "cvt ", "fpgm", "glyf", "head", "hhea", "hmtx", "loca", "maxp", "prep"}) {
        QByteArray table;
        if (!std::strcmp(tag, "glyf"))
            table = newGlyf;
        else if (!std::strcmp(tag, "loca"))
            table = newLoca;
        else if (!std::strcmp(tag, "head"))
            table = newHead;
        else if (!std::strcmp(tag, "hmtx"))
            table = hmtx;
        else
            table = raw_.fontTable(tag);
        // A table the font lacks gets no directory entry, so the count below is of tables really
        // present.
        if (!table.isEmpty())
            tables.emplace_back(tag, table);
    }
    const int count = int(tables.size());
    // The directory's search fields need the largest power of two not above the count: 10 tables
    // give power 8 and log 3, hence 128, 3 and 160 - 128 = 32.
    int power = 1, log = 0;
    while (power * 2 <= count) {
        power *= 2;
        ++log;
    }
    // The whole directory is laid out first, so font.size() is the offset of the next table in the
    // loop below. It stays a multiple of four, as 12 + 16 * count is one and each table is padded.
    QByteArray font(12 + 16 * qsizetype(count), '\0');
    Put32(font, 0, 0x00010000);
    Put16(font, 4, quint16(count));
    Put16(font, 6, quint16(power * 16));
    Put16(font, 8, quint16(log));
    Put16(font, 10, quint16(count * 16 - power * 16));
    qsizetype headAt = 0;
    for (int i = 0; i < count; ++i) {
        const QByteArray& table = tables[size_t(i)].second;
        const qsizetype entry = 12 + 16 * qsizetype(i);
        std::memcpy(font.data() + entry, tables[size_t(i)].first, 4);
        Put32(font, entry + 4, TableChecksum(table));
        Put32(font, entry + 8, quint32(font.size()));
        // The length without the padding.
        Put32(font, entry + 12, quint32(table.size()));
        if (!std::strcmp(tables[size_t(i)].first, "head"))
            headAt = font.size();
        font += table;
        while (font.size() % 4)
            font.append('\0');
    }
    // Offset 0 belongs to the directory, so it can stand for "no 'head' table". The sum is taken
    // while the adjustment field is still zero; filling it in makes the whole file add up to
    // 0xB1B0AFBA. The directory's checksum for 'head' was likewise taken with the field at zero
    // and is not redone.
    if (headAt)
        Put32(font, headAt + 8, 0xB1B0AFBAu - TableChecksum(font));
    return font;
}

// Run this after the last Use and before any SizedFont::Write of this program, which puts Name and
// Descriptor into its own objects.
void FontProgram::Write(PdfFile& xFile) {
    // Comes before the hash, since it adds the composite glyphs' components to used_.
    const QByteArray font = Subset();
    // The subset's tag: six capitals from the glyphs it holds and the font's place in the file.
    quint32 hash = 2166136261u ^ quint32(index_);
    for (quint32 g = 0; g < glyphCount_; ++g)
        if (used_[g])
            hash = (hash ^ g) * 16777619u;
    name_.clear();
    // The hash's base-26 digits, lowest first: 27 would give "BBAAAA".
    for (int i = 0; i < 6; ++i, hash /= 26)
        name_.push_back(char('A' + hash % 26));
    name_ += '+' + postScript_;

    const int file = xFile.Reserve();
    std::string dictionary = " /Length1 ";
    // The size before compression; Stream adds /Length for the bytes it really writes.
    AppendInt(dictionary, font.size());
    xFile.Stream(file, dictionary, std::string_view(font.constData(), size_t(font.size())));

    // The metrics in thousandths of the em, as the font's own tables give them.
    const QByteArray head = raw_.fontTable("head");
    const QByteArray hhea = raw_.fontTable("hhea");
    // A zero em in the font would divide by zero, so 1000 takes its place. With an em of 2048, an
    // ascent of 1854 units becomes 905.2734.
    const double em = U16(head, 18) ? U16(head, 18) : 1000;
    const auto scaled = [em](int xUnits) { return xUnits * 1000.0 / em; };
    std::string d = "<< /Type /FontDescriptor /FontName /" + name_ + " /Flags 4 /FontBBox [";
    // The box's xMin, yMin, xMax and yMax, signed 16-bit values in a row; the last one closes the
    // bracket.
    for (const int at : {36, 38, 40, 42}) {
        AppendNumber(d, scaled(S16(head, at)));
        d.push_back(at == 42 ? ']' : ' ');
    }
    d += " /ItalicAngle 0 /Ascent ";
    AppendNumber(d, scaled(S16(hhea, 4)));
    d += " /Descent ";
    AppendNumber(d, scaled(S16(hhea, 6)));
    d += " /CapHeight ";
    AppendNumber(d, scaled(S16(hhea, 4)));
    d += " /StemV 80 /FontFile2 ";
    AppendRef(d, file);
    d += " >>";
    descriptor_ = xFile.Reserve();
    xFile.Object(descriptor_, d);
}

// The program, the file and the block counter are kept as references and must outlive this object.
// The code table has one entry per glyph of the program.
SizedFont::SizedFont(FontProgram& xProgram, const QRawFont& xRaw, PdfFile& xFile, int& xBlocks)
    : program_(xProgram), raw_(xRaw), file_(xFile), blockCount_(xBlocks), size_(xRaw.pixelSize()),
      codes_(xProgram.GlyphCount(), kNoCode) {}

// The code is the glyph's index in glyphs_. Call it only while CodeOf gives kNoCode: a glyph added
// again would take a second code.
quint16 SizedFont::Add(quint32 xGlyph, const QString& xText) {
    // 0xFFFF means "no code", so 0xFFFE is the last code given out. The glyph check also protects
    // used_, which has the same length as codes_.
    if (xGlyph >= codes_.size() || glyphs_.size() >= kNoCode)
        return kNoCode;
    const quint16 code = quint16(glyphs_.size());
    // Codes 0, 256, 512 and so on each open a PDF font. Its object number is reserved now and the
    // object follows in Write; code 300 is byte 44 of the second block.
    if ((code & 0xFF) == 0)
        blocks_.push_back({++blockCount_, file_.Reserve()});
    QPointF advance;
    // The font's unhinted advance at this pixel size; Write divides by the size to get back to em
    // units.
    raw_.advancesForGlyphIndexes(&xGlyph, &advance, 1, QRawFont::UseDesignMetrics);
    glyphs_.push_back({xGlyph, advance.x(), xText});
    codes_[xGlyph] = code;
    program_.Use(xGlyph);
    return code;
}

// Each block becomes a font of its own with its own glyph map, text map and widths, since the
// codes start again at 0 in each. The program must have been written already for its name and
// descriptor.
void SizedFont::Write(int xEncoding, std::string& xFonts) {
    const std::string& name = program_.Name();
    for (size_t b = 0; b < blocks_.size(); ++b) {
        const size_t first = b * 256;
        const size_t end = std::min(glyphs_.size(), first + 256);
        // CID (the code) to glyph.
        std::string map;
        // Two bytes per CID, high byte first, in code order: code 300 is CID 44 of its block and
        // fills bytes 88 and 89 of that map.
        for (size_t c = first; c < end; ++c) {
            map.push_back(char(glyphs_[c].glyph >> 8));
            map.push_back(char(glyphs_[c].glyph));
        }
        const int cidToGid = file_.Reserve();
        file_.Stream(cidToGid, {}, map);
        // What each code stands for, for a reader taking the text out.
        std::string unicode = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                              "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                              "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                              "1 begincodespacerange\n<00> <FF>\nendcodespacerange\n";
        std::vector<size_t> mapped;
        // Glyphs added without text get no entry here, though they are drawn as usual.
        for (size_t c = first; c < end; ++c)
            if (!glyphs_[c].text.isEmpty())
                mapped.push_back(c);
        // A CMap section may hold at most 100 entries, so 250 mapped codes make sections of 100,
        // 100 and 50.
        for (size_t i = 0; i < mapped.size(); i += 100) {
            const size_t n = std::min<size_t>(100, mapped.size() - i);
            AppendInt(unicode, (long long)n);
            unicode += " beginbfchar\n";
            for (size_t j = i; j < i + n; ++j) {
                unicode.push_back('<');
                AppendHexByte(unicode, int(mapped[j] & 0xFF));
                unicode += "> <";
                // The text goes out as UTF-16 units, high byte first, and may be several for one
                // glyph: an "fi" ligature gives <00660069>.
                for (QChar u : glyphs_[mapped[j]].text) {
                    AppendHexByte(unicode, u.unicode() >> 8);
                    AppendHexByte(unicode, u.unicode() & 0xFF);
                }
                unicode += ">\n";
            }
            unicode += "endbfchar\n";
        }
        unicode += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
        const int toUnicode = file_.Reserve();
        file_.Stream(toUnicode, {}, unicode);

        std::string cid = "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + name +
                          " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>"
                          " /FontDescriptor ";
        AppendRef(cid, program_.Descriptor());
        cid += " /CIDToGIDMap ";
        AppendRef(cid, cidToGid);
        // One run of widths starting at CID 0, in thousandths of the em: an advance of 6 at size
        // 12 is 500.
        cid += " /W [0 [";
        for (size_t c = first; c < end; ++c) {
            AppendNumber(cid, glyphs_[c].advance / size_ * 1000);
            cid.push_back(c + 1 < end ? ' ' : ']');
        }
        cid += "] >>";
        const int cidFont = file_.Reserve();
        file_.Object(cidFont, cid);

        std::string type0 = "<< /Type /Font /Subtype /Type0 /BaseFont /" + name + " /Encoding ";
        AppendRef(type0, xEncoding);
        type0 += " /DescendantFonts [";
        AppendRef(type0, cidFont);
        type0 += "] /ToUnicode ";
        AppendRef(type0, toUnicode);
        type0 += " >>";
        // Uses the number Add reserved when the block was opened.
        file_.Object(blocks_[b].object, type0);

        xFonts += " /F";
        AppendInt(xFonts, blocks_[b].resource);
        xFonts.push_back(' ');
        AppendRef(xFonts, blocks_[b].object);
    }
}

// Finds or makes the font for this size. Sizes with the same program key share one FontProgram, so
// their glyphs gather in a single subset.
SizedFont& FontSet::For(const QRawFont& xRaw) {
    QByteArray program = xRaw.familyName().toUtf8();
    // The zero bytes keep neighbouring fields from running together into the same key. The 'head'
    // table, which carries a checksum of its file, tells apart font files that have the same
    // names.
    program += '\0' + xRaw.styleName().toUtf8() + '\0' + QByteArray::number(xRaw.weight()) + '\0' +
               QByteArray::number(int(xRaw.style())) + '\0' + xRaw.fontTable("head");
    // Seventeen significant digits, so that two different sizes cannot round to the same key.
    const QByteArray sized = program + '\0' + QByteArray::number(xRaw.pixelSize(), 'g', 17);
    auto found = sizes_.find(sized);
    if (found != sizes_.end())
        return *found->second;
    // This inserts an empty entry when the key is new, so programs_.size() below already counts it
    // and the first program gets index 1.
    auto& owner = programs_[program];
    if (!owner)
        owner = std::make_unique<FontProgram>(xRaw, int(programs_.size()));
    // The map holds pointers, so the reference returned, and the program reference each size
    // keeps, stay valid as more fonts are added.
    return *sizes_.emplace(sized, std::make_unique<SizedFont>(*owner, xRaw, file_, blocks_)).first->second;
}

void FontSet::Write(std::string& xFonts) {
    // All programs go first, because the sizes below need their final names and descriptor
    // numbers.
    for (auto& [key, program] : programs_)
        if (program->Embeddable())
            program->Write(file_);
    for (auto& [key, sized] : sizes_)
        if (sized->Program().Embeddable() && sized->Used()) {
            // Written once, with the first size that has glyphs, and not at all when there is
            // none. Reserve starts at 1, so 0 can mean "not written yet".
            if (!encoding_) {
                encoding_ = file_.Reserve();
                file_.Stream(encoding_,
                             " /Type /CMap /CMapName /Quillmark-OneByte"
                             " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>",
                             kOneByteCMap);
            }
            sized->Write(encoding_, xFonts);
        }
}

} // namespace platform::pdf
