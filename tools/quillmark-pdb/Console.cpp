// Writing lines to the standard streams.
#include "Console.h"

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace pdbtool {

namespace {

void Write(FILE* xStream, const QString& xText) {
    const QByteArray bytes = (xText + QLatin1Char('\n')).toLocal8Bit();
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
    Write(stderr, xText);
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
    auto isControl = [](char16_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); };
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
