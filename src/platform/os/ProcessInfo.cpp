// The command-line text and the program's folder.
#include "platform/os/ProcessInfo.h"

#include <QCoreApplication>

#ifdef _WIN32
#include <windows.h>
#endif

namespace platform::os {

QString QuotedArguments(const QStringList& xArguments) {
    if (xArguments.isEmpty())
        return QString();
    return QLatin1Char('"') + xArguments.join(QLatin1Char(' ')) + QLatin1Char('"');
}

QString TextAfterProgramName(const QString& xRawCommandLine) {
    qsizetype pos = 0;
    const qsizetype n = xRawCommandLine.size();
    const auto isBlank = [&](qsizetype i) {
        return xRawCommandLine.at(i) == QLatin1Char(' ') || xRawCommandLine.at(i) == QLatin1Char('\t');
    };
    // The program's name ends at its closing quote, or at the first blank when it is not quoted.
    if (n > 0 && xRawCommandLine.at(0) == QLatin1Char('"')) {
        const qsizetype close = xRawCommandLine.indexOf(QLatin1Char('"'), 1);
        pos = close < 0 ? n : close + 1;
    } else {
        while (pos < n && !isBlank(pos))
            ++pos;
    }
    while (pos < n && isBlank(pos))
        ++pos;
    return xRawCommandLine.mid(pos);
}

QString CommandLineText() {
#ifdef _WIN32
    return TextAfterProgramName(QString::fromWCharArray(::GetCommandLineW()));
#else
    QStringList arguments = QCoreApplication::arguments();
    if (!arguments.isEmpty())
        arguments.removeFirst();
    return QuotedArguments(arguments);
#endif
}

QString ProgramFolder() {
    return QCoreApplication::applicationDirPath();
}

} // namespace platform::os
