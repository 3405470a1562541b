// The start-up module's helpers: system folder, user name and path texts.
#include "platform/os/modMainHelpers.h"

#include "platform/os/SystemApi.h"

#include <QDir>

#include <algorithm>
#include <iterator>

namespace modMain {

namespace {

constexpr int kBufferSize = 255;

// Positions are kept in one byte, so a separator past the 255th character cannot be used.
constexpr qsizetype kLastUsablePosition = 255;

QString RightTrimSpaces(const QString& xText) {
    qsizetype end = xText.size();
    while (end > 0 && xText.at(end - 1) == QLatin1Char(' '))
        --end;
    return xText.left(end);
}

} // namespace

QString SystemDirectory() {
    char buffer[kBufferSize];
    std::fill(std::begin(buffer), std::end(buffer), ' ');
    if (platform::os::GetSystemDirectoryA(buffer, kBufferSize) == 0)
        return QString();
    QString folder = StripNull(QString::fromLocal8Bit(buffer, kBufferSize));
    AddPathSeparator(folder);
    return folder;
}

QString StripNull(const QString& xText) {
    const qsizetype nul = xText.indexOf(QChar(u'\0'));
    return nul < 0 ? xText : xText.left(nul);
}

void AddPathSeparator(QString& xPath) {
    xPath = RightTrimSpaces(xPath);
    if (!xPath.endsWith(QLatin1Char('/')) && !xPath.endsWith(QLatin1Char('\\')))
        xPath.append(QLatin1Char('\\'));
}

QString UserName() {
    char buffer[kBufferSize] = {};
    unsigned long size = kBufferSize;
    platform::os::GetUserNameA(buffer, &size);
    return StripNull(QString::fromLocal8Bit(buffer, kBufferSize));
}

QString ShortenPath(const QString& xPath) {
    return ShortenPath(xPath, QDir::separator());
}

QString ShortenPath(const QString& xPath, QChar xSeparator) {
    if (xPath.trimmed().size() <= 20)
        return xPath;
    // 1-based positions, 0 for none, as the byte-sized counters hold them.
    const qsizetype last = xPath.lastIndexOf(xSeparator) + 1;
    // No separator, a separator only in first place, or one beyond what a byte holds: no cut.
    if (last <= 1 || last > kLastUsablePosition)
        return QString();
    const qsizetype earlier = xPath.lastIndexOf(xSeparator, last - 2) + 1;
    const qsizetype from = earlier > 0 ? earlier : last;
    const QString prefix = QStringLiteral("..") + xSeparator + QStringLiteral("..");
    return prefix + xPath.mid(from - 1);
}

} // namespace modMain
