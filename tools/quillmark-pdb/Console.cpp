// Writing lines to the standard streams.
#include "Console.h"

#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace pdbtool {

namespace {

// A message that echoes a text from a file (a field name of megabytes, say) keeps its start.
constexpr qsizetype kLongestMessageLine = 1000;

// Every line as ShownEscaped gives it, so no text from a file or a name can steer the terminal;
// with xCut, a line past kLongestMessageLine is cut there and says how much was left out.
void Write(FILE* xStream, const QString& xText, bool xCut = false) {
    QStringList lines = xText.split(QLatin1Char('\n'));
    for (QString& line : lines) {
        line = ShownEscaped(line);
        if (xCut && line.size() > kLongestMessageLine)
            line = line.first(kLongestMessageLine) + QChar(0x2026) +
                   QStringLiteral(" (%1 more characters)").arg(line.size() - kLongestMessageLine);
    }
    const QByteArray bytes = (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), xStream);
    std::fflush(xStream);
}

QString Prefix(const QString& xCommand) {
    return xCommand.isEmpty() ? QStringLiteral("quillmark-pdb: ") : QStringLiteral("quillmark-pdb %1: ").arg(xCommand);
}

} // namespace

void PrintOut(const QString& xText) {
    Write(stdout, xText);
}
void PrintErr(const QString& xText) {
    Write(stderr, xText, true);
}

int Fail(const QString& xCommand, const QString& xText) {
    PrintErr(Prefix(xCommand) + xText);
    return kExitFailure;
}

int UsageError(const QString& xCommand, const QString& xText) {
    PrintErr(Prefix(xCommand) + xText);
    PrintErr(xCommand.isEmpty() ? QStringLiteral("Try 'quillmark-pdb --help'.")
                                : QStringLiteral("Try 'quillmark-pdb %1 --help'.").arg(xCommand));
    return kExitUsage;
}

bool ErrIsTerminal() {
    return ::isatty(STDERR_FILENO) == 1;
}

QString Counted(qint64 xCount, const QString& xNoun) {
    return QString::number(xCount) + QLatin1Char(' ') + xNoun + (xCount == 1 ? QString() : QStringLiteral("s"));
}

QString ShownEscaped(const QString& xText) {
    // Controls (C0, DEL, C1) and the characters that change the direction of what follows.
    auto isControl = [](char16_t c) {
        return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F ||
               (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
    };
    if (std::none_of(xText.cbegin(), xText.cend(), [&](QChar c) { return isControl(c.unicode()); }))
        return xText;
    QString shown;
    for (const QChar c : xText) {
        const char16_t u = c.unicode();
        switch (u) {
        case u'\b':
            shown += QStringLiteral("\\b");
            break;
        case u'\f':
            shown += QStringLiteral("\\f");
            break;
        case u'\n':
            shown += QStringLiteral("\\n");
            break;
        case u'\r':
            shown += QStringLiteral("\\r");
            break;
        case u'\t':
            shown += QStringLiteral("\\t");
            break;
        default:
            if (isControl(u))
                shown += QStringLiteral("\\u%1").arg(int(u), 4, 16, QLatin1Char('0'));
            else
                shown += c;
        }
    }
    return shown;
}

} // namespace pdbtool
