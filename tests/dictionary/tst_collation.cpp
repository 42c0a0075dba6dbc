/*
 * Checks Czech collation: the order of sample words, case used only as a tie break, and stable
 * sorting. It also checks that the byte-string quick keys and sortOrder order texts exactly as
 * collation::compare does on their Unicode form. Random cases draw only from coveredBytes, the
 * bytes that quickKey gives a key for alone. Fixed seeds make any failure repeat.
 */
#include "dictionary/codepage.h"
#include "dictionary/collation.h"

#include <QTest>

#include <random>

namespace {

int sign(int v)
{
    // Folds any comparison result to -1, 0 or 1, so quick-key and collator results can be compared
    // directly.
    return (v > 0) - (v < 0);
}

QString unicode(const std::string &bytes)
{
    return codepage::toUnicode(bytes);
}

// Every byte the quick keys cover, found by asking for a key of each alone.
std::string coveredBytes()
{
    std::string out;
    // Each byte is tried on its own, and a byte whose one-character text gets no key is left out;
    // byte 0 is never tried.
    for (int b = 1; b < 256; ++b) {
        if (collation::quickKey(std::string(1, char(b))))
            out.push_back(char(b));
    }
    return out;
}

} // namespace

class TestCollation : public QObject
{
    Q_OBJECT

private slots:
    void czechOrder()
    {
        // Czech rules put "ch" after "h", "Č" after "c", "ř" after "r" and "Ž" after "z"; "pes"
        // and "Pes" differ only by case and come out lower case first.
        QStringList words{"chata", "hrad", "Čaj", "cukr", "ahoj", "pes", "Pes", "ibis", "řeka", "rak", "Žába", "zub"};
        collation::sort(words);
        QCOMPARE(words, (QStringList{"ahoj", "cukr", "Čaj", "hrad", "chata", "ibis", "pes", "Pes", "rak",
                                     "řeka", "zub", "Žába"}));
    }

    void caseIgnoredExceptAsTieBreak()
    {
        // "s" before "t" decides even though the first letters differ in case; case only counts
        // when all letters tie, as in the third check.
        QVERIFY(collation::compare("Pes", "pet") < 0);
        QVERIFY(collation::compare("pes", "Pet") < 0);
        QVERIFY(collation::compare("pes", "Pes") != 0);
    }

    void equalStringsKeepTheirOrder()
    {
        // Duplicates must survive the sort and end up grouped together.
        QStringList words{"b", "a", "b", "a"};
        collation::sort(words);
        QCOMPARE(words, (QStringList{"a", "a", "b", "b"}));
    }

    // The quick keys must order exactly as the collator does.
    void quickKeysAgreeWithTheCollator_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("pairs");
        // A pair count of zero selects the exhaustive mode: every ordered pair of the one- and
        // two-character words built from the sample.
        QTest::newRow("one or two characters, every pair of a sample") << 2 << 0;
        QTest::newRow("random words up to 6") << 6 << 150000;
        QTest::newRow("random words up to 12") << 12 << 50000;
    }
    void quickKeysAgreeWithTheCollator()
    {
        QFETCH(int, length);
        QFETCH(int, pairs);
        const std::string alphabet = coveredBytes();
        // More than a hundred covered bytes, so random words reach well past plain ASCII.
        QVERIFY(alphabet.size() > 100);
        std::vector<std::string> words;
        std::mt19937 rng(7);
        if (pairs == 0) {
            // Letters that matter most to Czech, both cases, with accents and
            // the "ch" pair, and some punctuation.
            const std::string sample = codepage::fromUnicodeLossy(
                QStringLiteral("aáäbcčdďeéěhiíchoórřsštťuúůyýzžACČHRŘ -'.0"));
            // Each sample byte alone plus each ordered pair of them, so "ch", "cH", "Ch" and the
            // rest all appear.
            for (char x : sample) {
                words.push_back(std::string(1, x));
                for (char y : sample)
                    words.push_back(std::string{x, y});
            }
        } else {
            std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
            std::uniform_int_distribution<int> len(0, length);
            // Bias towards c and h so that the pair shows up often.
            const std::string ch = "cChH";
            // With odds of 1 in 4 a character comes from "cChH" instead of the alphabet; a second
            // draw of the same coin picks which of the four.
            std::uniform_int_distribution<int> coin(0, 3);
            for (int i = 0; i < 2000; ++i) {
                std::string w;
                for (int n = len(rng); n > 0; --n)
                    w.push_back(coin(rng) == 0 ? ch[size_t(coin(rng))] : alphabet[pick(rng)]);
                words.push_back(w);
            }
        }
        std::vector<std::string> keys;
        for (const std::string &w : words) {
            std::optional<std::string> k = collation::quickKey(w);
            // Every word here is built from covered bytes or the sample, so each must get a quick
            // key.
            QVERIFY(k);
            keys.push_back(*k);
        }
        std::uniform_int_distribution<size_t> any(0, words.size() - 1);
        // Exhaustive mode runs n up to size squared, with i = n / size and j = n % size. For
        // example, with 10 words, n = 23 compares word 2 with word 3.
        const size_t total = pairs ? size_t(pairs) : words.size() * words.size();
        for (size_t n = 0; n < total; ++n) {
            const size_t i = pairs ? any(rng) : n / words.size();
            const size_t j = pairs ? any(rng) : n % words.size();
            // Keys compare as plain byte strings, while the collator gets the Unicode form of the
            // same two words.
            const int quick = sign(keys[i].compare(keys[j]));
            const int full = sign(collation::compare(unicode(words[i]), unicode(words[j])));
            if (quick != full)
                QFAIL(qPrintable(QString("\"%1\" vs \"%2\": quick %3, collator %4")
                                     .arg(unicode(words[i]), unicode(words[j]))
                                     .arg(quick)
                                     .arg(full)));
        }
    }

    // A long list is sorted in two halves and merged; equal texts keep
    // their order across the halves.
    void longListsSortAsTheCollatorDoes()
    {
        const std::string alphabet = coveredBytes();
        std::mt19937 rng(11);
        std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
        std::uniform_int_distribution<int> len(0, 5);
        std::vector<std::string> texts;
        for (int i = 0; i < 30000; ++i) {
            std::string w;
            for (int n = len(rng); n > 0; --n)
                w.push_back(alphabet[pick(rng)]);
            texts.push_back(w);
        }
        // The same words again, so equal texts stand in both halves.
        texts.insert(texts.end(), texts.begin(), texts.begin() + 10000);
        // 30000 random words plus copies of the first 10000 make 40000 texts. The views point into
        // texts, which is not changed while they are used.
        const std::vector<std::string_view> views(texts.begin(), texts.end());
        const std::vector<size_t> order = collation::sortOrder(views);
        QCOMPARE(order.size(), texts.size());
        for (size_t n = 1; n < order.size(); ++n) {
            const int c = collation::compare(unicode(texts[order[n - 1]]), unicode(texts[order[n]]));
            // Each neighbour pair must be in collator order, and equal texts must keep ascending
            // original indices, which is the stability sortOrder has to keep.
            QVERIFY2(c < 0 || (c == 0 && order[n - 1] < order[n]), qPrintable(QString::number(n)));
        }
    }

    void textsWithoutQuickKeysStillSort()
    {
        // A control character and the sharp s take the collator's way.
        QVERIFY(!collation::quickKey("a\x01"));
        QVERIFY(!collation::quickKey("\xdf"));
        // Texts with and without quick keys mixed, so sortOrder must combine both ways and still
        // match collation::sort on the same words.
        const std::vector<std::string> texts{"\xdf", "zub", "ahoj", "chata", "hrad", "a\x01"};
        std::vector<std::string_view> views(texts.begin(), texts.end());
        QStringList sorted;
        for (size_t i : collation::sortOrder(views))
            sorted << unicode(texts[i]);
        QStringList expected;
        for (const std::string &t : texts)
            expected << unicode(t);
        collation::sort(expected);
        QCOMPARE(sorted, expected);
    }
};

QTEST_APPLESS_MAIN(TestCollation)
#include "tst_collation.moc"
