// Runs the built quillmark-pdb with arguments and keeps its exit status and output.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

struct ToolRun {
    int status = -1;
    QString out;
    QString err;

    static ToolRun Start(const QStringList& xArgs, const QString& xFolder = QString())
    {
        QProcess process;
        if (!xFolder.isEmpty())
            process.setWorkingDirectory(xFolder);
        process.start(QStringLiteral(QM_PDB_TOOL), xArgs);
        ToolRun run;
        if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
            return run;
        run.status = process.exitCode();
        run.out = QString::fromUtf8(process.readAllStandardOutput());
        run.err = QString::fromUtf8(process.readAllStandardError());
        return run;
    }
};
