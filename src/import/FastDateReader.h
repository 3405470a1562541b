// Reads date texts in the form the shared text forms write them, quickly, for imports of many
// records: it learns from FormatDate how the locale lays out a date and a time, reads a text's
// numbers and names by that layout, and accepts a value only when FormatDate gives back exactly
// the text. Every other text goes to textforms::ParseDate, so the results are the same.
#pragma once

#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVarLengthArray>

namespace textimport {

class FastDateReader {
public:
    // Learns the layout of the locale in force now.
    FastDateReader();
    bool Read(QStringView xText, double& xValue) const;

private:
    enum Role { Year, Month, Day, Hour, Minute, Second };
    struct Parts {
        int year = 1899, month = 12, day = 30, hour = 0, minute = 0, second = 0;
    };

    using Numbers = QVarLengthArray<int, 8>;
    using Words = QVarLengthArray<QStringView, 4>;

    void Learn();
    void Assign(const QList<Role>& xRoles, const Numbers& xNumbers, qsizetype xFrom, Parts& xParts) const;
    bool TryLayout(QStringView xText, const Numbers& xNumbers, const Words& xWords, bool xDate, bool xTime,
                   double& xValue) const;
    static void Split(QStringView xText, Numbers& xNumbers, Words& xWords);

    bool usable_ = false;
    QLocale locale_;
    QList<Role> date_;
    QList<Role> time_;
    bool monthByName_ = false;
    bool twelveHour_ = false;
    QStringList monthNames_; // 24: short names, then long names, letters only
    QString am_, pm_;
};

} // namespace textimport
