// The find dialog's reading of a number at the start of a text (a cell or the search text).
#pragma once

#include <QStringView>

namespace explorer {

// The leading number of a text: blanks anywhere are skipped, a full stop is the decimal point,
// an exponent may follow (E or D), "&H" and "&O" start hexadecimal and octal integers; 0 when
// the text does not start with a number. Works in a fixed buffer: no allocation.
double LeadingNumber(QStringView xText);

} // namespace explorer
