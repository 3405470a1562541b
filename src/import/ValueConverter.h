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
    bool ReadDouble(QStringView xText, double& xValue) const;
    // True or False in any case, with spaces around; any other text is no Boolean.
    static bool ReadBoolean(QStringView xText, bool& xValue);

    // The text a Long value gives back, exactly: digits without a leading zero, a "-" before a
    // negative one, within the Long range.
    static bool IsLongText(QStringView xText, qint64& xValue);
    // The text a Single value gives back, exactly ("2.5", not "2.50" or "+2.5").
    bool IsSingleText(QStringView xText) const;

private:
    bool plain_; // ASCII digits, "-" and "." in this locale
    FastDateReader dates_;
};

} // namespace textimport
