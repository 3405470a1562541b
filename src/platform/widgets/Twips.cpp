// Twips to pixels through the primary screen's logical resolution (96 dpi with no screen).
#include "platform/widgets/Twips.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace platform::twips {

namespace {

QScreen* Screen() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::primaryScreen() : nullptr;
}

int Round(double xValue) {
    return static_cast<int>(std::nearbyint(xValue)); // the default rounding mode is to nearest, ties to even
}

} // namespace

double LogicalDpiX() {
    const QScreen* screen = Screen();
    return screen ? screen->logicalDotsPerInchX() : 96.0;
}

double LogicalDpiY() {
    const QScreen* screen = Screen();
    return screen ? screen->logicalDotsPerInchY() : 96.0;
}

int ToPixelsX(double xTwips) {
    return Round(xTwips * LogicalDpiX() / kTwipsPerInch);
}
int ToPixelsY(double xTwips) {
    return Round(xTwips * LogicalDpiY() / kTwipsPerInch);
}
double FromPixelsX(int xPixels) {
    return xPixels * kTwipsPerInch / LogicalDpiX();
}
double FromPixelsY(int xPixels) {
    return xPixels * kTwipsPerInch / LogicalDpiY();
}

QSize ToPixels(double xWidth, double xHeight) {
    return {ToPixelsX(xWidth), ToPixelsY(xHeight)};
}

QRect ToPixels(double xLeft, double xTop, double xWidth, double xHeight) {
    return {ToPixelsX(xLeft), ToPixelsY(xTop), ToPixelsX(xWidth), ToPixelsY(xHeight)};
}

} // namespace platform::twips
