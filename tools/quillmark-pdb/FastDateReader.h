// Reads date texts in the form the shared text forms write them, quickly, for imports of many
// records: it learns from FormatDate how the locale lays out a date and a time, reads a text's
// numbers and names by that layout, and accepts a value only when FormatDate gives back exactly
// the text. Every other text goes to textforms::ParseDate, so the results are the same.
#pragma once

#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

namespace pdbtool {

class FastDateReader {
public:
    bool Read(const QString& xText, double& xValue);

private:
    enum Role { Year, Month, Day, Hour, Minute, Second };
    struct Parts {
        int year = 1899, month = 12, day = 30, hour = 0, minute = 0, second = 0;
    };

    void Learn();
    bool Assign(const QList<Role>& xRoles, const QList<int>& xNumbers, qsizetype xFrom, Parts& xParts) const;
    bool TryLayout(const QString& xText, const QList<int>& xNumbers, const QStringList& xWords, bool xDate,
                   bool xTime, double& xValue) const;

    bool learned_ = false;
    bool usable_ = false;
    QLocale locale_;
    QList<Role> date_;
    QList<Role> time_;
    bool monthByName_ = false;
    bool twelveHour_ = false;
    QStringList monthNames_; // 24: short names, then long names, letters only
    QString am_, pm_;
};

} // namespace pdbtool
