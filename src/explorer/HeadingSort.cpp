// The heading sort's keys: a number or a date read once per cell, or the collator's sort key.
#include "explorer/HeadingSort.h"

#include "platform/widgets/GridSort.h"

#include <QCollator>

#include <algorithm>
#include <numeric>
#include <optional>
#include <vector>

namespace explorer {

// Turns a column's texts into a list of row indexes, leaving the texts where they are. The type
// name picks the class, with any unlisted name taken as a number, and the class picks the kind of
// key. Key i belongs to text i, so every text must add exactly one key, readable or not, before
// StableOrder compares them by index.
HeadingClass HeadingClassOf(const QString& xTypeName) {
    if (xTypeName == u"String" || xTypeName == u"Boolean")
        return HeadingClass::Text;
    return xTypeName == u"Date" ? HeadingClass::Date : HeadingClass::Number;
}

namespace {

template <class Less> QList<int> StableOrder(qsizetype xCount, bool xDescending, Less xLess) {
    std::vector<int> order(static_cast<size_t>(xCount));
    std::iota(order.begin(), order.end(), 0);
    // Descending swaps the operands instead of reversing the result, which would also reverse
    // ties: keys 5, 7, 5 give 1, 0, 2, not 1, 2, 0.
    if (xDescending)
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return xLess(b, a); });
    else
        std::stable_sort(order.begin(), order.end(), xLess);
    return QList<int>(order.begin(), order.end());
}

} // namespace

QList<int> HeadingOrder(const QList<QStringView>& xTexts, HeadingClass xClass, bool xDescending,
                        const QLocale& xLocale) {
    if (xClass == HeadingClass::Text) {
        QCollator collator(xLocale);
        std::vector<QCollatorSortKey> keys;
        keys.reserve(size_t(xTexts.size()));
        for (const QStringView text : xTexts)
            keys.push_back(collator.sortKey(text.toString()));
        return StableOrder(xTexts.size(), xDescending,
                           [&](int a, int b) { return keys[size_t(a)].compare(keys[size_t(b)]) < 0; });
    }
    // Values that do not read sort first: no value is below them.
    std::vector<std::optional<double>> keys;
    keys.reserve(size_t(xTexts.size()));
    for (const QStringView text : xTexts) {
        double value = 0;
        const bool read = xClass == HeadingClass::Date ? platform::gridsort::ReadDate(text, xLocale, value)
                                                       : platform::gridsort::ReadNumber(text, xLocale, value);
        keys.push_back(read ? std::optional<double>(value) : std::nullopt);
    }
    // An empty optional is less than any filled one, so unread values lead when ascending and
    // trail when descending: "3", "", "10" as numbers give 1, 0, 2 and 2, 0, 1.
    return StableOrder(xTexts.size(), xDescending, [&](int a, int b) { return keys[size_t(a)] < keys[size_t(b)]; });
}

} // namespace explorer
