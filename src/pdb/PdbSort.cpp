// Sort keys: one number per record and key field, the value itself or for text its rank.
#include "pdb/PdbSort.h"

#include "pdb/PdbHandle.h"
#include "pdb/VariantCodec.h"
#include "pdb/format/TextRules.h"
#include "pdb/format/ValueCodec.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <numeric>
#include <string_view>
#include <unordered_map>

namespace pdb {

namespace {

// Ranks of texts, given as their stored UTF-8 bytes, in the user's collation order, ignoring
// case and then with case. A text and its keys are made once per distinct value, which tables
// with repeated values (cities, names) have many of.
std::vector<double> TextRanks(const std::vector<std::string_view>& xTexts) {
    QCollator folded{QLocale()};
    folded.setCaseSensitivity(Qt::CaseInsensitive);
    QCollator exact{QLocale()};
    exact.setCaseSensitivity(Qt::CaseSensitive);
    std::unordered_map<std::string_view, quint32> distinct;
    distinct.reserve(1024);
    std::vector<quint32> which;
    which.reserve(xTexts.size());
    std::vector<QCollatorSortKey> foldedKeys, exactKeys;
    for (const std::string_view bytes : xTexts) {
        const auto [it, added] = distinct.try_emplace(bytes, quint32(foldedKeys.size()));
        if (added) {
            const QString text = TextFromUtf8(bytes.data(), qsizetype(bytes.size()));
            foldedKeys.push_back(folded.sortKey(text));
            exactKeys.push_back(exact.sortKey(text));
        }
        which.push_back(it->second);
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
    std::vector<std::string_view> texts;
    std::vector<double> col;
    (type == ftString ? texts.reserve(n) : col.reserve(n));
    for (size_t i = 0; i < n; ++i) {
        xHandle.current = qint64(i);
        const char* value = t.DataOf(t.records[i]) + xHandle.OffsetsOfCurrent()[xField];
        if (type == ftString) {
            // The bytes stay where the table keeps them while the keys are made.
            const QByteArrayView bytes = codec::ReadString(value);
            texts.emplace_back(bytes.data(), size_t(bytes.size()));
            continue;
        }
        Variant v;
        DecodeValue(type, value, v);
        switch (type) {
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
