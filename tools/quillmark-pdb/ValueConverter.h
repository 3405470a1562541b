// Turns the text of a value into a field's typed value, by the same parse rules the access
// layer uses, and appends its encoding to a record; also infers a column's type from its texts.
#pragma once

#include "FieldTypes.h"
#include "PdbFileWriter.h"

#include <QString>

namespace pdbtool {

class ValueConverter {
public:
    // Appends xText converted to xType; false with xReason when it does not convert or is a
    // value the format does not allow.
    static bool Append(PdbFileWriter& xWriter, quint8 xType, const QString& xText, QString& xReason);

    // Type inference over a column: feed every value, then ask InferredType().
    ValueConverter() = default;
    void Observe(const QString& xText);
    // Long, Single, Date or Boolean when every value reads as one (in that order of
    // preference), otherwise String (also for a column without values). A Single must keep every digit its text gives.
    quint8 InferredType() const;

private:
    enum Candidate { cLong = 1, cSingle = 2, cDate = 4, cBoolean = 8 };
    int candidates_ = cLong | cSingle | cDate | cBoolean;
    bool seen_ = false;
};

} // namespace pdbtool
