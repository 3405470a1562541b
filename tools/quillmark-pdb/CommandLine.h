// The arguments of one command: positional arguments, flags and options with a value,
// checked against what the command accepts.
#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace pdbtool {

struct OptionSpec {
    QString name; // without the leading "--"
    bool takesValue = false;
};

class CommandLine {
public:
    // Reads the arguments after the command's name; "--name value", "--name=value" and "--"
    // (the end of options) are understood. False with xError on an unknown or incomplete option.
    bool Parse(const QStringList& xArgs, const QList<OptionSpec>& xSpecs, QString& xError);

    const QStringList& Positionals() const { return positionals_; }
    bool Has(const QString& xName) const { return flags_.contains(xName) || values_.contains(xName); }
    QString Value(const QString& xName) const { return values_.value(xName); }
    bool WantsHelp() const { return help_; }

private:
    QStringList positionals_;
    QSet<QString> flags_;
    QHash<QString, QString> values_;
    bool help_ = false;
};

} // namespace pdbtool
