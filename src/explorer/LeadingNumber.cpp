// The find dialog's number reader: "&H"/"&O" integers, or sign, digits, point and exponent
// gathered into a small buffer for std::from_chars.
#include "explorer/LeadingNumber.h"

#include <charconv>

namespace explorer {

namespace {

bool IsBlank(QChar xChar) {
    return xChar == u' ' || xChar == u'\t' || xChar == u'\n' || xChar == u'\r';
}

// The text being read, the place reached and the characters gathered for from_chars.
struct Reader {
    QStringView text;
    qsizetype i = 0;
    char buffer[128];
    int used = 0;

    qsizetype Size() const { return text.size(); }
    void SkipBlanks(qsizetype& xAt) const {
        while (xAt < Size() && IsBlank(text[xAt]))
            ++xAt;
    }
    void Put(char xChar) {
        if (used < int(sizeof buffer))
            buffer[used++] = xChar;
    }
};

// "&H..." or "&O...", from the character after the ampersand; 0 for another letter.
double RadixNumber(Reader& xR) {
    const char16_t radixChar = xR.text[xR.i + 1].toUpper().unicode();
    const int radix = radixChar == u'H' ? 16 : (radixChar == u'O' ? 8 : 0);
    if (radix == 0)
        return 0;
    double value = 0;
    for (xR.i += 2;; ++xR.i) {
        xR.SkipBlanks(xR.i);
        if (xR.i >= xR.Size())
            break;
        const char16_t c = xR.text[xR.i].toUpper().unicode();
        const int digit = (c >= u'0' && c <= u'9') ? c - u'0' : ((c >= u'A' && c <= u'F') ? c - u'A' + 10 : -1);
        if (digit < 0 || digit >= radix)
            break;
        value = value * radix + digit;
    }
    return value;
}

// The sign, digits and one point; false when no digit came.
bool Mantissa(Reader& xR) {
    if (xR.i < xR.Size() && (xR.text[xR.i] == u'-' || xR.text[xR.i] == u'+')) {
        if (xR.text[xR.i] == u'-')
            xR.Put('-');
        ++xR.i;
    }
    bool digits = false, point = false;
    for (;; ++xR.i) {
        xR.SkipBlanks(xR.i);
        if (xR.i >= xR.Size())
            break;
        const char16_t c = xR.text[xR.i].unicode();
        if (c >= u'0' && c <= u'9') {
            xR.Put(char(c));
            digits = true;
        } else if (c == u'.' && !point) {
            xR.Put('.');
            point = true;
        } else {
            break;
        }
    }
    return digits;
}

// An exponent counts only with at least one digit after its letter and sign.
void Exponent(Reader& xR) {
    if (xR.i >= xR.Size())
        return;
    const char16_t e = xR.text[xR.i].toUpper().unicode();
    if (e != u'E' && e != u'D')
        return;
    qsizetype j = xR.i + 1;
    xR.SkipBlanks(j);
    const int mark = xR.used;
    xR.Put('e');
    if (j < xR.Size() && (xR.text[j] == u'-' || xR.text[j] == u'+'))
        xR.Put(char(xR.text[j++].unicode()));
    bool expDigits = false;
    for (;; ++j) {
        xR.SkipBlanks(j);
        if (j >= xR.Size() || xR.text[j] < u'0' || xR.text[j] > u'9')
            break;
        xR.Put(char(xR.text[j].unicode()));
        expDigits = true;
    }
    if (!expDigits)
        xR.used = mark;
}

} // namespace

double LeadingNumber(QStringView xText) {
    Reader r;
    r.text = xText;
    r.SkipBlanks(r.i);
    if (r.i + 1 < r.Size() && r.text[r.i] == u'&')
        return RadixNumber(r);
    if (!Mantissa(r))
        return 0;
    Exponent(r);
    double value = 0;
    std::from_chars(r.buffer, r.buffer + r.used, value);
    return value;
}

} // namespace explorer
