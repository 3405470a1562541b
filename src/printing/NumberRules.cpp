// Rounding, checked integers and division with the errors they raise.
#include "printing/NumberRules.h"

#include "platform/RuntimeError.h"

#include <cmath>
#include <limits>

namespace printing {

namespace {

// Turns failed arithmetic into a platform::RuntimeError. The integer helpers test a result before
// handing it back and call Raise, which takes its text from here and throws, so no wrapped value
// reaches a caller. Rounding goes through RoundHalfEven throughout.
QString Description(int xNumber) {
    switch (xNumber) {
    case errOverflow:
        return QStringLiteral("Overflow");
    case errOutOfMemory:
        return QStringLiteral("Out of memory");
    case errSubscript:
        return QStringLiteral("Subscript out of range");
    case errDivisionByZero:
        return QStringLiteral("Division by zero");
    default:
        return QStringLiteral("Application-defined or object-defined error");
    }
}

template <class Int> Int ToInteger(double xValue) {
    const double rounded = RoundHalfEven(xValue);
    // A negated range test, so that NaN, which fails both comparisons, raises too. Rounding comes
    // first: for qint16, 32767.5 becomes 32768 and overflows, while 32766.5 becomes 32766 and
    // fits.
    if (!(rounded >= double(std::numeric_limits<Int>::min()) && rounded <= double(std::numeric_limits<Int>::max())))
        Raise(errOverflow);
    return Int(rounded);
}

} // namespace

void Raise(int xNumber) {
    throw platform::RuntimeError(xNumber, platform::AppErrorSource(), Description(xNumber));
}

double RoundHalfEven(double xValue) {
    // The default floating-point rounding mode is to the nearest, ties to even.
    return std::nearbyint(xValue);
}

double RoundDecimals(double xValue, int xDecimals) {
    // 0.125 to 2 places: 12.5 rounds to 12, giving 0.12.
    const double scale = std::pow(10.0, xDecimals);
    return RoundHalfEven(xValue * scale) / scale;
}

qint16 ToInt16(double xValue) {
    return ToInteger<qint16>(xValue);
}

qint32 ToInt32(double xValue) {
    return ToInteger<qint32>(xValue);
}

qint32 AddInt32(qint32 xA, qint32 xB) {
    qint32 sum;
    if (qAddOverflow(xA, xB, &sum))
        Raise(errOverflow);
    return sum;
}

qint32 SubInt32(qint32 xA, qint32 xB) {
    qint32 difference;
    if (qSubOverflow(xA, xB, &difference))
        Raise(errOverflow);
    return difference;
}

double Divide(double xA, double xB) {
    // Tested first, since floating-point division would quietly yield infinity or NaN.
    if (xB == 0)
        Raise(xA == 0 ? errOverflow : errDivisionByZero);
    return xA / xB;
}

} // namespace printing
