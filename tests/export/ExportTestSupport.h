// Helpers of the export tests: small tables built by the fixture builder, reading files,
// and the check of a comma-delimited file with an independent reader (Python's csv module).
#pragma once

#include "fixtures/PdbFixture.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QVariant>

namespace exporttest {

struct Column {
    QString name;
    quint8 type;
};

inline bool SaveTable(const QString& xPath, const QList<Column>& xColumns, const QList<QVariantList>& xRecords) {
    PdbFixture table;
    for (const Column& c : xColumns)
        table.AddField(c.name, c.type);
    for (const QVariantList& r : xRecords)
        table.AddRecord(r);
    return table.Save(xPath);
}

inline QByteArray ReadBytes(const QString& xPath) {
    QFile f(xPath);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

inline QStringList FilesIn(const QString& xFolder) {
    return QDir(xFolder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

struct ReaderCheck {
    bool ran = false; // python3 was found and started
    bool agrees = false;
    QString report;
};

// Reads xCsv with Python's csv module (strict, UTF-8) and compares its rows with xRows.
inline ReaderCheck ReadBackWithPython(const QString& xCsv, const QList<QStringList>& xRows) {
    ReaderCheck check;
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        return check;
    QJsonArray rows;
    for (const QStringList& row : xRows)
        rows.append(QJsonArray::fromStringList(row));
    QProcess process;
    process.start(python, {QStringLiteral(QM_CSV_READER_SCRIPT), xCsv});
    if (!process.waitForStarted())
        return check;
    check.ran = true;
    process.write(QJsonDocument(rows).toJson(QJsonDocument::Compact));
    process.closeWriteChannel();
    process.waitForFinished(60000);
    check.agrees = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    check.report = QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
    return check;
}

} // namespace exporttest
