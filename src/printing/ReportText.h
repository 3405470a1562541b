// The texts a report makes: trimming, the user name in proper case, and the page header's date
// and time lines.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringView>

namespace printing {

// Without leading and trailing spaces (only the space character counts); on a view, the part of
// it between them, no copy.
QString TrimSpaces(const QString& xText);
QStringView TrimSpaces(QStringView xText);
// First letter of every word upper case, the others lower case; words are separated by
// spaces, tabs, line breaks and NUL characters.
QString ProperCase(const QString& xText);
// The date of xNow with the pattern mm/dd/yyyy hh:mm:ss: the time part reads 00:00:00.
QString DateText(const QDateTime& xNow);
// The time of day in the system's long time format, without any time zone.
QString TimeText(const QDateTime& xNow);

} // namespace printing
