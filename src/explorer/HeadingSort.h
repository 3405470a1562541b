// The order a click on a column heading shows the records in: by the field's type, numbers as
// numbers, dates as dates, texts by the locale's collation; ascending or descending.
#pragma once

#include <QList>
#include <QLocale>
#include <QString>
#include <QStringView>

namespace explorer {

enum class HeadingClass { Text, Number, Date };

// The class of a field by its type name: "String" and "Boolean" are texts, "Date" a date,
// every other type a number.
HeadingClass HeadingClassOf(const QString& xTypeName);

// The stable order of xTexts: element i is the index of the i-th text in order. A value that
// does not read as its class's (an empty cell, say) comes before every one that does. Equal
// keys keep their order, descending too.
QList<int> HeadingOrder(const QList<QStringView>& xTexts, HeadingClass xClass, bool xDescending,
                        const QLocale& xLocale = QLocale());

} // namespace explorer
