// Runs the built quillmark-pdb with arguments and keeps its exit status and output.
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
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

    // The tool in a given locale, as LC_ALL names it (Qt reads the locale from there).
    static ToolRun StartInLocale(const QString& xLocale, const QStringList& xArgs) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LC_ALL"), xLocale + QStringLiteral(".UTF-8"));
        return StartProgram(QStringLiteral(QM_PDB_TOOL), xArgs, QString(), env);
    }

    // Within xTimeoutMs (the process is killed past it, and status stays -1) and, when
    // xMemoryBytes is not 0, with at most that much address space.
    static ToolRun Limited(const QStringList& xArgs, const QString& xFolder, int xTimeoutMs, qint64 xMemoryBytes) {
        return StartProgram(QStringLiteral(QM_PDB_TOOL), xArgs, xFolder, QProcessEnvironment::systemEnvironment(),
                            xTimeoutMs, xMemoryBytes);
    }

    static ToolRun StartProgram(const QString& xProgram, const QStringList& xArgs, const QString& xFolder,
                                const QProcessEnvironment& xEnvironment, int xTimeoutMs = 120000,
                                qint64 xMemoryBytes = 0) {
        QProcess process;
        if (!xFolder.isEmpty())
            process.setWorkingDirectory(xFolder);
        process.setProcessEnvironment(xEnvironment);
        if (xMemoryBytes > 0) {
            process.setChildProcessModifier([xMemoryBytes] {
                const rlimit limit{rlim_t(xMemoryBytes), rlim_t(xMemoryBytes)};
                ::setrlimit(RLIMIT_AS, &limit);
            });
        }
        process.start(xProgram, xArgs);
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
