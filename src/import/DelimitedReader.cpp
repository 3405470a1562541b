// Row splitting for comma- and tab-delimited text.
#include "import/DelimitedReader.h"

namespace textimport {

namespace {

constexpr char16_t kQuote = u'"';
constexpr char16_t kCR = u'\r';
constexpr char16_t kLF = u'\n';

} // namespace

DelimitedReader::DelimitedReader(QStringView xText, QChar xDelimiter, bool xQuotes)
    : text_(xText), delimiter_(xDelimiter), quotes_(xQuotes) {}

bool DelimitedReader::IsLineBreak(qsizetype xAt) const {
    const char16_t c = text_[xAt].unicode();
    return c == kLF || c == kCR;
}

void DelimitedReader::SkipLineBreak() {
    if (text_[pos_].unicode() == kCR && pos_ + 1 < text_.size() && text_[pos_ + 1].unicode() == kLF)
        ++pos_;
    ++pos_;
    ++line_;
}

bool DelimitedReader::Next(QList<QStringView>& xValues) {
    xValues.clear();
    emptyLine_ = false;
    if (!error_.isEmpty())
        return false;
    if (pos_ >= text_.size())
        return false;

    rowLine_ = line_;
    emptyLine_ = IsLineBreak(pos_);
    const qsizetype size = text_.size();
    for (;;) {
        if (quotes_ && pos_ < size && text_[pos_].unicode() == kQuote) {
            QStringView value;
            if (!ReadQuoted(value))
                return false;
            xValues.append(value);
        } else {
            const qsizetype start = pos_;
            while (pos_ < size && text_[pos_] != delimiter_ && !IsLineBreak(pos_))
                ++pos_;
            xValues.append(text_.sliced(start, pos_ - start));
        }
        if (pos_ >= size)
            return true;
        if (text_[pos_] == delimiter_) {
            ++pos_;
            continue;
        }
        SkipLineBreak();
        return true;
    }
}

// Reads a quoted value from its opening quote to just past its closing one. Inside, a doubled
// quote is one quote (RFC 4180); a quote followed by the delimiter or the end of the line
// closes the value; any other quote is kept as it stands, since the export does not double
// quotes. A doubled quote right before the end of the line is a kept quote and the closing one.
bool DelimitedReader::ReadQuoted(QStringView& xValue) {
    const qsizetype size = text_.size();
    const qsizetype startLine = line_;
    ++pos_;
    const qsizetype first = pos_;
    qsizetype run = pos_;
    QString joined;
    bool doubled = false;
    auto endsField = [this, size](qsizetype at) { return at >= size || text_[at] == delimiter_ || IsLineBreak(at); };
    auto endsLine = [this, size](qsizetype at) { return at >= size || IsLineBreak(at); };
    auto finish = [&](qsizetype xEnd) {
        if (!doubled) {
            xValue = text_.sliced(first, xEnd - first);
            return;
        }
        joined += text_.sliced(run, xEnd - run);
        unquoted_.push_back(joined);
        xValue = unquoted_.back();
    };
    while (pos_ < size) {
        const char16_t c = text_[pos_].unicode();
        if (c == kQuote) {
            if (pos_ + 1 < size && text_[pos_ + 1].unicode() == kQuote) {
                doubled = true;
                joined += text_.sliced(run, pos_ + 1 - run);
                pos_ += 2;
                run = pos_;
                if (endsLine(pos_)) {
                    finish(pos_);
                    return true;
                }
                continue;
            }
            if (endsField(pos_ + 1)) {
                finish(pos_);
                ++pos_;
                return true;
            }
            ++pos_;
            continue;
        }
        if (c == kLF || c == kCR) {
            if (c == kCR && pos_ + 1 < size && text_[pos_ + 1].unicode() == kLF)
                ++pos_;
            ++line_;
        }
        ++pos_;
    }
    error_ = QStringLiteral("line %1: a quoted value has no closing quote").arg(startLine);
    return false;
}

} // namespace textimport
