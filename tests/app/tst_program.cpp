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
