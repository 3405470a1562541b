// Text forms of typed values in the user's locale (QLocale()), and their parse rules.
// The access layer and the command-line tool share them.
#pragma once

#include "pdb/format/PdbFormat.h"

#include <QString>
#include <QtGlobal>

namespace textforms {

// OLE Automation date limits (0100-01-01 to 9999-12-31 23:59:59).
using pdb::kMaxDate;
using pdb::kMinDate;

// The locale's short date with a four-digit year and the time with seconds; the time is left
// out at midnight and the date when the day part is 0.
QString FormatDate(double xDate);
void AppendDate(QString& xOut, double xDate);
// Reads that form, or ISO 8601 ("2026-12-17 14:05:00", "2026-12-17", "2026-12-17T14:05:00").
// A two-digit year is one of 1930 to 2029 (00-29 are 2000-2029).
bool ParseDate(const QString& xText, double& xDate);

// The shortest text that reads back to the same float, in general number form with the
// locale's decimal separator and an exponent for very large or small magnitudes; a zero keeps
// its sign ("-0").
QString FormatSingle(float xValue);
void AppendSingle(QString& xOut, float xValue);
// The same for a double: fixed notation up to fifteen whole digits, an exponent beyond.
QString FormatDouble(double xValue);

// The current locale's forms (its date and time patterns compiled, names, decimal separator),
// built once per locale. Hot loops ask for them once per line or table and hand them down.
struct LocaleForms;
const LocaleForms& CurrentForms();

// Buffer forms for hot loops: each writes at most its limit of units (UTF-16, or UTF-8 bytes
// for the char forms) at xOut and returns the end of what it wrote.
constexpr int kMaxDateChars = 256;
constexpr int kMaxSingleChars = 64;
constexpr int kMaxDoubleChars = 64;
char16_t* PutDate(char16_t* xOut, double xDate);
char16_t* PutSingle(char16_t* xOut, float xValue);
char16_t* PutDate(char16_t* xOut, double xDate, const LocaleForms& xForms);
char16_t* PutSingle(char16_t* xOut, float xValue, const LocaleForms& xForms);
char* PutDate(char* xOut, double xDate, const LocaleForms& xForms);
char* PutSingle(char* xOut, float xValue, const LocaleForms& xForms);
char16_t* PutDouble(char16_t* xOut, double xValue, const LocaleForms& xForms);
char* PutDouble(char* xOut, double xValue, const LocaleForms& xForms);
// A locale number to the nearest float or double; a number that rounds past the type's largest
// magnitude is no value of it.
bool ParseSingle(const QString& xText, float& xValue);
bool ParseDouble(const QString& xText, double& xValue);

// A locale number rounded to an integer, halves to even, within [xMin, xMax].
bool ParseInteger(const QString& xText, qint64 xMin, qint64 xMax, qint64& xValue);

// True exactly when the text, trimmed of spaces and upper-cased, is "TRUE".
bool ParseBoolean(const QString& xText);

// Removes leading and trailing U+0020 spaces only.
QString TrimSpaces(const QString& xText);
// The same on a view: the part of xText between its leading and trailing spaces, no copy.
QStringView TrimSpaces(QStringView xText);

// OLE Automation date <-> calendar parts (time rounded to the second).
void SplitDate(double xDate, int& xYear, int& xMonth, int& xDay, int& xHour, int& xMinute, int& xSecond, bool& xHasDay,
               bool& xHasTime);
double MakeDate(int xYear, int xMonth, int xDay, int xHour, int xMinute, int xSecond);

} // namespace textforms
