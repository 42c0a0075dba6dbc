#include "dictionary/wordmap.h"

#include <QTest>

namespace {

std::vector<std::string> iterationOrder(const WordMap &map)
{
    std::vector<std::string> keys;
    map.ForEach([&keys](const CWordData &e) { keys.push_back(e.GetHeadword()); });
    return keys;
}

CWordData entry(const std::string &head, std::vector<std::string> meanings)
{
    const int n = int(meanings.size());
    return CWordData(head, meanings, n);
}

// Walks the meanings the way every reader does.
std::vector<std::string> walk(CWordData e)
{
    std::vector<std::string> out{e.GetFirstMeaning()};
    int guard = 0;
    while (!e.IsLastMeaning() && ++guard < 1000)
        out.push_back(e.GetNextMeaning());
    return out;
}

} // namespace

class TestWordMap : public QObject
{
    Q_OBJECT

private slots:
    void hashKey_data()
    {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<quint32>("hash");
        QTest::addColumn<uint>("bucket1701");
        QTest::newRow("abc") << QByteArray("abc") << quint32(108966) << 102u;
        QTest::newRow("zena") << QByteArray("\x9e\x65\x6e\x61") << quint32(4291559186u) << 824u;
        QTest::newRow("empty") << QByteArray() << quint32(0) << 0u;
    }
    void hashKey()
    {
        QFETCH(QByteArray, key);
        QFETCH(quint32, hash);
        QFETCH(uint, bucket1701);
        const std::string_view k(key.constData(), size_t(key.size()));
        QCOMPARE(WordMap::HashKey(k), hash);
        QCOMPARE(WordMap::HashKey(k) % 1701u, bucket1701);
    }

    void bucketCountFor_data()
    {
        QTest::addColumn<int>("entries");
        QTest::addColumn<uint>("buckets");
        QTest::newRow("0") << 0 << 503u;
        QTest::newRow("10") << 10 << 521u;
        QTest::newRow("100") << 100 << 631u;
        QTest::newRow("1000") << 1000 << 1709u;
        QTest::newRow("10000") << 10000 << 12503u;
    }
    void bucketCountFor()
    {
        QFETCH(int, entries);
        QFETCH(uint, buckets);
        QCOMPARE(WordMap::BucketCountFor(entries), buckets);
    }

    void bucketCountsOverLife()
    {
        WordMap map;
        QCOMPARE(map.GetHashTableSize(), 17u);
        QVERIFY(!map.HasHashTable());
        map.InitHashTable(WordMap::kDictionaryBuckets);
        QCOMPARE(map.GetHashTableSize(), 1701u);
        map.SetAt("a", entry("a", {"1"}));
        map.RemoveKey("a");
        // Removing the last entry drops the table but keeps its size.
        QVERIFY(!map.HasHashTable());
        QCOMPARE(map.GetHashTableSize(), 1701u);
        map.SetAt("b", entry("b", {"2"}));
        QVERIFY(map.HasHashTable());
        QCOMPARE(map.GetHashTableSize(), 1701u);
        QCOMPARE(map.GetCount(), 1);
    }

    void iterationIsBucketOrderNewestFirst()
    {
        WordMap map;
        map.InitHashTable(1701);
        map.SetAt("\x9e\x65\x6e\x61", entry("\x9e\x65\x6e\x61", {"woman"}));
        map.SetAt("abc", entry("abc", {"x"}));
        QCOMPARE(iterationOrder(map), (std::vector<std::string>{"abc", "\x9e\x65\x6e\x61"}));

        // "a" and "b" share bucket 0 of a 1-bucket table: newest first.
        WordMap one;
        one.InitHashTable(1);
        one.SetAt("a", entry("a", {"1"}));
        one.SetAt("b", entry("b", {"2"}));
        one.SetAt("c", entry("c", {"3"}));
        QCOMPARE(iterationOrder(one), (std::vector<std::string>{"c", "b", "a"}));
        // Replacing keeps the association where it was.
        one.SetAt("a", entry("a", {"new"}));
        QCOMPARE(iterationOrder(one), (std::vector<std::string>{"c", "b", "a"}));
        QCOMPARE(one.GetCount(), 3);
        CWordData got;
        QVERIFY(one.Lookup("a", got));
        QCOMPARE(got.GetFirstMeaning(), std::string("new"));
    }

    void removeFromChain()
    {
        WordMap map;
        map.InitHashTable(1);
        for (const char *k : {"a", "b", "c", "d"})
            map.SetAt(k, entry(k, {k}));
        QVERIFY(map.RemoveKey("c"));  // middle of the chain
        QVERIFY(map.RemoveKey("d"));  // head
        QVERIFY(!map.RemoveKey("d"));
        QVERIFY(!map.RemoveKey("zzz"));
        QCOMPARE(iterationOrder(map), (std::vector<std::string>{"b", "a"}));
        // Freed associations are reused; the map stays consistent.
        for (int i = 0; i < 25; ++i) {
            const std::string k = "k" + std::to_string(i);
            map.SetAt(k, entry(k, {k}));
        }
        QCOMPARE(map.GetCount(), 27);
        QCOMPARE(int(iterationOrder(map).size()), 27);
        map.RemoveAll();
        QCOMPARE(map.GetCount(), 0);
        QVERIFY(map.GetStartPosition() == nullptr);
        CWordData dummy;
        QVERIFY(!map.Lookup("a", dummy));
    }

    void keysAreCaseSensitive()
    {
        WordMap map;
        map.InitHashTable(1701);
        map.SetAt("Pes", entry("Pes", {"Dog"}));
        map.SetAt("pes", entry("pes", {"dog"}));
        QCOMPARE(map.GetCount(), 2);
        CWordData e;
        QVERIFY(map.Lookup("Pes", e));
        QCOMPARE(e.GetFirstMeaning(), std::string("Dog"));
        QVERIFY(!map.Lookup("PES", e));
    }

    void resizingAFullMapKeepsItsEntries()
    {
        WordMap map;
        map.InitHashTable(17);
        for (int i = 0; i < 40; ++i) {
            const std::string k = "w" + std::to_string(i);
            map.SetAt(k, entry(k, {k}));
        }
        map.InitHashTable(1701);
        QCOMPARE(map.GetCount(), 40);
        QCOMPARE(map.GetHashTableSize(), 1701u);
        QCOMPARE(int(iterationOrder(map).size()), 40);
        for (int i = 0; i < 40; ++i)
            QVERIFY(map.Find("w" + std::to_string(i)));
    }

    void storedHeadwordIsTheKey()
    {
        WordMap map;
        map.SetAt("klic", entry("jine", {"x"}));
        QCOMPARE(map.Find("klic")->GetHeadword(), std::string("klic"));
    }

    void meaningWalk_data()
    {
        QTest::addColumn<QStringList>("meanings");
        QTest::addColumn<QStringList>("walked");
        QTest::newRow("none: one empty line, then the walk ends") << QStringList() << QStringList{""};
        QTest::newRow("one") << QStringList{"dog"} << QStringList{"dog"};
        QTest::newRow("three") << QStringList{"a", "b", "c"} << QStringList{"a", "b", "c"};
    }
    void meaningWalk()
    {
        QFETCH(QStringList, meanings);
        QFETCH(QStringList, walked);
        std::vector<std::string> m;
        for (const QString &s : meanings)
            m.push_back(s.toStdString());
        std::vector<std::string> expected;
        for (const QString &s : walked)
            expected.push_back(s.toStdString());
        QCOMPARE(walk(entry("x", m)), expected);
    }

    void nextMeaningAtTheEnd()
    {
        CWordData e = entry("x", {"a", "b"});
        e.GetFirstMeaning();
        QCOMPARE(e.GetNextMeaning(), std::string("b"));
        QVERIFY(e.IsLastMeaning());
        QCOMPARE(e.GetNextMeaning(), std::string());
        QVERIFY(e.IsLastMeaning());
    }

    void defaultAndDataConstruction()
    {
        const CWordData empty;
        QCOMPARE(empty.GetMeaningCount(), 0);
        QCOMPARE(empty.GetHeadword(), std::string());
        CWordData::StringArray got{"stale"};
        int count = -1;
        empty.GetMeanings(got, count);
        QVERIFY(got.empty());
        QCOMPARE(count, 0);

        // Elements behind the count are not meanings.
        const CWordData e("pes", {"dog", "hound", "old"}, 2);
        CWordData copy = e;
        copy.GetMeanings(got, count);
        QCOMPARE(count, 2);
        QCOMPARE(got, (CWordData::StringArray{"dog", "hound"}));
        QCOMPARE(walk(copy), (std::vector<std::string>{"dog", "hound"}));
        QVERIFY(copy == e);
    }
};

QTEST_APPLESS_MAIN(TestWordMap)
#include "tst_wordmap.moc"
