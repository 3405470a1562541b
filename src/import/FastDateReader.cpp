// The fast path for date texts, checked against FormatDate.
#include "import/FastDateReader.h"

#include "pdb/TextForms.h"

#include <QDate>

namespace textimport {

namespace {

// Split breaks words at every non-letter, so a locale name must lose its dots and spaces before it
// can equal one: "Jan." becomes "Jan".
QString LettersOnly(const QString& xText) {
    QString out;
    for (const QChar c : xText) {
        if (c.isLetter())
            out += c;
    }
    return out;
}

} // namespace

// Gathers digit runs and letter runs in text order; everything else only separates them. Both
// lists are appended to, so the caller clears them.
void FastDateReader::Split(QStringView xText, Numbers& xNumbers, Words& xWords) {
    const qsizetype n = xText.size();
    for (qsizetype i = 0; i < n;) {
        const char16_t c = xText[i].unicode();
        if (c >= u'0' && c <= u'9') {
            int value = 0;
            qsizetype j = i;
            // Six digits at most go into one number, which keeps value within an int; "1234567"
            // gives 123456 and 7.
            while (j < n && xText[j].unicode() >= u'0' && xText[j].unicode() <= u'9' && j - i < 6)
                value = value * 10 + (xText[j++].unicode() - u'0');
            xNumbers.append(value);
            i = j;
        } else if (xText[i].isLetter()) {
            qsizetype j = i;
            while (j < n && xText[j].isLetter())
                ++j;
            xWords.append(xText.sliced(i, j - i));
            i = j;
        } else {
            ++i;
        }
    }
}

FastDateReader::FastDateReader() {
    Learn();
}

// Works out the order of the parts by formatting known dates and seeing where each number lands:
// "11/22/2033" would give Month, Day, Year. An unexpected number returns early with usable_ still
// false, and Read then leaves the text to ParseDate. The default locale is taken as it is now; a
// later change to it needs another call.
void FastDateReader::Learn() {
    usable_ = false;
    locale_ = QLocale();
    date_.clear();
    time_.clear();
    monthNames_.clear();
    // A probe whose every part differs from the others tells which number is which.
    Numbers numbers;
    Words words;
    const QString dateProbe = textforms::FormatDate(textforms::MakeDate(2033, 11, 22, 0, 0, 0));
    const QString timeProbe = textforms::FormatDate(textforms::MakeDate(1899, 12, 30, 13, 44, 55));
    Split(dateProbe, numbers, words);
    for (int v : numbers) {
        if (v == 2033)
            date_ << Year;
        else if (v == 11)
            date_ << Month;
        else if (v == 22)
            date_ << Day;
        else
            return;
    }
    numbers.clear();
    Split(timeProbe, numbers, words);
    for (int v : numbers) {
        // Hour 13 shown as 1 means a twelve-hour clock.
        if (v == 13 || v == 1) {
            time_ << Hour;
            twelveHour_ = v == 1;
        } else if (v == 44)
            time_ << Minute;
        else if (v == 55)
            time_ << Second;
        else
            return;
    }
    // No 11 among the probe's numbers means the month is not written as a number, so TryLayout
    // looks for it among the words.
    monthByName_ = !date_.contains(Month);
    for (int m = 1; m <= 12; ++m)
        monthNames_ << LettersOnly(locale_.monthName(m, QLocale::ShortFormat));
    for (int m = 1; m <= 12; ++m)
        monthNames_ << LettersOnly(locale_.monthName(m, QLocale::LongFormat));
    am_ = LettersOnly(locale_.amText());
    pm_ = LettersOnly(locale_.pmText());
    usable_ = date_.contains(Year) && date_.contains(Day) && time_.contains(Hour);
}

// The caller has already matched the count of numbers to the roles, so the index stays in range.
void FastDateReader::Assign(const QList<Role>& xRoles, const Numbers& xNumbers, qsizetype xFrom, Parts& xParts) const {
    for (qsizetype i = 0; i < xRoles.size(); ++i) {
        const int v = xNumbers[xFrom + i];
        switch (xRoles[i]) {
        case Year:
            xParts.year = v;
            break;
        case Month:
            xParts.month = v;
            break;
        case Day:
            xParts.day = v;
            break;
        case Hour:
            xParts.hour = v;
            break;
        case Minute:
            xParts.minute = v;
            break;
        case Second:
            xParts.second = v;
            break;
        }
    }
}

// Reads the text as one layout, the date before the time, and sets xValue only on success, so a
// failed try leaves nothing behind for the next.
bool FastDateReader::TryLayout(QStringView xText, const Numbers& xNumbers, const Words& xWords, bool xDate, bool xTime,
                               double& xValue) const {
    if (xNumbers.size() != (xDate ? date_.size() : 0) + (xTime ? time_.size() : 0))
        return false;
    Parts p;
    if (xDate) {
        Assign(date_, xNumbers, 0, p);
        if (monthByName_) {
            // Month 0 fails the validity check below if no word is a month name.
            p.month = 0;
            for (QStringView w : xWords) {
                for (qsizetype m = 0; m < monthNames_.size(); ++m) {
                    // Short names fill places 0 to 11 and long ones 12 to 23, so place 13 gives 13
                    // % 12 + 1 = 2, February.
                    if (w == monthNames_[m])
                        p.month = int(m % 12) + 1;
                }
            }
        }
    }
    if (xTime) {
        Assign(time_, xNumbers, xDate ? date_.size() : 0, p);
        if (twelveHour_) {
            bool pm = false;
            for (QStringView w : xWords) {
                if (w.compare(pm_, Qt::CaseInsensitive) == 0)
                    pm = true;
            }
            // 12 AM becomes 0, 12 PM 12 and 1 PM 13.
            p.hour = p.hour % 12 + (pm ? 12 : 0);
        }
    }
    if (!QDate::isValid(p.year, p.month, p.day) || p.hour > 23 || p.minute > 59 || p.second > 59)
        return false;
    const double value = textforms::MakeDate(p.year, p.month, p.day, p.hour, p.minute, p.second);
    // Formatting the value must give the very same text back, which rejects numbers put in the
    // wrong roles. The negated range test also turns away NaN.
    if (!(value >= textforms::kMinDate && value <= textforms::kMaxDate) || textforms::FormatDate(value) != xText)
        return false;
    xValue = value;
    return true;
}

// Date and time, date alone, then time alone are tried on the trimmed text; whatever they refuse,
// ParseDate decides from the full text.
bool FastDateReader::Read(QStringView xText, double& xValue) const {
    Numbers numbers;
    Words words;
    const QStringView text = xText.trimmed();
    Split(text, numbers, words);
    // Every date or time form has digits; a text without any is no date.
    if (numbers.isEmpty())
        return false;
    if (usable_ &&
        (TryLayout(text, numbers, words, true, true, xValue) || TryLayout(text, numbers, words, true, false, xValue) ||
         TryLayout(text, numbers, words, false, true, xValue)))
        return true;
    return textforms::ParseDate(xText.toString(), xValue);
}

} // namespace textimport
