// Option parsing for the commands.
#include "CommandLine.h"

namespace pdbtool {

// Walks the arguments once, sorting them into positionals, flags and values, and stops at the
// first error with xError set. What was stored before the error stays, and nothing is cleared at
// the start, so an object serves for one call.
bool CommandLine::Parse(const QStringList& xArgs, const QList<OptionSpec>& xSpecs, QString& xError) {
    bool optionsEnded = false;
    for (qsizetype i = 0; i < xArgs.size(); ++i) {
        const QString& arg = xArgs[i];
        // A lone "-" counts as a positional, and after "--" so does everything else.
        if (optionsEnded || !arg.startsWith(QLatin1Char('-')) || arg == QLatin1StringView("-")) {
            positionals_ << arg;
            continue;
        }
        if (arg == QLatin1StringView("--")) {
            optionsEnded = true;
            continue;
        }
        if (arg == QLatin1StringView("--help") || arg == QLatin1StringView("-h")) {
            help_ = true;
            continue;
        }
        if (!arg.startsWith(QLatin1StringView("--"))) {
            xError = QStringLiteral("unknown option %1").arg(arg);
            return false;
        }
        const qsizetype eq = arg.indexOf(QLatin1Char('='));
        // For "--at=2" eq is 4, so the name is the two characters from index 2; without "=" the -1
        // takes the rest.
        const QString name = arg.mid(2, eq < 0 ? -1 : eq - 2);
        const OptionSpec* option = nullptr;
        for (const OptionSpec& s : xSpecs) {
            if (s.name == name)
                option = &s;
        }
        if (!option) {
            xError = QStringLiteral("unknown option --%1").arg(name);
            return false;
        }
        if (Has(name)) {
            xError = QStringLiteral("--%1 is given twice").arg(name);
            return false;
        }
        if (!option->takesValue) {
            if (eq >= 0) {
                xError = QStringLiteral("--%1 takes no value").arg(name);
                return false;
            }
            flags_.insert(name);
        } else if (eq >= 0) {
            values_.insert(name, arg.mid(eq + 1));
        } else if (i + 1 < xArgs.size()) {
            // The next argument is taken whatever it looks like, even with a leading dash, and
            // skipped by the loop.
            values_.insert(name, xArgs[++i]);
        } else {
            xError = QStringLiteral("--%1 needs a value").arg(name);
            return false;
        }
    }
    return true;
}

} // namespace pdbtool
