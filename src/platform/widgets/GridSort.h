// The grid's sort rules: the key of each cell by sort kind, and the resulting row order.
#pragma once

#include <QList>
#include <QLocale>
#include <QString>
#include <QStringView>

namespace platform::gridsort {

// A cell read as a number in the given locale (then in the C locale), blanks around it ignored.
bool ReadNumber(QStringView xText, const QLocale& xLocale, double& xValue);
// A cell read as a date and time: days since 30 December 1899 plus the fraction of the day.
// Takes the locale's order of day, month and year (or year first when it has four digits),
// month names, a time after the date (h:m[:s], with AM/PM), or a time alone.
bool ReadDate(QStringView xText, const QLocale& xLocale, double& xValue);

// The stable ascending order of xTexts by the sort kind (1 generic, 3 numeric, 7 text):
// element i of the result is the index in xTexts of the i-th text in order. A key is computed
// once for each distinct text. Unknown kinds give the texts' own order.
QList<int> Order(const QList<QStringView>& xTexts, int xKind, const QLocale& xLocale = QLocale());
QList<int> Order(const QList<QString>& xTexts, int xKind, const QLocale& xLocale = QLocale());

} // namespace platform::gridsort
