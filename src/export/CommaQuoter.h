// CommaQuoter: the quoting of a comma-delimited file, which any RFC 4180 reader splits back into
// the values the access layer gives.
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

class CommaQuoter {
public:
    // True when a text must go between double quotes in a comma file: it holds a comma, a
    // double quote, CR or LF (a leading double quote is one of these).
    static bool NeedsQuotes(QStringView xText);
    // The text between double quotes, each quote inside it doubled.
    static void AppendQuoted(QString& xOut, QStringView xText);
    // A field-names line in which each name that needs it is quoted.
    static QString NamesLine(const QStringList& xNames);
};
