// vokarel-start, installed under any prefix: it finds the program and the
// sample from where it lies, gives a new or empty working folder the sample
// and nothing else, and hands the program the file to open.
#include "installutil.h"
#include "testutil.h"

#include <memory>

// Each test slot builds its own folders, but all of them use the two installs that initTestCase
// makes once; rows pick an install by index.
class TestStarter : public QObject
{
    Q_OBJECT

    std::unique_ptr<Install> m_installs[2];

    // Kept in name order, because filesIn sorts by name and its result is compared with this list
    // as a whole.
    static QStringList sampleFiles() { return {"temata.txt", "ukazka.dct", "vokarel.ini"}; }

    static QStringList filesIn(const QString &folder)
    {
        // Folders and hidden entries are listed too, so any stray entry, even a dot file or a
        // subfolder, makes the comparison with the expected names fail.
        return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    static QProcessEnvironment withHome(const QString &home)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Setting HOME moves the default ~/Vokarel into the test's own folder, so the real user's
        // home is never touched.
        env.insert("HOME", home);
        return env;
    }

    // A prefix with the installed starter and sample, and in place of the
    // program a stand-in that writes down its folder and arguments.
    struct StandIn
    {
        QTemporaryDir dir;
        QString starter() const { return dir.filePath("bin/vokarel-start"); }
        QString home() const { return dir.filePath("home"); }
        QString calls() const { return dir.filePath("calls.txt"); }

        // Returns false at the first folder or copy that fails. Without withProgram, bin/vokarel
        // is never written, which is how the "program is missing" row gets exit code 127.
        bool setUp(const Install &from, bool withProgram)
        {
            QDir root(dir.path());
            if (!root.mkpath("bin") || !root.mkpath("share/vokarel/sample") || !root.mkpath("home")
                || !QFile::copy(from.file("bin/vokarel-start"), starter()))
                return false;
            for (const QString &f : sampleFiles()) {
                if (!QFile::copy(from.file("share/vokarel/sample/" + f), dir.filePath("share/vokarel/sample/" + f)))
                    return false;
            }
            if (!withProgram)
                return true;
            const QString program = dir.filePath("bin/vokarel");
            // The script writes its working folder as the first line of calls.txt and then each
            // argument on a line of its own. The owner-only execute bit is enough for the starter
            // to run it.
            return writeFile(program, "#!/bin/sh\n{ pwd; for a; do echo \"$a\"; done; } > '" + calls().toUtf8() + "'\n")
                   && QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
    };

private slots:
    void initTestCase()
    {
        QByteArray error;
        // The Install constructor reports failure through error, and QVERIFY2 shows that text if
        // it is not empty.
        m_installs[0] = std::make_unique<Install>(QStringLiteral("usr"), &error);
        QVERIFY2(error.isEmpty(), error.constData());
        m_installs[1] = std::make_unique<Install>(QStringLiteral("opt/elsewhere/vokarel"), &error);
        QVERIFY2(error.isEmpty(), error.constData());
    }

    // The real program, started from each prefix and closed as a desktop
    // session closes it.
    void givesTheSampleOnlyToANewOrEmptyFolder_data()
    {
        // clang-format off
        QTest::addColumn<int>("install");
        QTest::addColumn<QString>("folder");  // empty: the default ~/Vokarel
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("after");
        for (int i : {0, 1}) {
            QTest::addRow("prefix %d, default folder", i) << i << QString() << QStringList() << sampleFiles();
            QTest::addRow("prefix %d, empty folder", i) << i << "empty" << QStringList() << sampleFiles();
            QTest::addRow("prefix %d, folder in use", i) << i << "used" << QStringList{"poznamky.txt"}
                                                         << QStringList{"poznamky.txt"};
        }
        // clang-format on
    }
    void givesTheSampleOnlyToANewOrEmptyFolder()
    {
        QFETCH(int, install);
        QFETCH(QString, folder);
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        WorkDir dir;
        const QString home = dir.file("home");
        QVERIFY(QDir().mkdir(home));
        // An empty folder column means no argument is given (see args below), so the starter
        // itself must create home/Vokarel.
        const QString working = folder.isEmpty() ? home + "/Vokarel" : dir.file(folder);
        if (!folder.isEmpty())
            QVERIFY(QDir().mkdir(working));
        for (const QString &f : before)
            QVERIFY(writeFile(working + "/" + f, "kept\n"));

        int code = -1;
        const QStringList args = folder.isEmpty() ? QStringList() : QStringList{working};
        // runAndClose waits until the program catches SIGTERM and then terminates it. NormalExit
        // with code 0 means it closed the way a desktop session closes it.
        QCOMPARE(runAndClose(dir.path(), code, m_installs[install]->file("bin/vokarel-start"), args, withHome(home)),
                 QProcess::NormalExit);
        QCOMPARE(code, 0);
        QCOMPARE(filesIn(working), after);
        for (const QString &f : before)
            QCOMPARE(readFile(working + "/" + f), QByteArray("kept\n"));
        // Only where the sample went in: the copied dictionary must equal the installed one byte
        // for byte.
        if (after == sampleFiles())
            QCOMPARE(readFile(working + "/ukazka.dct"),
                     readFile(m_installs[install]->file("share/vokarel/sample/ukazka.dct")));
    }

    // Where the program runs and what it is given, seen by a stand-in.
    void handsTheProgramItsFolderAndFile_data()
    {
        // clang-format off
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("folder");   // relative to the stand-in's root
        QTest::addColumn<QStringList>("given");  // "@" stands for the folder started in
        QTest::newRow("nothing") << QStringList() << "home/Vokarel" << QStringList();
        QTest::newRow("a folder") << QStringList{"jinde"} << "start/jinde" << QStringList();
        QTest::newRow("an empty folder name") << QStringList{""} << "home/Vokarel" << QStringList();
        QTest::newRow("a file alone, as a file manager gives it")
            << QStringList{"slovnik.dct"} << "home/Vokarel" << QStringList{"@/slovnik.dct"};
        QTest::newRow("a file alone that is not there yet")
            << QStringList{"novy.DCT"} << "home/Vokarel" << QStringList{"@/novy.DCT"};
        QTest::newRow("a folder and a file below the start")
            << QStringList{"jinde", "sub/slovnik.dct"} << "start/jinde" << QStringList{"@/sub/slovnik.dct"};
        QTest::newRow("the default folder and an absolute file")
            << QStringList{"", "/srv/slovnik.dct"} << "home/Vokarel" << QStringList{"/srv/slovnik.dct"};
        QTest::newRow("a file whose name starts with a dash")
            << QStringList{"-x.dct"} << "home/Vokarel" << QStringList{"@/-x.dct"};
        // clang-format on
    }
    void handsTheProgramItsFolderAndFile()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, folder);
        QFETCH(QStringList, given);
        // Each row gets a fresh prefix, so calls.txt and home/Vokarel start out absent.
        StandIn s;
        QVERIFY(s.setUp(*m_installs[0], true));
        const QString start = s.dir.filePath("start");
        QVERIFY(QDir().mkpath(start + "/sub"));
        // These files exist below start so that relative names resolve to real files. novy.DCT is
        // deliberately left absent.
        QVERIFY(writeFile(start + "/slovnik.dct", "\nDictionary"));
        QVERIFY(writeFile(start + "/sub/slovnik.dct", "\nDictionary"));
        QVERIFY(writeFile(start + "/-x.dct", "\nDictionary"));

        // The working directory is start, so relative arguments such as "jinde" resolve to
        // start/jinde.
        const Run r = runToEnd(s.starter(), args, withHome(s.home()), start);
        QVERIFY2(r.finished && r.code == 0, r.err.constData());
        // Both sides use canonical paths, so a symlink in the temporary path cannot cause a
        // mismatch. For example, "@/sub/slovnik.dct" becomes the canonical start followed by
        // /sub/slovnik.dct.
        QStringList expected{QFileInfo(s.dir.filePath(folder)).canonicalFilePath()};
        for (const QString &g : given)
            expected << QString(g).replace("@", QFileInfo(start).canonicalFilePath());
        QStringList calls = QString::fromUtf8(readFile(s.calls())).split('\n', Qt::SkipEmptyParts);
        // Only the first line, the folder printed by pwd, is canonicalized. Arguments must arrive
        // exactly as expected.
        if (!calls.isEmpty())
            calls[0] = QFileInfo(calls[0]).canonicalFilePath();
        QCOMPARE(calls, expected);
        QCOMPARE(filesIn(s.dir.filePath(folder)), sampleFiles());
        // Naming a file that does not exist must not make the starter create it.
        QVERIFY(!QFile::exists(start + "/novy.DCT"));
    }

    // Nothing is left half done: the folder stays as it was, or empty so
    // that the next start tries again.
    void failsWithoutLeavingAHalfFolder_data()
    {
        // clang-format off
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("folderMade");
        // The code column gives the expected exit codes: 127 with no program, 2 for too many
        // arguments, and 1 for the other failures. folderMade is true only in the copy row, where
        // the folder exists but must be empty.
        QTest::newRow("the program is missing") << "program" << QStringList() << 127 << false;
        QTest::newRow("the sample is missing") << "sample" << QStringList() << 1 << false;
        QTest::newRow("a sample file cannot be copied") << "copy" << QStringList() << 1 << true;
        QTest::newRow("three arguments") << "" << QStringList{"a", "b", "c"} << 2 << false;
        QTest::newRow("the folder is a file") << "" << QStringList{"home/Vokarel", "x.dct"} << 1 << false;
        // clang-format on
    }
    void failsWithoutLeavingAHalfFolder()
    {
        QFETCH(QString, fault);
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(bool, folderMade);
        StandIn s;
        // The "program" fault is made by setting up without bin/vokarel.
        QVERIFY(s.setUp(*m_installs[0], fault != "program"));
        const QString sample = s.dir.filePath("share/vokarel/sample/");
        if (fault == "sample")
            QVERIFY(QFile::remove(sample + "ukazka.dct"));
        if (fault == "copy")  // the second of three, after the dictionary went in
            QVERIFY(QFile::remove(sample + "temata.txt") && QDir().mkdir(sample + "temata.txt"));
        // For the "folder is a file" row, a plain file takes the place of the folder. The argument
        // is resolved against s.dir.path(), which is the working directory below.
        if (args.value(0) == "home/Vokarel")
            QVERIFY(writeFile(s.home() + "/Vokarel", "kept\n"));

        const Run r = runToEnd(s.starter(), args, withHome(s.home()), s.dir.path());
        QVERIFY(r.finished);
        QCOMPARE(r.code, code);
        QVERIFY2(r.err.contains("vokarel-start: "), r.err.constData());
        // Because calls.txt is missing, the program was never started.
        QVERIFY(!QFile::exists(s.calls()));
        const QFileInfo folder(s.home() + "/Vokarel");
        if (args.value(0) == "home/Vokarel")
            QCOMPARE(readFile(folder.filePath()), QByteArray("kept\n"));
        else
            QCOMPARE(folder.isDir(), folderMade);
        // A folder left behind must be empty, so the next start sees an empty folder and gives it
        // the sample again.
        if (folderMade)
            QCOMPARE(filesIn(folder.filePath()), QStringList());
    }
};

// The test itself needs no GUI; the real program runs with the offscreen platform that runAndClose
// sets.
QTEST_GUILESS_MAIN(TestStarter)
#include "tst_starter.moc"
