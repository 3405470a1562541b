// CommaQuoter: turns the access layer's comma record lines into lines that any RFC 4180 reader
// splits back into the same values, touching only the lines that need it.
#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QtGlobal>

class CommaQuoter {
public:
    enum Outcome { Done, NeedsLengths, Mismatch };

    // xIsString: for each field, whether it is a "String" field.
    explicit CommaQuoter(QList<bool> xIsString);

    // True when a text must go between double quotes in a comma file: it holds a comma, a
    // double quote, CR or LF (a leading double quote is one of these).
    static bool NeedsQuotes(QStringView xText);
    // The text between double quotes, each quote inside it doubled.
    static void AppendQuoted(QString& xOut, QStringView xText);
    // A field-names line in which each name that needs it is quoted.
    static QString NamesLine(const QStringList& xNames);

    // Reads the table once more with a separator no value holds and keeps, for every record
    // whose texts hold a comma, a quote or a line break, the length of each field's text.
    // False, with a reason, when a record's values cannot be told apart even so.
    bool CollectLengths(QString& xReason);

    // Makes record xIndex's comma line readable: String values keep their enclosing quotes
    // with the quotes inside doubled, other values are quoted where they need it. A line whose
    // values split unambiguously, and need no quotes, is left as it is.
    Outcome Fix(qint64 xIndex, QString& xLine) const;

private:
    bool SplitsPlainly(QStringView xLine) const;
    bool Rebuild(QStringView xLine, const QList<qsizetype>& xLengths, QString& xOut) const;

    QList<bool> isString_;
    qsizetype stringCount_ = 0;
    QHash<qint64, QList<qsizetype>> lengths_;
    bool haveLengths_ = false;
};
