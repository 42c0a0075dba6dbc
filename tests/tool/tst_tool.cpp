#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct Run
{
    int code = -1;
    QByteArray out;
    QByteArray err;
};

Run tool(const QStringList &args, const QString &cwd = QString())
{
    QProcess p;
    if (!cwd.isEmpty())
        p.setWorkingDirectory(cwd);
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
    }
    void importErrorsWriteNothing()
    {
        QFETCH(QByteArray, tsv);
        QFETCH(QByteArray, says);
        writeFile(path("bad.tsv"), tsv);
        QFile::remove(path("bad.dct"));
        const Run r = tool({"import", path("bad.tsv"), path("bad.dct")});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains("řádek " + says), r.err.constData());
        QVERIFY(!QFile::exists(path("bad.dct")));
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
