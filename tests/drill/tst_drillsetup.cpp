#include "drill/drillsetup.h"
#include "failingalloc.h"
#include "testutil.h"

class TestDrillSetup : public QObject
{
    Q_OBJECT

    std::unique_ptr<WorkDir> m_dir;

private slots:
    void init() { m_dir = std::make_unique<WorkDir>(); }
    void cleanup() { m_dir.reset(); }

    void topicNamesInCzechOrder()
    {
        QVERIFY(writeFile("temata.txt", QByteArray::fromStdString(cp("[Zvířata]\r\npes\r\n[Chyby]\r\n[hory]\r\n"
                                                                     "[Čas]\r\n[cesta]\r\n[Zvířata]\r\n[ovoce]\r\n"))));
        // A topic whose header repeats is one topic, listed once.
        QCOMPARE(unicode(DrillSetup::sortedTopicNames()),
                 (QStringList{"cesta", "Čas", "hory", "Chyby", "ovoce", "Zvířata"}));
    }

    void topicNamesWithoutFile() { QVERIFY(DrillSetup::sortedTopicNames().empty()); }

    void collect_data()
    {
        // clang-format off
        QTest::addColumn<QStringList>("ticked");
        QTest::addColumn<QStringList>("words");
        QTest::newRow("topics in the order given, words in file order")
            << QStringList{"A", "B"} << QStringList{"a1", "b1", "", "b2", "b3"};
        QTest::newRow("the other order") << QStringList{"B", "A"} << QStringList{"b1", "", "b2", "b3", "a1"};
        QTest::newRow("a topic ticked twice gives its words twice")
            << QStringList{"B", "B"} << QStringList{"b1", "", "b2", "b3", "b1", "", "b2", "b3"};
        QTest::newRow("a topic without words") << QStringList{"C", "A"} << QStringList{"a1"};
        QTest::newRow("names are exact") << QStringList{"a", "Č", "X"} << QStringList{};
        QTest::newRow("nothing ticked") << QStringList{} << QStringList{};
        // clang-format on
    }
    void collect()
    {
        QFETCH(QStringList, ticked);
        QFETCH(QStringList, words);
        // B's second section repeats b1, which the topic holds once.
        QVERIFY(writeFile("temata.txt", "[B]\r\nb1\r\n\r\nb2\r\n[A]\r\na1\r\n[C]\r\n[B] \r\nb3\r\nb1\r\n"));
        const DrillSetup::CollectedWords collected = DrillSetup::collectTopicWords(cp(ticked));
        QCOMPARE(unicode(collected.words), words);
        QVERIFY(collected.complete);
        QVERIFY(!collected.outOfMemory);
    }

    void collectWithoutFile()
    {
        const DrillSetup::CollectedWords collected = DrillSetup::collectTopicWords({"A"});
        QVERIFY(collected.words.empty());
        QVERIFY(!collected.complete);
        // Nothing ticked reads nothing, so nothing can fail.
        QVERIFY(DrillSetup::collectTopicWords({}).complete);
    }

    // The file can vanish between two topics: the words so far are kept and
    // no later topic is read.
    void fileGoneAfterTheFirstTopic()
    {
        QStringList read;
        const DrillSetup::CollectedWords collected = DrillSetup::collectTopicWords(
            {"A", "B", "C"}, [&read](std::string_view name) -> std::optional<std::vector<std::string>> {
                read << QString::fromStdString(std::string(name));
                if (name == "A")
                    return std::vector<std::string>{"a1", "a2"};
                return std::nullopt;
            });
        QCOMPARE(unicode(collected.words), (QStringList{"a1", "a2"}));
        QVERIFY(!collected.complete);
        QCOMPARE(read, (QStringList{"A", "B"}));
    }

    // The read of the first topic runs out of memory: that topic is lost,
    // the next is still collected, and the set-up learns of it.
    void outOfMemoryLosesOneTopic()
    {
        const QByteArray big(2 << 20, 'w');
        QVERIFY(writeFile("temata.txt", "[A]\r\na1\r\n[B]\r\n" + big + "\r\nb2\r\n"));
        FailingAlloc::failNextAtLeast(1 << 20);
        const DrillSetup::CollectedWords collected = DrillSetup::collectTopicWords({"A", "B"});
        QVERIFY(!FailingAlloc::armed());
        QVERIFY(collected.outOfMemory);
        QVERIFY(collected.complete);
        QCOMPARE(unicode(collected.words), (QStringList{QString::fromLatin1(big), "b2"}));
    }
};

QTEST_GUILESS_MAIN(TestDrillSetup)
#include "tst_drillsetup.moc"
