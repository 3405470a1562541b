// Narrowing a column's possible types value by value.
#include "import/ColumnInference.h"

namespace textimport {

void ColumnInference::Observe(QStringView xText) {
    seen_ = true;
    if (candidates_ == 0)
        return;
    bool number = false;
    if (candidates_ & (cLong | cSingle | cDate)) {
        qint64 whole = 0;
        const bool isLong = converter_.IsLongText(xText, whole);
        if (!isLong)
            candidates_ &= ~cLong;
        // A Single gives back the digits of a whole number below 10^7 as they are.
        const bool isSingle = isLong && whole > -10000000 && whole < 10000000 ? true : converter_.IsSingleText(xText);
        if (!isSingle)
            candidates_ &= ~cSingle;
        number = isLong || isSingle;
    }
    bool b = false;
    if ((candidates_ & cBoolean) && !ValueConverter::ReadBoolean(xText, b))
        candidates_ &= ~cBoolean;
    // A number is never a date text; the date is read last, as it is the slowest.
    if (candidates_ & cDate) {
        double d = 0;
        if (!number && converter_.ReadDate(xText, d)) {
            if (keepDates_)
                dates_.append(d);
        } else {
            candidates_ &= ~cDate;
            dates_ = {};
        }
    }
}

quint8 ColumnInference::InferredType() const {
    if (!seen_)
        return pdb::ftString;
    if (candidates_ & cLong)
        return pdb::ftLong;
    if (candidates_ & cSingle)
        return pdb::ftSingle;
    if (candidates_ & cDate)
        return pdb::ftDate;
    if (candidates_ & cBoolean)
        return pdb::ftBoolean;
    return pdb::ftString;
}

} // namespace textimport
