#pragma once

// Running the real programs from tests: to their end, or as a window that a
// desktop session closes.

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <csignal>
#include <sys/resource.h>

struct Run
{
    bool finished = false;
    int code = -1;
    QByteArray out;
    QByteArray err;
};

inline Run runToEnd(const QString &program, const QStringList &args,
                    const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment(),
                    const QString &folder = QString())
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(folder);
    p.start(program, args);
    Run r;
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        r.err = "did not finish: " + p.errorString().toUtf8();
        return r;
    }
    r.finished = p.exitStatus() == QProcess::NormalExit;
    r.code = p.exitCode();
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

// True once the process catches `sig`: its handler is installed, so the
// signal closes the window (as soon as there is one) instead of killing it.
inline bool waitUntilCatching(qint64 pid, int sig)
{
    const QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        QFile status(QStringLiteral("/proc/%1/status").arg(pid));
        if (status.open(QIODevice::ReadOnly)) {
            for (const QByteArray &line : status.readAll().split('\n')) {
                if (line.startsWith("SigCgt:") && (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (sig - 1)) & 1)
                    return true;
            }
        }
        QThread::msleep(5);
    }
    return false;
}

// Runs a window program and asks it to close as soon as it can take the
// request. A memory limit (bytes of address space) makes it run short.
inline QProcess::ExitStatus runAndClose(const QString &folder, int &code, const QString &program,
                                        const QStringList &args = {},
                                        QProcessEnvironment env = QProcessEnvironment::systemEnvironment(),
                                        rlim_t memoryLimit = 0)
{
    QProcess p;
    if (memoryLimit) {
        p.setChildProcessModifier([memoryLimit] {
            const rlimit limit{memoryLimit, memoryLimit};
            setrlimit(RLIMIT_AS, &limit);
        });
    }
    p.setWorkingDirectory(folder);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForStarted(10000))
        return QProcess::CrashExit;
    if (!waitUntilCatching(p.processId(), SIGTERM))
        return QProcess::CrashExit;
    p.terminate();
    if (!p.waitForFinished(20000)) {
        p.kill();
        p.waitForFinished();
    }
    code = p.exitCode();
    return p.exitStatus();
}
