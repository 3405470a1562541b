// Turns the text of a value into a field's typed value, by the same parse rules the access
// layer uses (src/pdb/TextForms.h), and appends its encoding to a record's data. Plain number texts
// and the export's date texts take fast paths that give the same values.
#pragma once

#include "import/FastDateReader.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

namespace textimport {

class ValueConverter {
public:
    // Takes the locale's number forms as they are now; make a new one after a change of locale.
    ValueConverter();

    // Appends xText converted to xType; false with xReason when it does not convert or is a
    // value the format does not allow.
    bool Append(QByteArray& xRecord, quint8 xType, QStringView xText, QString& xReason);

    bool ReadDate(QStringView xText, double& xValue);
    bool ReadWhole(QStringView xText, qint64 xMin, qint64 xMax, qint64& xValue) const;
    bool ReadSingle(QStringView xText, float& xValue) const;
    // True or False in any case, with spaces around; any other text is no Boolean.
    static bool ReadBoolean(QStringView xText, bool& xValue);

    // A whole number written without a fraction, within the Long range.
    bool IsLongText(QStringView xText, qint64& xValue) const;
    // A number that a Single holds without losing any digit its text gives.
    bool IsSingleText(QStringView xText) const;

private:
    bool plain_; // ASCII digits, "-" and "." in this locale
    FastDateReader dates_;
};

} // namespace textimport
