// Starts the real program in a temporary folder, closes it as a desktop
// session would, and checks the exit code and "./vokarel.ini".
#include "testutil.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>

#include <csignal>

using namespace testutil;

class TestProgram : public QObject
{
    Q_OBJECT

    // True once the process catches `sig`: its handler is installed, so the
    // signal closes the window (as soon as there is one) instead of killing it.
    static bool waitUntilCatching(qint64 pid, int sig)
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

    // Runs the program and asks it to close as soon as it can take the request.
    static QProcess::ExitStatus runAndClose(const QString &folder, int &code,
                                            const QString &program = QStringLiteral(VOKAREL_EXE),
                                            const QStringList &args = {})
    {
        QProcess p;
        p.setWorkingDirectory(folder);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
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

private slots:
    void closesWithZeroAndRemembersTheFile()
    {
        WorkDir dir;
        QVERIFY(writeDictionary("ukazka.dct", {{"pes", "dog"}}));
        QVERIFY(writeFile("vokarel.ini", "; nastaveni\r\n[Vokarel]\r\nLastFile = ukazka.dct\r\n"));
        int code = -1;
        QCOMPARE(runAndClose(dir.path(), code), QProcess::NormalExit);
        QCOMPARE(code, 0);
        QCOMPARE(readFile("vokarel.ini"), QByteArray("; nastaveni\r\n[Vokarel]\r\nLastFile=ukazka.dct\r\n"));
    }

    // The starter behind "make run" gives a new folder the sample, and
    // leaves a folder that exists as it is.
    void starterCreatesTheSampleFolderOnce()
    {
        WorkDir dir;
        const QString fresh = dir.file("Vokarel");
        int code = -1;
        QCOMPARE(runAndClose(dir.path(), code, QStringLiteral(VOKAREL_START), {fresh}), QProcess::NormalExit);
        QCOMPARE(code, 0);
        QVERIFY(QFile::exists(fresh + "/ukazka.dct"));
        QVERIFY(QFile::exists(fresh + "/temata.txt"));
        QCOMPARE(readFile(fresh + "/vokarel.ini"), QByteArray("[Vokarel]\r\nLastFile=ukazka.dct\r\n"));

        const QString existing = dir.file("Existing");
        QVERIFY(QDir().mkdir(existing));
        QCOMPARE(runAndClose(dir.path(), code, QStringLiteral(VOKAREL_START), {existing}), QProcess::NormalExit);
        QCOMPARE(code, 0);
        QCOMPARE(QDir(existing).entryList(QDir::Files), QStringList());
    }

    void untitledLeavesNoIni()
    {
        WorkDir dir;
        int code = -1;
        QCOMPARE(runAndClose(dir.path(), code), QProcess::NormalExit);
        QCOMPARE(code, 0);
        QVERIFY(!QFile::exists("vokarel.ini"));
    }
};

QTEST_GUILESS_MAIN(TestProgram)
#include "tst_program.moc"
