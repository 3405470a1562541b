// Swapping the system locale object for the equal named one.
#include "LocaleSetup.h"

#include <QLocale>

namespace pdbtool {

namespace {

// Compares the texts two locales would produce, not their identities: number symbols and AM/PM
// texts first, then date and time patterns, month names and day names in three format lengths.
// UseNamedSystemLocale builds a locale from the system's name alone and installs it as the default
// only if that comparison finds no difference, so a system whose formats depart from its named
// locale keeps its own.
bool SameForms(const QLocale& a, const QLocale& b) {
    if (a.decimalPoint() != b.decimalPoint() || a.groupSeparator() != b.groupSeparator() ||
        a.negativeSign() != b.negativeSign() || a.positiveSign() != b.positiveSign() ||
        a.exponential() != b.exponential() || a.zeroDigit() != b.zeroDigit() || a.amText() != b.amText() ||
        a.pmText() != b.pmText())
        return false;
    for (const auto format : {QLocale::ShortFormat, QLocale::LongFormat, QLocale::NarrowFormat}) {
        if (a.dateFormat(format) != b.dateFormat(format) || a.timeFormat(format) != b.timeFormat(format))
            return false;
        for (int i = 1; i <= 12; ++i) {
            if (a.monthName(i, format) != b.monthName(i, format) ||
                a.standaloneMonthName(i, format) != b.standaloneMonthName(i, format))
                return false;
        }
        for (int i = 1; i <= 7; ++i) {
            if (a.dayName(i, format) != b.dayName(i, format))
                return false;
        }
    }
    return true;
}

} // namespace

void UseNamedSystemLocale() {
    const QLocale system = QLocale::system();
    QLocale named(system.name());
    // SameForms does not compare number options, so they are carried over here.
    named.setNumberOptions(system.numberOptions());
    if (SameForms(system, named))
        QLocale::setDefault(named);
}

} // namespace pdbtool
