#include "dictionary/wordmap.h"

#include <QTest>

#include <limits>

#include <list>
#include <map>
#include <memory>
#include <random>

namespace {

// Keys made of blocks "Aa" and "B@" (65*33+97 == 66*33+64): every key of the
// same number of blocks has the same HashKey, so all share one bucket.
std::string colliding(int n, int blocks = 6)
{
    std::string key;
    for (int b = blocks - 1; b >= 0; --b)
        key += (n >> b & 1) ? "B@" : "Aa";
    return key;
}

// What the map must do, as plainly as it can be said: per bucket a list,
// new keys at its front, replaced values in place, removed keys unlinked;
// a re-sized table takes each old chain from its head onto the new fronts.
class Model
{
public:
    explicit Model(unsigned buckets)
        : m_chains(buckets)
    {}
    void set(const std::string &key, const std::string &value)
    {
        auto &chain = m_chains[WordMap::HashKey(key) % m_chains.size()];
        for (auto &entry : chain) {
            if (entry.first == key) {
                entry.second = value;
                return;
            }
        }
        chain.emplace_front(key, value);
    }
    bool remove(const std::string &key)
    {
        auto &chain = m_chains[WordMap::HashKey(key) % m_chains.size()];
        for (auto it = chain.begin(); it != chain.end(); ++it) {
            if (it->first == key) {
                chain.erase(it);
                return true;
            }
        }
        return false;
    }
    void resize(unsigned buckets)
    {
        std::vector<std::list<std::pair<std::string, std::string>>> chains(buckets);
        for (auto &chain : m_chains) {
            for (auto &entry : chain)
                chains[WordMap::HashKey(entry.first) % buckets].push_front(entry);
        }
        m_chains = std::move(chains);
    }
    std::vector<std::string> order() const
    {
        std::vector<std::string> keys;
        for (const auto &chain : m_chains) {
            for (const auto &entry : chain)
                keys.push_back(entry.first + "=" + entry.second);
        }
        return keys;
    }

private:
    std::vector<std::list<std::pair<std::string, std::string>>> m_chains;
};

// "key=first meaning" in iteration order, walked both ways the map offers.
std::vector<std::string> contents(const WordMap &map)
{
    std::vector<std::string> keys;
    map.forEach([&keys](const CWordData &e) {
        std::vector<std::string> meanings;
        int n = 0;
        e.GetMeanings(meanings, n);
        keys.push_back(e.GetHeadword() + "=" + (n ? meanings[0] : std::string()));
    });
    std::vector<std::string> stepped;
    for (WordMap::Position pos = map.GetStartPosition(); pos;) {
        const CWordData &e = map.GetNextAssoc(pos);
        stepped.push_back(e.GetHeadword());
    }
    if (stepped.size() != keys.size())
        return {"GetNextAssoc disagrees with forEach"};
    return keys;
}

std::vector<std::string> iterationOrder(const WordMap &map)
{
    std::vector<std::string> keys;
    map.forEach([&keys](const CWordData &e) { keys.push_back(e.GetHeadword()); });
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

}  // namespace

class TestWordMap : public QObject
{
    Q_OBJECT

private slots:
    void hashKey_data()
    {
        // clang-format off
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<quint32>("hash");
        QTest::addColumn<uint>("bucket1701");
        QTest::newRow("abc") << QByteArray("abc") << quint32(108966) << 102u;
        QTest::newRow("zena") << QByteArray("\x9e\x65\x6e\x61") << quint32(4291559186u) << 824u;
        QTest::newRow("empty") << QByteArray() << quint32(0) << 0u;
        // clang-format on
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
        // clang-format off
        QTest::addColumn<int>("entries");
        QTest::addColumn<uint>("buckets");
        QTest::newRow("0") << 0 << 503u;
        QTest::newRow("10") << 10 << 521u;
        QTest::newRow("100") << 100 << 631u;
        QTest::newRow("1000") << 1000 << 1709u;
        QTest::newRow("10000") << 10000 << 12503u;
        // clang-format on
    }
    void bucketCountFor()
    {
        QFETCH(int, entries);
        QFETCH(uint, buckets);
        QCOMPARE(WordMap::bucketCountFor(entries), buckets);
    }

    void bucketCountsOverLife()
    {
        WordMap map;
        QCOMPARE(map.getHashTableSize(), 17u);
        QVERIFY(!map.hasHashTable());
        map.InitHashTable(WordMap::kDictionaryBuckets);
        QCOMPARE(map.getHashTableSize(), 1701u);
        map.SetAt("a", entry("a", {"1"}));
        map.RemoveKey("a");
        // Removing the last entry drops the table but keeps its size.
        QVERIFY(!map.hasHashTable());
        QCOMPARE(map.getHashTableSize(), 1701u);
        map.SetAt("b", entry("b", {"2"}));
        QVERIFY(map.hasHashTable());
        QCOMPARE(map.getHashTableSize(), 1701u);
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
        QCOMPARE(map.getHashTableSize(), 1701u);
        QCOMPARE(int(iterationOrder(map).size()), 40);
        for (int i = 0; i < 40; ++i)
            QVERIFY(map.find("w" + std::to_string(i)));
    }

    // Scripts of "+n" (add colliding key n), "=n" (replace its value), "-n"
    // (remove it) and "!n" (remove an absent key); the expected order is
    // newest first, replaced entries where they were.
    void collidingKeysKeepTheirOrder_data()
    {
        // clang-format off
        QTest::addColumn<QString>("script");
        QTest::addColumn<QList<int>>("order");
        QTest::newRow("replaced in place") << "+0 +1 +2 =1 =0" << QList<int>{2, 1, 0};
        QTest::newRow("head, middle and tail removed") << "+0 +1 +2 +3 +4 -4 -2 -0 !2" << QList<int>{3, 1};
        QTest::newRow("a chain that grows long") << "+0 +1 +2 +3 +4 +5 +6 +7 +8 +9 +10 +11"
                                                 << QList<int>{11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0};
        QTest::newRow("long chain: removed and re-added go first, replaced stay")
            << "+0 +1 +2 +3 +4 +5 +6 +7 +8 +9 +10 +11 -5 =3 -11 -0 +5 =10 !11"
            << QList<int>{5, 10, 9, 8, 7, 6, 4, 3, 2, 1};
        QTest::newRow("long chain shrunk to one and grown again")
            << "+0 +1 +2 +3 +4 +5 +6 +7 +8 +9 -1 -2 -3 -4 -5 -6 -7 -8 -9 +20 +21 =0 -20"
            << QList<int>{21, 0};
        QTest::newRow("emptied, then started again") << "+0 +1 +2 +3 +4 +5 +6 +7 +8 +9 -0 -1 -2 -3 -4 -5 -6 -7 -8 -9 +3"
                                                     << QList<int>{3};
        // clang-format on
    }
    void collidingKeysKeepTheirOrder()
    {
        QFETCH(QString, script);
        QFETCH(QList<int>, order);
        WordMap map;
        map.InitHashTable(WordMap::kDictionaryBuckets);
        std::map<int, std::string> values;
        for (const QString &step : script.split(' ')) {
            const int n = step.mid(1).toInt();
            const std::string key = colliding(n);
            switch (step[0].toLatin1()) {
            case '+':
            case '=':
                values[n] = step.toStdString();
                map.SetAt(key, entry(key, {values[n]}));
                break;
            case '-':
                QVERIFY(map.RemoveKey(key));
                values.erase(n);
                break;
            case '!': QVERIFY(!map.RemoveKey(key)); break;
            }
        }
        std::vector<std::string> expected;
        for (int n : order)
            expected.push_back(colliding(n) + "=" + values.at(n));
        QCOMPARE(contents(map), expected);
        QCOMPARE(map.GetCount(), int(order.size()));
        QCOMPARE(map.longestChain(), int(order.size()));
        for (int n = 0; n < 32; ++n)
            QCOMPARE(map.find(colliding(n)) != nullptr, values.count(n) == 1);
    }

    // Thousands of random steps on keys that mostly collide, checked against
    // the model after each: chains grow long and short again, the table is
    // emptied and re-sized.
    void randomStepsMatchTheModel()
    {
        std::mt19937 rng(20240611);
        WordMap map;
        map.InitHashTable(31);
        Model model(31);
        std::uniform_int_distribution<int> pick(0, 99);
        for (int step = 0; step < 6000; ++step) {
            const int r = pick(rng);
            const int n = pick(rng) % 48;
            // Most keys collide; some are ordinary ones spread over the buckets.
            const std::string key = n < 40 ? colliding(n) : "w" + std::to_string(n);
            if (r < 55) {
                const std::string value = std::to_string(step);
                map.SetAt(key, entry(key, {value}));
                model.set(key, value);
            } else if (r < 98) {
                QCOMPARE(map.RemoveKey(key), model.remove(key));
            } else {
                const unsigned buckets = r == 98 ? 7 : 1701;
                map.InitHashTable(buckets);
                model.resize(buckets);
            }
            const std::vector<std::string> expected = model.order();
            QCOMPARE(contents(map), expected);
            QCOMPARE(map.GetCount(), int(expected.size()));
        }
    }

    void storedHeadwordIsTheKey()
    {
        WordMap map;
        map.SetAt("klic", entry("jine", {"x"}));
        QCOMPARE(map.find("klic")->GetHeadword(), std::string("klic"));
    }

    void meaningWalk_data()
    {
        // clang-format off
        QTest::addColumn<QStringList>("meanings");
        QTest::addColumn<QStringList>("walked");
        QTest::newRow("none: one empty line, then the walk ends") << QStringList() << QStringList{""};
        QTest::newRow("one") << QStringList{"dog"} << QStringList{"dog"};
        QTest::newRow("three") << QStringList{"a", "b", "c"} << QStringList{"a", "b", "c"};
        // clang-format on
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

    // Every way of building an entry packs the same meanings the same way,
    // also where the counts at the block's front grow by a byte (128
    // meanings, 128 and 16,384 bytes).
    void meaningBlocks_data()
    {
        // clang-format off
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("length");
        QTest::newRow("none") << 0 << 0;
        QTest::newRow("one empty") << 1 << 0;
        QTest::newRow("127 short") << 127 << 0;
        QTest::newRow("130 short") << 130 << 3;
        QTest::newRow("200 bytes") << 1 << 200;
        QTest::newRow("two of 20000 bytes") << 2 << 20000;
        // clang-format on
    }
    void meaningBlocks()
    {
        QFETCH(int, count);
        QFETCH(int, length);
        std::vector<std::string> meanings;
        for (int i = 0; i < count; ++i)
            meanings.push_back(std::string(size_t(length), char('a' + i % 26)) + std::to_string(i));
        const std::vector<std::string_view> views(meanings.begin(), meanings.end());

        WordMap map;
        std::vector<CWordData> built;
        built.push_back(entry("x", meanings));
        built.push_back(map.makeEntry("x", views));
        CWordData appended("x", {}, 0);
        for (const std::string &m : meanings)
            appended.appendMeaning(m);
        built.push_back(appended);
        CWordData reserved("x", {}, 0);
        reserved.reserveMeaningBytes(size_t(count) * size_t(length + 8));
        for (const std::string &m : meanings)
            reserved.appendMeaning(m);
        built.push_back(reserved);
        CWordData set("x", {"old", "older"}, 2);
        set.setMeanings(meanings);
        built.push_back(set);

        const std::vector<std::string> expected = count ? meanings : std::vector<std::string>{""};
        for (CWordData &e : built) {
            QVERIFY(e == built.front());
            QCOMPARE(e.GetMeaningCount(), count);
            CWordData::StringArray got;
            int n = -1;
            e.GetMeanings(got, n);
            QCOMPARE(got, meanings);
            QCOMPARE(walk(e), expected);
        }
        // Appending to any of them, from its own meanings too, keeps the rest.
        for (CWordData &e : built) {
            std::string_view last;
            e.forEachMeaning([&last](std::string_view m) { last = m; });
            e.appendMeaning(last);
            e.appendMeaning("end");
            CWordData::StringArray got;
            int n = -1;
            e.GetMeanings(got, n);
            std::vector<std::string> more = meanings;
            more.push_back(count ? meanings.back() : std::string());
            more.push_back("end");
            QCOMPARE(got, more);
        }
    }

    // Entries read from a file keep their meanings in the map's store; what
    // is copied out of the map outlives it, and what replaces them is freed.
    void copiesOutliveTheStore()
    {
        auto map = std::make_unique<WordMap>();
        map->InitHashTable(WordMap::kDictionaryBuckets);
        const std::vector<std::string_view> meanings{"dog", std::string_view("hound\0cur", 9)};
        for (int i = 0; i < 1000; ++i) {
            const std::string k = "pes" + std::to_string(i);
            map->SetAt(k, map->makeEntry(k, meanings));
        }
        const CWordData copied = *map->find("pes7");
        CWordData assigned;
        assigned = *map->find("pes8");
        CWordData looked;
        QVERIFY(map->Lookup("pes9", looked));
        // A stored entry replaced by an ordinary one, and the other way round.
        map->SetAt("pes1", entry("pes1", {"puppy"}));
        map->SetAt("pes1", map->makeEntry("pes1", meanings));
        map->SetAt("pes2", entry("pes2", {"puppy"}));
        QVERIFY(map->RemoveKey("pes3"));
        map.reset();

        for (const CWordData *e :
             {&copied, static_cast<const CWordData *>(&assigned), static_cast<const CWordData *>(&looked)}) {
            CWordData::StringArray got;
            int n = 0;
            e->GetMeanings(got, n);
            QCOMPARE(got, (CWordData::StringArray{"dog", std::string("hound\0cur", 9)}));
        }
        QCOMPARE(copied.GetHeadword(), std::string("pes7"));
    }

    // Room reserved for a load is only a hint: too little, and the store
    // grows beyond it; more than the system gives, and it is not taken.
    void reservedStore_data()
    {
        QTest::addColumn<int>("entries");
        QTest::addColumn<qulonglong>("meaningBytes");
        QTest::newRow("enough") << 60000 << qulonglong(2000000);
        QTest::newRow("too little") << 30000 << qulonglong(1000000);
        QTest::newRow("more than there is")
            << std::numeric_limits<int>::max() << qulonglong(std::numeric_limits<size_t>::max() / 4);
    }
    void reservedStore()
    {
        QFETCH(int, entries);
        QFETCH(qulonglong, meaningBytes);
        WordMap map;
        map.InitHashTable(WordMap::bucketCountFor(60000));
        map.reserveStore(entries, size_t(meaningBytes));
        const std::string big(3 << 20, 'b');  // more than a chunk
        for (int i = 0; i < 60000; ++i) {
            const std::string k = "slovo" + std::to_string(i);
            const std::string m = i == 777 ? big : "meaning " + std::to_string(i) + std::string(size_t(i % 40), 'x');
            const std::string_view view = m;
            map.SetAt(k, map.makeEntry(k, {&view, 1}));
        }
        QCOMPARE(map.GetCount(), 60000);
        for (int i = 0; i < 60000; i += 7) {
            const CWordData *e = map.find("slovo" + std::to_string(i));
            QVERIFY(e);
            std::string got;
            e->forEachMeaning([&got](std::string_view m) { got = m; });
            QCOMPARE(got, i == 777 ? big : "meaning " + std::to_string(i) + std::string(size_t(i % 40), 'x'));
        }
    }

    void selfAssignment()
    {
        CWordData e = entry("pes", {"dog", "hound"});
        CWordData &same = e;
        e = same;
        QCOMPARE(walk(e), (std::vector<std::string>{"dog", "hound"}));
        e = std::move(same);
        QCOMPARE(walk(e), (std::vector<std::string>{"dog", "hound"}));
        CWordData moved = std::move(e);
        QCOMPARE(walk(moved), (std::vector<std::string>{"dog", "hound"}));
        QCOMPARE(e.GetMeaningCount(), 0);
    }
};

QTEST_APPLESS_MAIN(TestWordMap)
#include "tst_wordmap.moc"
