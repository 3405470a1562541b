// Row splitting for comma- and tab-delimited text, given whole or read a block at a time.
#include "import/DelimitedReader.h"

#include "pdb/format/PdbFormat.h"
#include "pdb/format/TextRules.h"

#include <QIODevice>
#include <QStringDecoder>

#include <cstring>

namespace textimport {

namespace {

constexpr char16_t kQuote = u'"';
constexpr char16_t kCR = u'\r';
constexpr char16_t kLF = u'\n';

// Whether xTail (the bytes after the valid UTF-8 of a block) is the start of a character
// that the next block may finish: a lead byte and fewer continuation bytes than it calls for.
bool StartsACharacter(QByteArrayView xTail) {
    if (xTail.isEmpty() || xTail.size() > 3)
        return false;
    const auto lead = quint8(xTail[0]);
    const qsizetype length = lead >= 0xC2 && lead <= 0xDF   ? 2
                             : lead >= 0xE0 && lead <= 0xEF ? 3
                             : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                            : 0;
    if (xTail.size() >= length)
        return false;
    for (qsizetype i = 1; i < xTail.size(); ++i)
        if ((quint8(xTail[i]) & 0xC0) != 0x80)
            return false;
    return true;
}

} // namespace

DelimitedReader::DelimitedReader(QStringView xText, QChar xDelimiter, bool xQuotes)
    : text_(xText), delimiter_(xDelimiter), quotes_(xQuotes) {}

DelimitedReader::DelimitedReader(QIODevice& xDevice, const QString& xName, QChar xDelimiter, bool xQuotes,
                                 qsizetype xBlockSize)
    : delimiter_(xDelimiter), quotes_(xQuotes), device_(&xDevice), name_(xName), blockSize_(xBlockSize), ended_(false) {
}

bool DelimitedReader::IsLineBreak(qsizetype xAt) const {
    const char16_t c = text_[xAt].unicode();
    return c == kLF || c == kCR;
}

// True at the end of the text held; when more text is still to be read, the row in hand is
// marked short, to be read again once more text is held.
bool DelimitedReader::AtTextEnd(qsizetype xAt) {
    if (xAt < text_.size())
        return false;
    if (!ended_)
        short_ = true;
    return true;
}

// Steps over a line break; false when it is a CR at the end of the text held, which a LF may
// follow (not when bytes that are not UTF-8 follow it).
bool DelimitedReader::SkipLineBreak() {
    if (text_[pos_].unicode() == kCR) {
        if (pos_ + 1 < text_.size()) {
            if (text_[pos_ + 1].unicode() == kLF)
                ++pos_;
        } else if (!ended_ && !badText_) {
            short_ = true;
            return false;
        }
    }
    ++pos_;
    ++line_;
    return true;
}

qsizetype DelimitedReader::LinesIn(qsizetype xFrom, qsizetype xTo) const {
    qsizetype lines = 0;
    for (qsizetype i = xFrom; i < xTo; ++i) {
        const char16_t c = text_[i].unicode();
        if (c == kLF || (c == kCR && (i + 1 >= text_.size() || text_[i + 1].unicode() != kLF)))
            ++lines;
    }
    return lines;
}

bool DelimitedReader::Next(QList<QStringView>& xValues) {
    xValues.clear();
    emptyLine_ = false;
    cut_ = false;
    if (!error_.isEmpty())
        return false;
    if (device_)
        unquoted_.clear();
    for (;;) {
        if (pos_ >= text_.size()) {
            if (ended_ || !ReadMore())
                return false;
            continue;
        }
        const qsizetype start = pos_;
        const qsizetype startLine = line_;
        short_ = false;
        const bool read = ParseRow(xValues);
        const qsizetype length = (short_ ? text_.size() : pos_) - start;
        if (device_ && length > kLongestRow) {
            cut_ = true;
            if (short_) {
                // The values of the row's start, read as if the text ended there; a quote
                // left open there is the likelier fault.
                xValues.clear();
                unquoted_.clear();
                text_ = text_.first(start + kLongestRow);
                ended_ = true;
                short_ = false;
                pos_ = start;
                line_ = startLine;
                ParseRow(xValues);
                if (!error_.isEmpty())
                    return false;
            }
            error_ = QStringLiteral("line %1: the row is longer than %2 characters; a record holds at most %3 bytes")
                         .arg(startLine)
                         .arg(kLongestRow)
                         .arg(pdb::kMaxRecordSize);
            return false;
        }
        if (!short_)
            return read;
        // The row runs on past the text held: read more and take the row again from its start.
        xValues.clear();
        unquoted_.clear();
        pos_ = start;
        line_ = startLine;
        if (!ReadMore())
            return false;
    }
}

bool DelimitedReader::ParseRow(QList<QStringView>& xValues) {
    rowLine_ = line_;
    emptyLine_ = IsLineBreak(pos_);
    for (;;) {
        if (quotes_ && pos_ < text_.size() && text_[pos_].unicode() == kQuote) {
            QStringView value;
            if (!ReadQuoted(value))
                return false;
            xValues.append(value);
        } else {
            const qsizetype start = pos_;
            const qsizetype size = text_.size();
            while (pos_ < size && text_[pos_] != delimiter_ && !IsLineBreak(pos_))
                ++pos_;
            xValues.append(text_.sliced(start, pos_ - start));
        }
        if (AtTextEnd(pos_))
            return !short_;
        if (text_[pos_] == delimiter_) {
            ++pos_;
            continue;
        }
        return SkipLineBreak();
    }
}

// Reads a quoted value from its opening quote to just past its closing one. Inside, a doubled
// quote is one quote (RFC 4180); a quote followed by the delimiter or the end of the line
// closes the value; any other quote is kept as it stands, since the export does not double
// quotes. A doubled quote right before the end of the line is a kept quote and the closing one.
bool DelimitedReader::ReadQuoted(QStringView& xValue) {
    const qsizetype startLine = line_;
    ++pos_;
    const qsizetype first = pos_;
    qsizetype run = pos_;
    QString joined;
    bool doubled = false;
    auto endsField = [this](qsizetype at) { return AtTextEnd(at) || text_[at] == delimiter_ || IsLineBreak(at); };
    auto endsLine = [this](qsizetype at) { return AtTextEnd(at) || IsLineBreak(at); };
    auto finish = [&](qsizetype xEnd) {
        if (!doubled) {
            xValue = text_.sliced(first, xEnd - first);
            return;
        }
        joined += text_.sliced(run, xEnd - run);
        unquoted_.push_back(joined);
        xValue = unquoted_.back();
    };
    while (!AtTextEnd(pos_)) {
        const char16_t c = text_[pos_].unicode();
        if (c == kQuote) {
            if (!AtTextEnd(pos_ + 1) && text_[pos_ + 1].unicode() == kQuote) {
                doubled = true;
                joined += text_.sliced(run, pos_ + 1 - run);
                pos_ += 2;
                run = pos_;
                if (endsLine(pos_)) {
                    if (short_)
                        return false;
                    finish(pos_);
                    return true;
                }
                continue;
            }
            if (short_)
                return false;
            if (endsField(pos_ + 1)) {
                finish(pos_);
                ++pos_;
                return true;
            }
            ++pos_;
            continue;
        }
        if (c == kLF || c == kCR) {
            if (c == kCR) {
                if (AtTextEnd(pos_ + 1)) {
                    if (short_)
                        return false;
                } else if (text_[pos_ + 1].unicode() == kLF) {
                    ++pos_;
                }
            }
            ++line_;
        }
        ++pos_;
    }
    if (short_)
        return false;
    error_ = QStringLiteral("line %1: a quoted value has no closing quote").arg(startLine);
    return false;
}

// Drops the text before the current row (pos_ is its start) and appends the next block's. A
// byte that is not UTF-8 ends the text held there; the error comes once the rows before it are
// read, on the line it is on.
bool DelimitedReader::ReadMore() {
    held_.remove(0, pos_);
    text_ = held_;
    pos_ = 0;
    for (;;) {
        if (badText_) {
            error_ = QStringLiteral("line %1: the text is not valid UTF-8").arg(line_ + LinesIn(pos_, text_.size()));
            return false;
        }
        // The block's buffer keeps its room from one block to the next.
        QByteArray& block = block_;
        const qsizetype had = carried_.size();
        block.resize(had + blockSize_);
        std::memcpy(block.data(), carried_.constData(), size_t(had));
        carried_.clear();
        const qint64 got = device_->read(block.data() + had, blockSize_);
        if (got < 0) {
            error_ = QStringLiteral("cannot read %1: %2").arg(name_, device_->errorString());
            return false;
        }
        block.truncate(had + got);
        if (got == 0)
            ended_ = true;
        if (!started_) {
            if (block.size() < 3 && !ended_) {
                carried_ = block;
                continue;
            }
            if (block.startsWith("\xEF\xBB\xBF"))
                block.remove(0, 3);
            started_ = true;
        }
        const qsizetype valid = pdb::ValidUtf8Prefix(block.constData(), block.size());
        if (valid < block.size()) {
            if (!ended_ && StartsACharacter(QByteArrayView(block).sliced(valid))) {
                carried_ = block.sliced(valid);
            } else {
                badText_ = true;
                ended_ = false;
            }
            block.truncate(valid);
        }
        // Decoded in place after the text held; every code point is kept, U+FEFF too.
        const qsizetype before = held_.size();
        held_.resize(before + block.size());
        QStringDecoder decoder(QStringDecoder::Utf8,
                               QStringDecoder::Flag::ConvertInitialBom | QStringDecoder::Flag::Stateless);
        const QChar* end = decoder.appendToBuffer(held_.data() + before, block);
        held_.truncate(end - held_.constData());
        text_ = held_;
        if (held_.size() > before || ended_ || badText_)
            return true;
    }
}

} // namespace textimport
