// Starts the real program in a temporary folder, closes it as a desktop
// session would, and checks the exit code and "./vokarel.ini".
#include "processutil.h"
#include "testutil.h"

#include <sys/stat.h>

class TestProgram : public QObject
{
    Q_OBJECT

    static QProcess::ExitStatus runAndClose(const QString &folder, int &code,
                                            const QString &program = QStringLiteral(VOKAREL_EXE),
                                            const QStringList &args = {})
    {
        return ::runAndClose(folder, code, program, args);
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
        QCOMPARE(readFile("vokarel.ini"),
                 QByteArray("; nastaveni\r\n[Vokarel]\r\nLastFile=ukazka.dct\r\nRecent1=ukazka.dct\r\n"));
    }

    // The starter behind "make run" gives a new folder the sample, and
    // leaves a folder in use as it is.
    void starterCreatesTheSampleFolderOnce()
    {
        WorkDir dir;
        const QString fresh = dir.file("Vokarel");
        int code = -1;
        QCOMPARE(runAndClose(dir.path(), code, QStringLiteral(VOKAREL_START), {fresh}), QProcess::NormalExit);
        QCOMPARE(code, 0);
        QVERIFY(QFile::exists(fresh + "/ukazka.dct"));
        QVERIFY(QFile::exists(fresh + "/temata.txt"));
        QCOMPARE(readFile(fresh + "/vokarel.ini"),
                 QByteArray("[Vokarel]\r\nLastFile=ukazka.dct\r\nRecent1=ukazka.dct\r\n"));

        const QString existing = dir.file("Existing");
        QVERIFY(QDir().mkdir(existing));
        QVERIFY(writeFile(existing + "/poznamky.txt", "kept\n"));
        QCOMPARE(runAndClose(dir.path(), code, QStringLiteral(VOKAREL_START), {existing}), QProcess::NormalExit);
        QCOMPARE(code, 0);
        QCOMPARE(QDir(existing).entryList(QDir::Files), QStringList{"poznamky.txt"});
    }

    // "vokarel FILE" opens FILE instead of "LastFile", which is then FILE.
    void opensTheFileItIsGiven()
    {
        WorkDir dir;
        QTemporaryDir other;
        const QString file = other.filePath("jinde.dct");
        QVERIFY(writeDictionary("ukazka.dct", {{"pes", "dog"}}));
        QVERIFY(writeDictionary(file, {{"kůň", "horse"}}));
        QVERIFY(writeFile("vokarel.ini", "[Vokarel]\r\nLastFile=ukazka.dct\r\n"));
        int code = -1;
        QCOMPARE(runAndClose(dir.path(), code, QStringLiteral(VOKAREL_EXE), {file}), QProcess::NormalExit);
        QCOMPARE(code, 0);
        QCOMPARE(readFile("vokarel.ini"),
                 "[Vokarel]\r\nLastFile=" + file.toUtf8() + "\r\nRecent1=" + file.toUtf8() + "\r\n");
    }

    // Special files as the last dictionary: refused with a message, never
    // waited on or read without end; the program still closes when asked.
    void specialFileAsTheLastDictionary_data()
    {
        // clang-format off
        QTest::addColumn<QString>("kind");
        QTest::newRow("a pipe") << "fifo";
        QTest::newRow("a link to /dev/zero") << "zero";
        QTest::newRow("a link to /dev/urandom") << "urandom";
        // clang-format on
    }
    void specialFileAsTheLastDictionary()
    {
        QFETCH(QString, kind);
        WorkDir dir;
        if (kind == "fifo")
            QCOMPARE(::mkfifo("x.dct", 0600), 0);
        else
            QVERIFY(QFile::link("/dev/" + kind, "x.dct"));
        QVERIFY(writeFile("vokarel.ini", "[Vokarel]\r\nLastFile=x.dct\r\n"));
        int code = -1;
        QCOMPARE(runAndClose(dir.path(), code), QProcess::NormalExit);
        QCOMPARE(code, 0);
        // Untitled after the refusal: the ini keeps what it had.
        QCOMPARE(readFile("vokarel.ini"), QByteArray("[Vokarel]\r\nLastFile=x.dct\r\n"));
    }

    // Memory running out while the last dictionary loads at start: the
    // program ends with 666 (what a shell sees as 154), not by an abort.
    void outOfMemoryAtStartEndsWith666()
    {
        SKIP_UNDER_ADDRESS_SANITIZER();
        WorkDir dir;
        // Two million entries, written straight as the file's bytes.
        QFile f("velky.dct");
        QVERIFY(f.open(QIODevice::WriteOnly));
        const int n = 2000000;
        QByteArray bytes = QByteArray("\x0a") + "Dictionary";
        bytes.append(reinterpret_cast<const char *>(&n), 4);
        for (int i = 0; i < n; ++i) {
            const QByteArray word = "slovo" + QByteArray::number(i);
            bytes += char(word.size()) + word + QByteArray("\x01\0\0\0", 4) + char(word.size()) + word;
            if (bytes.size() > (1 << 20)) {
                QCOMPARE(f.write(bytes), bytes.size());
                bytes.clear();
            }
        }
        QCOMPARE(f.write(bytes), bytes.size());
        f.close();
        QVERIFY(writeFile("vokarel.ini", "[Vokarel]\r\nLastFile=velky.dct\r\n"));
        int code = -1;
        QCOMPARE(::runAndClose(dir.path(), code, QStringLiteral(VOKAREL_EXE), {},
                               QProcessEnvironment::systemEnvironment(), rlim_t(300) << 20),
                 QProcess::NormalExit);
        QCOMPARE(code, 666 & 0xFF);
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
