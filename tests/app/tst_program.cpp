// Starts the real program in a temporary folder, closes it as a desktop
// session would, and checks the exit code and "./vokarel.ini".
#include "testutil.h"

#include <QProcess>
#include <QThread>

using namespace testutil;

class TestProgram : public QObject
{
    Q_OBJECT

    // Runs the program, lets it start, then asks it to close.
    static QProcess::ExitStatus runAndClose(const QString &folder, int &code)
    {
        QProcess p;
        p.setWorkingDirectory(folder);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(VOKAREL_EXE), {});
        if (!p.waitForStarted(10000))
            return QProcess::CrashExit;
        QThread::msleep(1500);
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
