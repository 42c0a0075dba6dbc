/*
 * Checks the dictionary file format end to end. Saving a WordMap must give exact bytes, and
 * loading gives back the same entries. Damaged, cut-short or foreign input fails with a Czech
 * message that names the file. Most cases build bytes by hand from le32, str and record and load
 * them from a QBuffer through loadBytes, whose sink collects each headword as it is read. Other
 * cases go through real files to cover mapping, a file cut during a read, failed writes and
 * missing paths.
 */
#include "dictionary/dictionaryfile.h"
#include "pesdictionary.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

namespace {

QByteArray le32(qint32 v)
{
    // Little-endian 32-bit value: le32(1) gives 01 00 00 00 and le32(-1) four FF bytes. The value
    // is shifted in its unsigned form so negative counts encode too.
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char((quint32(v) >> (8 * i)) & 0xFF);
    return b;
}

QByteArray str(const QByteArray &text)
{
    std::string out;
    // Built with the library's own string encoder, so lengthPrefixes checks that encoder against
    // fixed bytes and every other test shares it.
    DictionaryFile::appendString(out, std::string_view(text.constData(), size_t(text.size())));
    return QByteArray(out.data(), qsizetype(out.size()));
}

QByteArray record(const QByteArray &head, const QList<QByteArray> &meanings)
{
    // A record is the headword, a 32-bit meaning count and then each meaning, in that order.
    QByteArray r = str(head) + le32(qint32(meanings.size()));
    for (const QByteArray &m : meanings)
        r += str(m);
    return r;
}

// A one-byte length of 10 and then the marker text make 11 bytes; the 32-bit headword count
// follows at offset 11.
const QByteArray kHeader = QByteArray("\x0a") + "Dictionary";

// A name that looks like placeholders must reach every message as it is.
const QString kName = QStringLiteral("slovník %1 %2.dct");

struct Loaded
{
    DictionaryFile::Result result;
    std::vector<std::string> sunk;
};

Loaded loadBytes(const QByteArray &bytes, WordMap &words)
{
    // QBuffer needs a pointer to a modifiable array, so the const input is copied first.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    Loaded l;
    // kName is passed as the name that messages show; the sink records each headword in the order
    // the loader delivers it.
    l.result = LoadDictionary(buffer, kName, words, [&l](const std::string &h) { l.sunk.push_back(h); });
    return l;
}

QByteArray saveBytes(const WordMap &words)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // An empty array marks a failed write; a successful save is never empty, since even an empty
    // map gives 15 bytes.
    if (!DictionaryFile::writeDictionary(buffer, words))
        return {};
    return buffer.data();
}

std::vector<std::string> meaningsOf(const WordMap &words, const std::string &head)
{
    std::vector<std::string> out;
    int count = 0;
    // A headword not in the map gives an empty list; the count output is not used.
    if (const CWordData *e = words.find(head))
        e->GetMeanings(out, count);
    return out;
}

std::vector<std::string> walkOf(const CWordData &e)
{
    std::vector<std::string> out;
    // Collects meanings through forEachMeaning, the second way to read them next to GetMeanings in
    // meaningsOf.
    e.forEachMeaning([&out](std::string_view m) { out.emplace_back(m); });
    return out;
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // A short write counts as failure just as a failed open does.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

}  // namespace

class TestDictionaryFile : public QObject
{
    Q_OBJECT

private slots:
    void pesExample()
    {
        WordMap words;
        // The map is saved with 1701 buckets, yet the bytes must equal kPes and the loaded table
        // has 503, so the bucket count is not part of the file.
        words.InitHashTable(1701);
        words.SetAt("pes", CWordData("pes", {"dog", "hound"}, 2));
        QCOMPARE(saveBytes(words), kPes);

        WordMap loaded;
        const Loaded l = loadBytes(kPes, loaded);
        QVERIFY(l.result.ok());
        QCOMPARE(loaded.GetCount(), 1);
        QCOMPARE(loaded.getHashTableSize(), 503u);
        QCOMPARE(meaningsOf(loaded, "pes"), (std::vector<std::string>{"dog", "hound"}));
        // The sink sees the headword once, as it is read.
        QCOMPARE(l.sunk, std::vector<std::string>{"pes"});
    }

    void emptyDictionary()
    {
        WordMap words;
        const QByteArray bytes = saveBytes(words);
        // 11 header bytes plus a zero count make 15 bytes.
        QCOMPARE(bytes, kHeader + le32(0));
        QCOMPARE(bytes.size(), 15);
        WordMap loaded;
        QVERIFY(loadBytes(bytes, loaded).result.ok());
        QCOMPARE(loaded.GetCount(), 0);
        // Even with no records, a load into an empty map sets up a table of 503 buckets.
        QCOMPARE(loaded.getHashTableSize(), 503u);
    }

    void zeroMeanings()
    {
        const QByteArray bytes = kHeader + le32(1) + str("nic") + le32(0);
        WordMap loaded;
        QVERIFY(loadBytes(bytes, loaded).result.ok());
        QCOMPARE(loaded.find("nic")->GetMeaningCount(), 0);
        // Saving again gives the same bytes, so an empty meaning list survives the round trip.
        QCOMPARE(saveBytes(loaded), bytes);
    }

    void lengthPrefixes_data()
    {
        // clang-format off
        QTest::addColumn<int>("length");
        QTest::addColumn<QByteArray>("prefix");
        // The expected prefixes grow from one byte to three to seven: 254 is the longest one-byte
        // length and 65533 the longest three-byte one.
        QTest::newRow("0") << 0 << QByteArray::fromHex("00");
        QTest::newRow("254") << 254 << QByteArray::fromHex("FE");
        QTest::newRow("255") << 255 << QByteArray::fromHex("FFFF00");
        QTest::newRow("65533") << 65533 << QByteArray::fromHex("FFFDFF");
        QTest::newRow("65534") << 65534 << QByteArray::fromHex("FFFFFFFEFF0000");
        QTest::newRow("70000") << 70000 << QByteArray::fromHex("FFFFFF70110100");
        // clang-format on
    }
    void lengthPrefixes()
    {
        QFETCH(int, length);
        QFETCH(QByteArray, prefix);
        const QByteArray text(length, 'x');
        QCOMPARE(str(text), prefix + text);

        // Headword and meaning of that length survive a round trip.
        WordMap words;
        const std::string t(size_t(length), 'x');
        // The meaning is one byte longer than the headword, so at 254 and 65533 both the prefix
        // size and the next larger one are exercised.
        words.SetAt(t, CWordData(t, {t + "y"}, 1));
        WordMap back;
        QVERIFY(loadBytes(saveBytes(words), back).result.ok());
        QCOMPARE(meaningsOf(back, t), std::vector<std::string>{t + "y"});
    }

    void wideStringsAreConverted_data()
    {
        // clang-format off
        QTest::addColumn<QByteArray>("encoded");
        QTest::addColumn<QByteArray>("expected");
        // FF FEFF marks 16-bit text; the length follows by the usual rules.
        QTest::newRow("zena") << QByteArray::fromHex("FFFEFF047E0165006E006100") << QByteArray("\x9e" "ena");
        QTest::newRow("empty") << QByteArray::fromHex("FFFEFF00") << QByteArray();
        // Text outside the code page still loads, with '?' where a character cannot be held.
        QTest::newRow("not in code page") << QByteArray::fromHex("FFFEFF0241043F00") << QByteArray("??");
        // clang-format on
    }
    void wideStringsAreConverted()
    {
        QFETCH(QByteArray, encoded);
        QFETCH(QByteArray, expected);
        // Only the headword is wide here; the single meaning "m" is an ordinary string.
        const QByteArray bytes = kHeader + le32(1) + encoded + le32(1) + str("m");
        WordMap loaded;
        QVERIFY(loadBytes(bytes, loaded).result.ok());
        QCOMPARE(loaded.GetCount(), 1);
        const std::string key(expected.constData(), size_t(expected.size()));
        // The headword is stored under its code-page bytes, not its 16-bit form.
        QVERIFY(loaded.find(key));
    }

    void notADictionary_data()
    {
        // clang-format off
        QTest::addColumn<QByteArray>("bytes");
        // Each row fails at the marker: wrong case, an extra character, an empty marker, or a
        // length byte and text that are not the marker.
        QTest::newRow("lower case") << str("dictionary") + le32(0);
        QTest::newRow("extra letter") << str("Dictionary!") + le32(0);
        QTest::newRow("empty marker") << str("") + le32(0);
        QTest::newRow("text file") << QByteArray("\x03" "abcdef");
        // clang-format on
    }
    void notADictionary()
    {
        QFETCH(QByteArray, bytes);
        WordMap words;
        words.SetAt("keep", CWordData("keep", {"k"}, 1));
        const Loaded l = loadBytes(bytes, words);
        // Foreign input is not an error: there is no message, nothing is merged into the map and
        // no headword reaches the sink.
        QCOMPARE(l.result.status, DictionaryFile::Result::NotDictionary);
        QVERIFY(l.result.error.isEmpty());
        QCOMPARE(words.GetCount(), 1);
        QVERIFY(l.sunk.empty());
    }

    // Every cut of a two-record file keeps exactly the records before the cut.
    void truncatedFiles()
    {
        const QByteArray first = record("pes", {"dog", "hound"});
        const QByteArray second = record("kocka", {"cat"});
        const QByteArray whole = kHeader + le32(2) + first + second;
        // 11 + 4 + 18 = 33. "pes" (4 bytes), the meaning count (4), "dog" (4) and "hound" (6) make
        // the first record 18 bytes, so every cut from 33 on keeps it.
        const int firstEnd = kHeader.size() + 4 + first.size();
        for (int cut = 0; cut < whole.size(); ++cut) {
            WordMap words;
            const Loaded l = loadBytes(whole.left(cut), words);
            const int expected = cut >= firstEnd ? 1 : 0;
            QVERIFY2(!l.result.ok(), qPrintable(QString::number(cut)));
            // A cut anywhere, even at 0 or inside the marker, is Failed rather than NotDictionary.
            QCOMPARE(l.result.status, DictionaryFile::Result::Failed);
            // The name must appear in Czech quotation marks exactly as given, its %1 and %2 left
            // untouched.
            QVERIFY2(l.result.error.contains(QStringLiteral("„") + kName + QStringLiteral("“")),
                     qPrintable(l.result.error));
            QCOMPARE(words.GetCount(), expected);
            QCOMPARE(int(l.sunk.size()), expected);
        }
        WordMap words;
        // Only the uncut bytes load completely.
        QVERIFY(loadBytes(whole, words).result.ok());
        QCOMPARE(words.GetCount(), 2);
    }

    void damagedFiles_data()
    {
        // clang-format off
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("kept");
        QTest::addColumn<QString>("says");
        // The count is read as signed. -1 is rejected before any record, so the valid record after
        // it is not kept.
        QTest::newRow("negative count") << kHeader + le32(-1) + record("a", {"b"}) << 0
                                        << "záporný počet hesel (-1).";
        QTest::newRow("most negative count") << kHeader + le32(INT_MIN) << 0 << "záporný";
        // A count far past the data keeps the one record present and then reports the early end.
        QTest::newRow("count beyond the records") << kHeader + le32(0x7FFFFFFF) + record("a", {"b"}) << 1
                                                  << "končí";
        QTest::newRow("huge string length")
            << kHeader + le32(1) + QByteArray::fromHex("FFFFFFF0FFFFFF") + "abc" << 0 << "končí";
        QTest::newRow("huge wide string length")
            << kHeader + le32(1) + QByteArray::fromHex("FFFEFFFFFFFFF0FFFFFF") + "abc" << 0 << "končí";
        // The first record is kept, and the message numbers records from 1, so the bad one is
        // record 2.
        QTest::newRow("negative meaning count") << kHeader + le32(2) + record("a", {"b"}) + str("c") + le32(-5)
                                                << 1 << "nesmyslný počet významů (-5) v záznamu č. 2.";
        QTest::newRow("huge meaning count") << kHeader + le32(1) + str("c") + le32(0x7FFFFFFF) + str("m") << 0
                                            << "významů";
        // The length byte promises 32 marker bytes where only 4 follow; this is reported as
        // damage, not as a foreign file.
        QTest::newRow("marker longer than file") << QByteArray("\x20" "Dict") << 0 << "záhlaví";
        // clang-format on
    }
    void damagedFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, kept);
        QFETCH(QString, says);
        WordMap words;
        const Loaded l = loadBytes(bytes, words);
        QCOMPARE(l.result.status, DictionaryFile::Result::Failed);
        QVERIFY2(l.result.error.contains(says), qPrintable(l.result.error));
        QVERIFY2(l.result.error.startsWith(QStringLiteral("Soubor „") + kName + QStringLiteral("“ je poškozený: ")),
                 qPrintable(l.result.error));
        // kept is how many records before the damage stay in the map.
        QCOMPARE(words.GetCount(), kept);
        // A count the file cannot hold must not size the table.
        QVERIFY(words.getHashTableSize() < 100000);
    }

    void bytesAfterTheLastRecordAreIgnored()
    {
        WordMap words;
        // The load stops after the counted records, so the text after kPes is never read.
        QVERIFY(loadBytes(kPes + "trailing junk", words).result.ok());
        QCOMPARE(words.GetCount(), 1);
    }

    void duplicateHeadwordInFile()
    {
        const QByteArray bytes = kHeader + le32(2) + record("pes", {"dog"}) + record("pes", {"hound", "cur"});
        WordMap words;
        const Loaded l = loadBytes(bytes, words);
        QVERIFY(l.result.ok());
        QCOMPARE(words.GetCount(), 1);
        // The later record replaces the earlier one whole, while the sink still sees both.
        QCOMPARE(meaningsOf(words, "pes"), (std::vector<std::string>{"hound", "cur"}));
        QCOMPARE(l.sunk, (std::vector<std::string>{"pes", "pes"}));
    }

    // Headwords that all share one bucket, short enough to be stored inside
    // their strings: every one read is found again, a repeated one replaced.
    void collidingHeadwordsAreFound()
    {
        // Blocks "Aa" and "B@" hash alike (65*33+97 == 66*33+64).
        auto key = [](int n) {
            QByteArray k;
            // Six blocks give 64 possible 12-byte keys with one hash; n below 40 uses 40 of them.
            for (int b = 5; b >= 0; --b)
                k += (n >> b & 1) ? "B@" : "Aa";
            return k;
        };
        QByteArray body;
        for (int n = 0; n < 40; ++n)
            body += record(key(n), {"m" + QByteArray::number(n)});
        // Key 3 comes again as the 41st record, matching the count of 41 written before the body.
        body += record(key(3), {"again"});
        WordMap words;
        QVERIFY(loadBytes(kHeader + le32(41) + body, words).result.ok());
        QCOMPARE(words.GetCount(), 40);
        // All 40 share one chain, so lookup must compare whole keys, not hashes alone.
        QCOMPARE(words.longestChain(), 40);
        for (int n = 0; n < 40; ++n) {
            const std::string k = key(n).toStdString();
            QCOMPARE(meaningsOf(words, k), std::vector<std::string>{n == 3 ? "again" : "m" + std::to_string(n)});
        }
    }

    // A file is mapped, not read into a buffer, and comes out the same:
    // whole, cut anywhere, damaged or empty.
    void filesLoadAsBuffersDo_data()
    {
        // clang-format off
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray two = kHeader + le32(2) + record("pes", {"dog", "hound"}) + record("kocka", {"cat"});
        QTest::newRow("whole") << two;
        // Cuts at 0, inside the marker, just after it, inside and after the count, inside the
        // records and one byte short of the end.
        for (int cut : {0, 5, 11, 14, 15, 18, 30, int(two.size()) - 1})
            QTest::newRow(qPrintable("cut at " + QString::number(cut))) << two.left(cut);
        QTest::newRow("count beyond the records") << kHeader + le32(5) + record("a", {"b"});
        QTest::newRow("not a dictionary") << QByteArray("\x04Text\0\0\0\0", 9);
        // clang-format on
    }
    void filesLoadAsBuffersDo()
    {
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        const QString path = dir.filePath(kName);
        QVERIFY(writeFile(path, bytes));
        WordMap fromBuffer;
        const Loaded buffered = loadBytes(bytes, fromBuffer);
        WordMap fromFile;
        std::vector<std::string> sunk;
        const DictionaryFile::Result r =
            LoadDictionary(path, fromFile, [&sunk](const std::string &h) { sunk.push_back(h); });
        QCOMPARE(r.status, buffered.result.status);
        // The messages may differ only in the name: the buffer load shows kName, the file load its
        // full path.
        QCOMPARE(r.error, QString(buffered.result.error).replace(kName, path));
        QCOMPARE(sunk, buffered.sunk);
        // Saved bytes stand in for comparing the two maps' contents.
        QCOMPARE(saveBytes(fromFile), saveBytes(fromBuffer));
    }

    // A file cut short by someone else while it is read: the lost bytes would
    // end the program with SIGBUS, or read as zeros where the cut falls
    // within a page. The load fails and says so; what it keeps are records
    // of the file as they were.
    void fileCutShortWhileRead_data()
    {
        // clang-format off
        QTest::addColumn<int>("cut");
        QTest::newRow("at a page's start") << 1024 * 1024;
        QTest::newRow("within a page") << 1024 * 1024 + 1234;
        // clang-format on
    }
    void fileCutShortWhileRead()
    {
        QFETCH(int, cut);
        QTemporaryDir dir;
        const QString path = dir.filePath("slovnik.dct");
        constexpr int kRecords = 200000;  // 5 MB, more than one stretch of released pages
        QByteArray bytes = kHeader + le32(kRecords);
        for (int i = 0; i < kRecords; ++i)
            bytes += record("h" + QByteArray::number(i), {"m" + QByteArray::number(i)});
        QVERIFY(writeFile(path, bytes));

        struct sigaction before = {};
        // Keeps the handler that was in place before the load so that the end of the test can
        // compare against it.
        sigaction(SIGBUS, nullptr, &before);
        WordMap words;
        int seen = 0;
        const DictionaryFile::Result r = LoadDictionary(path, words, [&](const std::string &) {
            // After the 1000th headword the file is cut to the row's size while the load is still
            // running; this happens once, since seen only grows.
            if (++seen == 1000)
                QFile::resize(path, cut);
        });
        QCOMPARE(r.status, DictionaryFile::Result::Failed);
        QVERIFY2(r.error.contains(path) && r.error.contains(QStringLiteral("zkrátil")), qPrintable(r.error));
        // At least the 1000 read before the cut are kept, and the cut stops the load before all
        // 200000.
        QVERIFY(words.GetCount() >= 1000 && words.GetCount() < kRecords);
        // Every kept entry must be a record as written, "hN" with meaning "mN", so no zeros from a
        // lost page are taken as data.
        words.forEach([](const CWordData &e) {
            const std::string &head = e.GetHeadword();
            QVERIFY2(head.size() > 1 && head[0] == 'h', head.c_str());
            QCOMPARE(walkOf(e), std::vector<std::string>{"m" + head.substr(1)});
        });
        // The handler that was there before is back.
        struct sigaction after = {};
        sigaction(SIGBUS, nullptr, &after);
        QVERIFY(after.sa_handler == before.sa_handler);
    }

    void mergeKeepsBucketsAndEntries()
    {
        WordMap words;
        words.InitHashTable(1701);
        // The map already holds "pes" and "kun"; the file brings a new "pes" and "myš".
        words.SetAt("pes", CWordData("pes", {"old"}, 1));
        words.SetAt("kun", CWordData("kun", {"horse"}, 1));
        const QByteArray file = kHeader + le32(2) + record("pes", {"dog"}) + record("myš", {"mouse"});
        const Loaded l = loadBytes(file, words);
        QVERIFY(l.result.ok());
        // Loading into a filled map keeps its 1701 buckets instead of setting up 503.
        QCOMPARE(words.getHashTableSize(), 1701u);
        QCOMPARE(words.GetCount(), 3);
        QCOMPARE(meaningsOf(words, "pes"), std::vector<std::string>{"dog"});
        QCOMPARE(meaningsOf(words, "kun"), std::vector<std::string>{"horse"});

        // The count written matches the records that follow.
        const QByteArray saved = saveBytes(words);
        // Offset 11 is just after the marker; the count is the merged total of 3, not the 2
        // records the file held.
        QCOMPARE(saved.mid(11, 4), le32(3));
        WordMap back;
        QVERIFY(loadBytes(saved, back).result.ok());
        QCOMPARE(back.GetCount(), 3);
    }

    void recordsAreSavedInIterationOrder()
    {
        WordMap words;
        words.InitHashTable(1701);
        words.SetAt("\x9e"
                    "ena",
                    CWordData("\x9e"
                              "ena",
                              {"woman"}, 1));
        words.SetAt("abc", CWordData("abc", {"x"}, 1));
        const QByteArray expected = kHeader + le32(2) + record("abc", {"x"})
                                    + record("\x9e"
                                             "ena",
                                             {"woman"});
        // With 1701 buckets "abc" comes first in iteration although it was inserted second, so
        // records follow table order.
        QCOMPARE(saveBytes(words), expected);
    }

    void fileErrorsNameTheFile()
    {
        QTemporaryDir dir;
        WordMap words;
        const QString missing = dir.filePath("chybi.dct");
        DictionaryFile::Result r = LoadDictionary(missing, words);
        QCOMPARE(r.status, DictionaryFile::Result::Failed);
        QVERIFY(r.error.contains(missing));
        QVERIFY(r.error.contains(QStringLiteral("neexistuje")));

        // A folder given as the path fails as well.
        r = LoadDictionary(dir.path(), words);
        QCOMPARE(r.status, DictionaryFile::Result::Failed);

        const QString noFolder = dir.filePath("nic/slovnik.dct");
        r = SaveDictionary(noFolder, words);
        QCOMPARE(r.status, DictionaryFile::Result::Failed);
        QVERIFY(r.error.contains(noFolder));
        // The failed save leaves no file at the new path.
        QVERIFY(!QFile::exists(noFolder));
    }

    void saveThenLoadThroughFiles()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("a.dct");
        WordMap words;
        words.InitHashTable(1701);
        words.SetAt("pes", CWordData("pes", {"dog", "hound"}, 2));
        QVERIFY(SaveDictionary(path, words).ok());
        QCOMPARE(readFile(path), kPes);
        WordMap back;
        QVERIFY(LoadDictionary(path, back).ok());
        QCOMPARE(back.GetCount(), 1);
    }

    // A write that fails halfway leaves the old file exactly as it was and no
    // temporary file behind.
    void failedSaveKeepsTheOldFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("slovnik.dct");
        QVERIFY(writeFile(path, kPes));

        WordMap big;
        big.InitHashTable(WordMap::bucketCountFor(20000));
        for (int i = 0; i < 20000; ++i) {
            const std::string k = "heslo" + std::to_string(i);
            big.SetAt(k, CWordData(k, {std::string(40, 'm')}, 1));
        }

        // Files may grow to 64 KiB only: the save fails partway through.
        std::signal(SIGXFSZ, SIG_IGN);
        // With SIGXFSZ ignored, a write past the limit fails with an error instead of ending the
        // test process; the old limit is kept so it can be restored.
        rlimit old{};
        getrlimit(RLIMIT_FSIZE, &old);
        rlimit limited = old;
        limited.rlim_cur = 64 * 1024;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &limited), 0);
        const DictionaryFile::Result r = SaveDictionary(path, big);
        // The old limit comes back before any check, so a failing check cannot leave it in force
        // for later tests.
        setrlimit(RLIMIT_FSIZE, &old);

        QCOMPARE(r.status, DictionaryFile::Result::Failed);
        QVERIFY(r.error.contains(path));
        QCOMPARE(readFile(path), kPes);
        // Hidden files are listed too, so a leftover temporary file would show up here.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"slovnik.dct"});

        // Without the limit the same save succeeds.
        QVERIFY(SaveDictionary(path, big).ok());
        WordMap back;
        QVERIFY(LoadDictionary(path, back).ok());
        // All 20000 come back, so only the limit made the earlier save fail.
        QCOMPARE(back.GetCount(), 20000);
    }
};

QTEST_APPLESS_MAIN(TestDictionaryFile)
#include "tst_dictionaryfile.moc"
