// Twips (1/1440 of a logical inch) to pixels and back: the one place where window layouts,
// given in twips, meet the screen.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace platform::twips {

constexpr double kTwipsPerInch = 1440.0;

// Logical dots per inch of the screen the windows are laid out for.
double LogicalDpiX();
double LogicalDpiY();

// Nearest whole pixel, halves to the even neighbour.
int ToPixelsX(double xTwips);
int ToPixelsY(double xTwips);
double FromPixelsX(int xPixels);
double FromPixelsY(int xPixels);

QSize ToPixels(double xWidth, double xHeight);
QRect ToPixels(double xLeft, double xTop, double xWidth, double xHeight);

} // namespace platform::twips
