// Infers a column's type from all its texts: Long, Single, Date or Boolean when every value
// reads as one (in that order of preference), otherwise String. A number type is taken only
// when each text is exactly the one the type gives back for its value, so no value changes:
// "02134", "+5" and "2.50" stay String. The dates read on the way are kept, so a Date column
// need not be read twice.
#pragma once

#include "import/ValueConverter.h"
#include "pdb/format/PdbFormat.h"

#include <QList>
#include <QStringView>

namespace textimport {

class ColumnInference {
public:
    // With xKeepDates false the dates read are not kept, for a column whose values are read again.
    explicit ColumnInference(ValueConverter& xConverter, bool xKeepDates = true)
        : converter_(xConverter), keepDates_(xKeepDates) {}

    void Observe(QStringView xText);
    // String also for a column without values.
    quint8 InferredType() const;
    // The value of every text, in order, when InferredType() is Date and the dates are kept.
    const QList<double>& Dates() const { return dates_; }

private:
    enum Candidate { cLong = 1, cSingle = 2, cDate = 4, cBoolean = 8 };
    ValueConverter& converter_;
    int candidates_ = cLong | cSingle | cDate | cBoolean;
    bool keepDates_;
    bool seen_ = false;
    QList<double> dates_;
};

} // namespace textimport
