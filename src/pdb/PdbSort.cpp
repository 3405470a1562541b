// Sort keys: one number per record and key field, the value itself or for text its rank.
#include "pdb/PdbSort.h"

#include "pdb/PdbHandle.h"
#include "pdb/VariantCodec.h"

#include <QCollator>
#include <QHash>
#include <QLocale>

#include <algorithm>
#include <numeric>

namespace pdb {

namespace {

// Ranks of texts in the user's collation order, ignoring case and then with case. Keys are
// made once per distinct text, which tables with repeated values (cities, names) have many of.
std::vector<double> TextRanks(const std::vector<QString>& xTexts) {
    QCollator folded{QLocale()};
    folded.setCaseSensitivity(Qt::CaseInsensitive);
    QCollator exact{QLocale()};
    exact.setCaseSensitivity(Qt::CaseSensitive);
    QHash<QString, quint32> distinct;
    std::vector<quint32> which;
    which.reserve(xTexts.size());
    std::vector<QCollatorSortKey> foldedKeys, exactKeys;
    for (const QString& text : xTexts) {
        auto it = distinct.constFind(text);
        if (it == distinct.constEnd()) {
            it = distinct.insert(text, quint32(foldedKeys.size()));
            foldedKeys.push_back(folded.sortKey(text));
            exactKeys.push_back(exact.sortKey(text));
        }
        which.push_back(*it);
    }
    auto compare = [&](quint32 a, quint32 b) {
        if (const int c = foldedKeys[a].compare(foldedKeys[b]))
            return c;
        return exactKeys[a].compare(exactKeys[b]);
    };
    std::vector<quint32> order(foldedKeys.size());
    std::iota(order.begin(), order.end(), 0u);
    std::sort(order.begin(), order.end(), [&](quint32 a, quint32 b) { return compare(a, b) < 0; });
    std::vector<double> rankOf(order.size());
    double rank = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        if (i > 0 && compare(order[i - 1], order[i]) != 0)
            ++rank;
        rankOf[order[i]] = rank;
    }
    std::vector<double> ranks;
    ranks.reserve(which.size());
    for (quint32 w : which)
        ranks.push_back(rankOf[w]);
    return ranks;
}

std::vector<double> KeyColumn(PdbHandle& xHandle, size_t xField) {
    PdbTable& t = *xHandle.t;
    const quint8 type = t.fields[xField].type;
    const size_t n = t.records.size();
    std::vector<QString> texts;
    std::vector<double> col;
    (type == ftString ? texts.reserve(n) : col.reserve(n));
    for (size_t i = 0; i < n; ++i) {
        xHandle.current = qint64(i);
        Variant v;
        DecodeValue(type, t.DataOf(t.records[i]) + xHandle.OffsetsOfCurrent()[xField], v);
        switch (type) {
        case ftString:
            texts.push_back(v.s);
            break;
        case ftDate:
        case ftDouble:
            col.push_back(v.d);
            break;
        case ftSingle:
            col.push_back(double(v.f));
            break;
        case ftBoolean:
            col.push_back(v.i ? 1.0 : 0.0);
            break; // true reads as -1
        default:
            col.push_back(double(v.i));
            break;
        }
    }
    return type == ftString ? TextRanks(texts) : col;
}

} // namespace

std::vector<size_t> SortedOrder(PdbHandle& xHandle, const std::vector<size_t>& xKeys) {
    std::vector<std::vector<double>> columns;
    columns.reserve(xKeys.size());
    for (size_t key : xKeys)
        columns.push_back(KeyColumn(xHandle, key));
    std::vector<size_t> order(xHandle.t->records.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        for (const auto& col : columns)
            if (col[a] != col[b])
                return col[a] < col[b];
        return false;
    });
    return order;
}

} // namespace pdb
