// The start's dictionary read on a thread of its own: memory running out
// there, or while the lines are sorted, reaches the thread that waits for it
// as std::bad_alloc, so that the program ends as it does for any other
// shortage, instead of being ended by an exception nobody catches.
#include "document/startload.h"
#include "drill/failingalloc.h"
#include "testutil.h"

#include <QTest>

#include <memory>

class TestStartLoad : public QObject
{
    Q_OBJECT

private slots:
    void outOfMemoryReachesFinish_data()
    {
        QTest::addColumn<bool>("threaded");
        QTest::newRow("on the caller's thread") << false;
        QTest::newRow("on a thread of its own") << true;
    }
    void outOfMemoryReachesFinish()
    {
        QFETCH(bool, threaded);
        WorkDir dir;
        // Headwords long enough that sorting them asks for more memory at
        // once (three key bytes a letter) than anything the reading asks for.
        QList<QStringList> rows;
        for (int i = 0; i < 300; ++i)
            rows.append({QString(240, QLatin1Char('a')) + QString::number(i), QStringLiteral("m")});
        QVERIFY(writeDictionary("velky.dct", rows));
        FailingAlloc::failNextAtLeast(200 * 1024);
        bool thrown = false;
        {
            StartLoad load(QStringLiteral("velky.dct"), QStringLiteral("vokarel.ini"), threaded);
            try {
                load.finish();
            } catch (const std::bad_alloc &) {
                thrown = true;
            }
        }
        QVERIFY(!FailingAlloc::armed());
        QVERIFY(thrown);
    }

    // A program starts the thread before it knows its file, and learns the
    // file from the settings or from its command line.
    void readsWhole_data()
    {
        QTest::addColumn<bool>("early");
        QTest::addColumn<bool>("fromSettings");
        QTest::newRow("file given") << false << false;
        QTest::newRow("started first, file given") << true << false;
        QTest::newRow("started first, file from the settings") << true << true;
    }
    void readsWhole()
    {
        QFETCH(bool, early);
        QFETCH(bool, fromSettings);
        WorkDir dir;
        QVERIFY(writeDictionary("ovoce.dct", {{"švestka", "plum"}, {"jablko", "apple"}, {"hruška", "pear"}}));
        QVERIFY(writeFile("vokarel.ini", "[Vokarel]\r\nLastFile=ovoce.dct\r\n"));
        const QString file = fromSettings ? QString() : QStringLiteral("ovoce.dct");
        std::unique_ptr<StartLoad> made = early ? std::make_unique<StartLoad>(QStringLiteral("vokarel.ini"))
                                                : std::make_unique<StartLoad>(file, QStringLiteral("vokarel.ini"));
        StartLoad &load = *made;
        if (early)
            load.begin(file);
        // Said again once the application knows its arguments: the first
        // call has named the file.
        load.begin(QStringLiteral("nic.dct"));
        load.finish();
        QVERIFY(load.result().ok());
        QCOMPARE(load.name(), QStringLiteral("ovoce.dct"));
        QCOMPARE(load.words().GetCount(), 3);
        QStringList lines;
        for (const CWordData *e : load.takeLines())
            lines << CodePage::toUnicode(e->GetHeadword());
        QCOMPARE(lines, (QStringList{"hruška", "jablko", "švestka"}));
    }

    // A program that ends before it knows its file ends the waiting thread
    // with it, instead of hanging.
    void endsWithoutAFile()
    {
        WorkDir dir;
        StartLoad load(QStringLiteral("vokarel.ini"));
    }
};

QTEST_GUILESS_MAIN(TestStartLoad)
#include "tst_startload.moc"
