// Runs the built quillmark-pdb with arguments and keeps its exit status and output.
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

struct ToolRun {
    int status = -1;
    QString out;
    QString err;

    static ToolRun Start(const QStringList& xArgs, const QString& xFolder = QString())
    {
        return StartProgram(QStringLiteral(QM_PDB_TOOL), xArgs, xFolder, QProcessEnvironment::systemEnvironment());
    }

    // The tool in a given locale, as LC_ALL names it (Qt reads the locale from there).
    static ToolRun StartInLocale(const QString& xLocale, const QStringList& xArgs)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LC_ALL"), xLocale + QStringLiteral(".UTF-8"));
        return StartProgram(QStringLiteral(QM_PDB_TOOL), xArgs, QString(), env);
    }

    static ToolRun StartProgram(const QString& xProgram, const QStringList& xArgs, const QString& xFolder,
                                const QProcessEnvironment& xEnvironment)
    {
        QProcess process;
        if (!xFolder.isEmpty())
            process.setWorkingDirectory(xFolder);
        process.setProcessEnvironment(xEnvironment);
        process.start(xProgram, xArgs);
        ToolRun run;
        if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
            return run;
        run.status = process.exitCode();
        run.out = QString::fromUtf8(process.readAllStandardOutput());
        run.err = QString::fromUtf8(process.readAllStandardError());
        return run;
    }
};
