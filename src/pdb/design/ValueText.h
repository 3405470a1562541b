// A stored value as the explorer shows it, and a text turned into a value by the rules of the
// update value dialog, in the current locale: the two halves of changing a field's type.
#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace design {

class ValueText {
public:
    // The text of the valid value of type xType at xData.
    static QString Of(quint8 xType, const char* xData);
    // Appends the encoding of xText as a value of type xType; false (and nothing appended)
    // when it does not convert or the format does not hold it.
    static bool Append(quint8 xType, const QString& xText, QByteArray& xOut);
};

} // namespace design
