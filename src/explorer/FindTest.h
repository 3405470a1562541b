// FindTest: whether a cell's text matches a search text, in the find dialog's modes (exact,
// case-sensitive, at or after, contains) and by the class of the searched field.
#pragma once

#include <QLocale>
#include <QString>
#include <QStringView>

namespace explorer {

enum class FindClass { Text, Date, Number };

class FindTest {
public:
    // Contains overrides the other two modes: the cell holds the text anywhere, compared
    // without regard to case or accents, by the locale's rules.
    FindTest(const QString& xText, FindClass xClass, bool xExact, bool xCaseSensitive, bool xContains,
             const QLocale& xLocale = QLocale());

    // False when no cell can match: a search text that is not a date, in a mode that
    // compares dates.
    bool CanMatch() const { return canMatch_; }
    bool Matches(QStringView xCell) const;

    // A text without its accents and in the locale's lower case: what "contains" compares.
    static QString Folded(QStringView xText, const QLocale& xLocale);

private:
    QString text_; // trimmed; folded for contains
    FindClass class_;
    bool exact_;
    bool caseSensitive_;
    bool contains_;
    QLocale locale_;
    double value_ = 0; // the search text as a number or a date
    bool canMatch_ = true;
};

} // namespace explorer
