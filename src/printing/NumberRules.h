// The report's number rules: rounding goes to the nearest integer with halves to the even
// neighbour, and 16- and 32-bit integers that would overflow raise an error instead.
#pragma once

#include <QtGlobal>

namespace printing {

// Error numbers of the rules.
constexpr int errOverflow = 6;
constexpr int errOutOfMemory = 7;
constexpr int errSubscript = 9;
constexpr int errDivisionByZero = 11;

double RoundHalfEven(double xValue);
// xValue rounded to xDecimals places, halves to even.
double RoundDecimals(double xValue, int xDecimals);
// Rounded to an integer of the width; raise errOverflow when it does not fit.
qint16 ToInt16(double xValue);
qint32 ToInt32(double xValue);
qint32 AddInt32(qint32 xA, qint32 xB);
qint32 SubInt32(qint32 xA, qint32 xB);
// A division; raises errDivisionByZero for a zero divisor (errOverflow for 0 / 0).
double Divide(double xA, double xB);

// Raises a runtime error that the program's own code causes.
[[noreturn]] void Raise(int xNumber);

} // namespace printing
