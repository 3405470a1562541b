// The format's rules on stored text: valid UTF-8 without control characters (U+0000 to
// U+001F, U+007F), for String values and field names alike.
#pragma once

#include <QString>
#include <QStringView>
#include <QtGlobal>

namespace pdb {

// True for valid UTF-8 without control characters; plain ASCII is checked eight bytes at a time.
bool IsValidText(const char* xData, qsizetype xSize);
// Length of the valid UTF-8 prefix of the bytes (xSize when all of it is valid).
qsizetype ValidUtf8Prefix(const char* xData, qsizetype xSize);
// Offset of the first control character byte, or -1.
qsizetype ControlCharacterAt(const char* xData, qsizetype xSize);
bool HasControlCharacter(QStringView xText);
// The text of stored UTF-8 bytes, every code point kept: a leading U+FEFF is part of the
// text, not a byte-order mark to drop.
QString TextFromUtf8(const char* xData, qsizetype xSize);
// A text from a file as a message echoes it: whole when it has at most xMost characters (UTF-16
// units), else its first xMost (a character never split) and "...".
QString Excerpt(QStringView xText, qsizetype xMost = 64);

} // namespace pdb
