// Runs the built quillmark-pdb with arguments and keeps its exit status and output.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <sys/resource.h>

struct ToolRun {
    int status = -1;
    QString out;
    QString err;

    static ToolRun Start(const QStringList& xArgs, const QString& xFolder = QString()) {
        return Limited(xArgs, xFolder, 120000, 0);
    }

    // Within xTimeoutMs (the process is killed past it, and status stays -1) and, when
    // xMemoryBytes is not 0, with at most that much address space.
    static ToolRun Limited(const QStringList& xArgs, const QString& xFolder, int xTimeoutMs, qint64 xMemoryBytes) {
        QProcess process;
        if (!xFolder.isEmpty())
            process.setWorkingDirectory(xFolder);
        if (xMemoryBytes > 0) {
            process.setChildProcessModifier([xMemoryBytes] {
                const rlimit limit{rlim_t(xMemoryBytes), rlim_t(xMemoryBytes)};
                ::setrlimit(RLIMIT_AS, &limit);
            });
        }
        process.start(QStringLiteral(QM_PDB_TOOL), xArgs);
        ToolRun run;
        if (!process.waitForFinished(xTimeoutMs) || process.exitStatus() != QProcess::NormalExit) {
            process.kill();
            process.waitForFinished();
            return run;
        }
        run.status = process.exitCode();
        run.out = QString::fromUtf8(process.readAllStandardOutput());
        run.err = QString::fromUtf8(process.readAllStandardError());
        return run;
    }
};
