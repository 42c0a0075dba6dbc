#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>

#include "testutil.h"

namespace {

struct Run
{
    int code = -1;
    QByteArray out;
    QByteArray err;
};

struct Setup
{
    QString stdoutFile;       // standard output goes there when given
    rlim_t addressSpace = 0;  // a limit on the memory the tool may map
};

Run tool(const QStringList &args, const Setup &setup = {})
{
    QProcess p;
    if (!setup.stdoutFile.isEmpty())
        p.setStandardOutputFile(setup.stdoutFile);
    if (setup.addressSpace) {
        const rlim_t limit = setup.addressSpace;
        p.setChildProcessModifier([limit] {
            const rlimit l{limit, limit};
            ::setrlimit(RLIMIT_AS, &l);
        });
    }
    p.start(QStringLiteral(VOKAREL_TOOL), args);
    p.waitForFinished(60000);
    return Run{p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
               p.readAllStandardError()};
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

const QByteArray kPes = QByteArray::fromHex("0A44696374696F6E617279" "01000000" "03706573" "02000000"
                                            "03646F67" "05686F756E64");

QByteArray le32(quint32 v)
{
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char((v >> (8 * i)) & 0xFF);
    return b;
}

// One headword with `count` meanings "a": small on disk, wide as text.
QByteArray wideEntry(int count)
{
    QByteArray bytes = QByteArray::fromHex("0A44696374696F6E617279") + le32(1) + "\x01h" + le32(quint32(count));
    bytes.reserve(bytes.size() + 2 * count);
    for (int i = 0; i < count; ++i)
        bytes += "\x01" "a";
    return bytes;
}

} // namespace

class TestTool : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }

private slots:
    void helpAndVersion()
    {
        const Run help = tool({"--help"});
        QCOMPARE(help.code, 0);
        QVERIFY(help.out.contains("export"));
        const Run version = tool({"--version"});
        QCOMPARE(version.code, 0);
        QVERIFY(version.out.startsWith("vokarel-tool 0.9"));
        const Run bad = tool({"frobnicate"});
        QVERIFY(bad.code != 0);
        QVERIFY(!bad.err.isEmpty());
        QVERIFY(tool({}).code != 0);
    }

    void exportPes()
    {
        writeFile(path("pes.dct"), kPes);
        const Run r = tool({"export", path("pes.dct")});
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out, QByteArray("pes\tdog\thound\n"));
    }

    void importThenExportRoundTrips()
    {
        // Out of order, with escapes, Czech letters and letter case.
        const QByteArray tsv = "žába\tfrog\n"
                               "\n"
                               "chata\tcottage\thut\n"
                               "Pes\tDog\n"
                               "pes\tdog\ttab\\there\tback\\\\slash\tline\\nfeed\\r\n"
                               "hrad\tcastle\r\n"
                               "čaj\ttea\t\t\n";
        writeFile(path("in.tsv"), tsv);
        const Run imp = tool({"import", path("in.tsv"), path("out.dct")});
        QCOMPARE(imp.code, 0);
        QVERIFY2(imp.err.isEmpty(), imp.err.constData());
        const Run exp = tool({"export", path("out.dct")});
        QCOMPARE(exp.code, 0);
        QCOMPARE(exp.out, QByteArray("čaj\ttea\n"
                                     "hrad\tcastle\n"
                                     "chata\tcottage\thut\n"
                                     "pes\tdog\ttab\\there\tback\\\\slash\tline\\nfeed\\r\n"
                                     "Pes\tDog\n"
                                     "žába\tfrog\n"));
        const Run stats = tool({"stats", path("out.dct")});
        QCOMPARE(stats.code, 0);
        QVERIFY(stats.out.contains("Hesla: 6\n"));
        QVERIFY(stats.out.contains("Přihrádky: 509\n"));  // sized for 6 records
        QVERIFY(stats.out.contains("Nejvíce hesel v jedné přihrádce: 1\n"));
    }

    void laterDuplicateReplaces()
    {
        writeFile(path("dup.tsv"), "pes\tdog\nkočka\tcat\npes\thound\n");
        QCOMPARE(tool({"import", path("dup.tsv"), path("dup.dct")}).code, 0);
        QCOMPARE(tool({"export", path("dup.dct")}).out, QByteArray("kočka\tcat\npes\thound\n"));
    }

    void importErrorsWriteNothing_data()
    {
        QTest::addColumn<QByteArray>("tsv");
        QTest::addColumn<QByteArray>("says");
        QTest::newRow("no meaning") << QByteArray("pes\tdog\nkočka\n") << QByteArray("2");
        QTest::newRow("only empty cells") << QByteArray("pes\t\t\n") << QByteArray("1");
        QTest::newRow("no headword") << QByteArray("a\tb\n\n\tcat\n") << QByteArray("3");
        QTest::newRow("not windows-1250") << QByteArray("pes\tdog\nсобака\tdog\n") << QByteArray("2");
        QTest::newRow("bad escape") << QByteArray("pes\tdo\\g\n") << QByteArray("1");
        QTest::newRow("not utf-8") << QByteArray("pes\tdo\xff\n") << QByteArray("1");
        QTest::newRow("NUL in a meaning") << QByteArray("pes\tdog\nkočka\tc\0at\n", 20) << QByteArray("2");
        QTest::newRow("lone CR ends a line") << QByteArray("pes\tdog\rkočka\r") << QByteArray("2");
    }
    void importErrorsWriteNothing()
    {
        QFETCH(QByteArray, tsv);
        QFETCH(QByteArray, says);
        // A name that looks like placeholders stays as it is in the message.
        const QString in = path("bad%1 %2.tsv");
        writeFile(in, tsv);
        QFile::remove(path("bad.dct"));
        const Run r = tool({"import", in, path("bad.dct")});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(in.toUtf8() + "“, řádek " + says + ":"), r.err.constData());
        QVERIFY(!QFile::exists(path("bad.dct")));
    }

    void importLineEnds_data()
    {
        QTest::addColumn<QByteArray>("tsv");
        QTest::newRow("LF") << QByteArray("pes\tdog\nkočka\tcat\n");
        QTest::newRow("CR LF") << QByteArray("pes\tdog\r\nkočka\tcat\r\n");
        QTest::newRow("CR") << QByteArray("pes\tdog\rkočka\tcat\r");
        QTest::newRow("mixed, blank lines, no last line end") << QByteArray("\r\rpes\tdog\r\n\n\rkočka\tcat");
        QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBFpes\tdog\nkočka\tcat\n");
    }
    void importLineEnds()
    {
        QFETCH(QByteArray, tsv);
        writeFile(path("ends.tsv"), tsv);
        const Run imp = tool({"import", path("ends.tsv"), path("ends.dct")});
        QCOMPARE(imp.code, 0);
        QCOMPARE(tool({"export", path("ends.dct")}).out, QByteArray("kočka\tcat\npes\tdog\n"));
    }

    // Output that cannot be written is an error, however little of it there is.
    void fullOutput_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("export") << QStringList{"export", "pes.dct"};
        QTest::newRow("export, more than one chunk") << QStringList{"export", "big.dct"};
        QTest::newRow("stats") << QStringList{"stats", "pes.dct"};
        QTest::newRow("help") << QStringList{"--help"};
        QTest::newRow("version") << QStringList{"--version"};
    }
    void fullOutput()
    {
        QFETCH(QStringList, args);
        writeFile(path("pes.dct"), kPes);
        writeFile(path("big.dct"), wideEntry(100000));
        if (args.size() > 1)
            args[1] = path(args[1]);
        QVERIFY(QFile::exists("/dev/full"));
        const Run r = tool(args, Setup{"/dev/full", 0});
        QVERIFY(r.code > 0);
        QVERIFY2(r.err.contains("nedostatek místa na disku"), r.err.constData());
    }

    // Input too big for the memory at hand: a message, not an abort.
    void outOfMemory_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("import of a line with millions of cells") << "import";
        QTest::newRow("export of an entry with millions of meanings") << "export";
    }
    void outOfMemory()
    {
        SKIP_UNDER_ADDRESS_SANITIZER();
        QFETCH(QString, command);
        QByteArray wide = "h";
        for (int i = 0; i < 2000000; ++i)
            wide += "\ta";
        writeFile(path("wide.tsv"), wide);
        writeFile(path("wide.dct"), wideEntry(2000000));
        const QStringList args = command == QLatin1String("import")
                                     ? QStringList{"import", path("wide.tsv"), path("wide-out.dct")}
                                     : QStringList{"export", path("wide.dct")};
        // Without the limit the same command works (the export's text is
        // tens of megabytes).
        const Run unlimited = tool(args);
        QCOMPARE(unlimited.code, 0);
        QFile::remove(path("wide-out.dct"));
        const Run r = tool(args, Setup{QString(), 128u << 20});
        QVERIFY2(r.code > 0, r.err.constData());
        QVERIFY2(r.err.contains("Nedostatek paměti"), r.err.constData());
        QVERIFY(!QFile::exists(path("wide-out.dct")));
    }

    void merge()
    {
        writeFile(path("a.tsv"), "pes\tdog\nkůň\thorse\n");
        writeFile(path("b.tsv"), "pes\thound\nmyš\tmouse\n");
        QCOMPARE(tool({"import", path("a.tsv"), path("a.dct")}).code, 0);
        QCOMPARE(tool({"import", path("b.tsv"), path("b.dct")}).code, 0);
        const Run r = tool({"merge", path("m.dct"), path("a.dct"), path("b.dct")});
        QCOMPARE(r.code, 0);
        QCOMPARE(tool({"export", path("m.dct")}).out, QByteArray("kůň\thorse\nmyš\tmouse\npes\thound\n"));
        // The first file sizes the table, as opening it would.
        QVERIFY(tool({"stats", path("m.dct")}).out.contains("Přihrádky: 503"));

        const Run missing = tool({"merge", path("m2.dct"), path("a.dct"), path("none.dct")});
        QCOMPARE(missing.code, 1);
        QVERIFY(!QFile::exists(path("m2.dct")));
    }

    void damagedAndForeignFiles()
    {
        // Two records, the second cut short: the first is printed, then the error.
        QByteArray damaged = kPes;
        damaged[11] = 2;
        damaged += QByteArray::fromHex("056B6F636B");
        writeFile(path("damaged.dct"), damaged);
        const Run r = tool({"export", path("damaged.dct")});
        QCOMPARE(r.code, 1);
        QCOMPARE(r.out, QByteArray("pes\tdog\thound\n"));
        QVERIFY(r.err.contains("damaged.dct"));

        writeFile(path("foreign.dct"), QByteArray("\x05Hello") + QByteArray(4, '\0'));
        const Run f = tool({"export", path("foreign.dct")});
        QCOMPARE(f.code, 1);
        QVERIFY(f.out.isEmpty());
        QVERIFY(f.err.contains("není slovník"));

        QCOMPARE(tool({"stats", path("nothing.dct")}).code, 1);
    }
};

QTEST_APPLESS_MAIN(TestTool)
#include "tst_tool.moc"
