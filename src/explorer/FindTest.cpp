// The find dialog's row test, computed once for the search text and applied to each cell
// without allocating, except in the contains mode, which folds each cell.
#include "explorer/FindTest.h"

#include "explorer/LeadingNumber.h"
#include "pdb/TextForms.h"
#include "platform/widgets/GridSort.h"

namespace explorer {

namespace {

// Compares upper(a) with upper(b) by character code.
int CompareUpper(QStringView xA, QStringView xB) {
    const qsizetype n = qMin(xA.size(), xB.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t a = xA[i].toUpper().unicode();
        const char16_t b = xB[i].toUpper().unicode();
        if (a != b)
            return a < b ? -1 : 1;
    }
    return xA.size() == xB.size() ? 0 : (xA.size() < xB.size() ? -1 : 1);
}

} // namespace

FindTest::FindTest(const QString& xText, FindClass xClass, bool xExact, bool xCaseSensitive, bool xContains,
                   const QLocale& xLocale)
    : text_(textforms::TrimSpaces(QStringView(xText)).toString()), class_(xClass), exact_(xExact),
      caseSensitive_(xCaseSensitive), contains_(xContains), locale_(xLocale) {
    if (contains_) {
        text_ = Folded(text_, locale_);
        return;
    }
    if (!exact_ && class_ == FindClass::Number)
        value_ = LeadingNumber(text_);
    if (!exact_ && class_ == FindClass::Date)
        canMatch_ = platform::gridsort::ReadDate(text_, locale_, value_);
}

QString FindTest::Folded(QStringView xText, const QLocale& xLocale) {
    // Decomposed, each accent is a mark of its own, which is left out.
    const QString decomposed = xText.toString().normalized(QString::NormalizationForm_D);
    QString bare;
    bare.reserve(decomposed.size());
    for (const QChar c : decomposed)
        if (c.category() != QChar::Mark_NonSpacing)
            bare.append(c);
    return xLocale.toLower(bare);
}

bool FindTest::Matches(QStringView xCell) const {
    if (!canMatch_)
        return false;
    const QStringView v = textforms::TrimSpaces(xCell);
    const QStringView s(text_);
    if (contains_)
        return Folded(v, locale_).contains(s);
    if (exact_)
        return caseSensitive_ ? v == s : CompareUpper(v, s) == 0;
    if (class_ == FindClass::Text)
        return caseSensitive_ ? v.startsWith(s) : CompareUpper(v, s) >= 0;
    if (class_ == FindClass::Number) {
        const double value = LeadingNumber(v);
        return caseSensitive_ ? value == value_ : value >= value_;
    }
    double value = 0;
    if (!platform::gridsort::ReadDate(v, locale_, value))
        return false;
    return caseSensitive_ ? value == value_ : value >= value_;
}

} // namespace explorer
