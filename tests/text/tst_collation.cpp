/*
 * Checks Collation's quick byte keys and sortOrder against its full Unicode collator, which serves
 * as the reference. Texts are code-page bytes. The reference path turns them into Unicode and
 * sorts with Collation::compare, while the quick path builds keys from a CollationTable and orders
 * indices with sortOrder. Cases cover every byte and byte pair, contractions and expansions,
 * random texts, a generated or real vocabulary, and a table with keys removed. One test also
 * checks that kCzechTable still equals the table derived from the collator now.
 */
#include "testutil.h"
#include "text/codepage.h"
#include "text/collation.h"
#include "text/collationderive.h"

#include <QTest>

#include <algorithm>
#include <numeric>
#include <random>

namespace {

// Turns any comparison result into -1, 0 or 1, so that std::string::compare and Collation::compare
// can be matched even when their magnitudes differ.
int sign(int v)
{
    return (v > 0) - (v < 0);
}

QString unicode(const std::string &bytes)
{
    return CodePage::toUnicode(bytes);
}

// For failure messages: printable ASCII is kept, and every other byte is written as \x with two
// lower-case hex digits, so 0x9E shows as \x9e.
QString shown(const std::string &bytes)
{
    QString s;
    for (unsigned char b : bytes)
        s += b >= 0x20 && b < 0x7F ? QString(QChar(b)) : QStringLiteral("\\x%1").arg(b, 2, 16, QLatin1Char('0'));
    return s;
}

// The collator's order of the texts, equal ones in their given order.
std::vector<size_t> collatorOrder(const std::vector<std::string> &texts)
{
    std::vector<QString> u;
    for (const std::string &t : texts)
        u.push_back(unicode(t));
    // Sorting indices stably keeps equal texts in input order, so the result can be compared
    // exactly with quickOrder.
    std::vector<size_t> order(texts.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return Collation::compare(u[a], u[b]) < 0; });
    return order;
}

// Without a table, the one-argument sortOrder is used.
std::vector<size_t> quickOrder(const std::vector<std::string> &texts, const CollationTable *table = nullptr)
{
    // The views point into texts, which outlives this call.
    const std::vector<std::string_view> views(texts.begin(), texts.end());
    return table ? Collation::sortOrder(*table, views) : Collation::sortOrder(views);
}

// Headwords as a dictionary has them: subject labels, symbols, digits,
// "ch" in either case, accents, the sharp s, and some twice.
std::vector<std::string> vocabulary(int count)
{
    const QStringList labels{"[bio] ", "[chem] ", "[tech] ", "[zem.] ", "(hovor.) ", "~ ", "* "};
    const QStringList words{"chata", "Chrudim", "chléb", "CHKO",   "hrad", "hrách",  "cukr",    "čaj",  "Čech",
                            "ucho",  "schody",  "Cheb",  "mích",   "řeka", "Řím",    "rak",     "šach", "ŠACH",
                            "žába",  "Žatec",   "zub",   "kůň",    "úl",   "Ústí",   "pes",     "Pes",  "péče",
                            "ďábel", "ťuk",     "ňadra", "Straße", "Maß",  "e-mail", "T-shirt", "l·l",  "ó",
                            "ö",     "Ó",       "a",     "A",      "á",    "ach",    "Ach"};
    const QStringList symbols{"=", "~", "{", "}", "\\", "*", "“", "”", "„", "<", ">", "^", "°",
                              "…", "[", "]", "§", "€",  "×", "‰", "™", "'", "-", "/", "."};
    const QStringList digits{"0", "1", "2.", "3D", "10", "1:1", "42", "007"};
    // A fixed seed gives the same vocabulary on every run, so a failure repeats.
    std::mt19937 rng(86);
    auto pick = [&rng](const QStringList &from) { return from[qsizetype(rng() % size_t(from.size()))]; };
    std::vector<std::string> out;
    while (int(out.size()) < count) {
        QString head;
        // Three kinds in ten get a label prefix, one gets a digit prefix and one gets a
        // symbol-and-digit suffix; the rest are words alone.
        const unsigned kind = rng() % 10;
        if (kind < 3)
            head += pick(labels);
        if (kind == 3)
            head += pick(digits) + " ";
        // Each headword has one to three words. About one word in five is followed by a symbol,
        // and three joins in four use a space, so the rest run the words together.
        for (unsigned n = 1 + rng() % 3; n > 0; --n) {
            head += pick(words);
            if (rng() % 5 == 0)
                head += pick(symbols);
            if (n > 1)
                head += rng() % 4 ? QStringLiteral(" ") : QString();
        }
        if (kind == 4)
            head += " " + pick(symbols) + pick(digits);
        // One time in twenty, a copy of an earlier headword goes in instead, so equal texts occur;
        // copies count towards count.
        if (rng() % 20 == 0 && !out.empty()) {
            out.push_back(out[rng() % out.size()]);
            continue;
        }
        out.push_back(cp(head));
    }
    return out;
}

// Lines of the first column of a tab-separated UTF-8 file that the code page holds.
}  // namespace

class TestCollation : public QObject
{
    Q_OBJECT

private slots:
    void czechOrder()
    {
        QStringList words{"chata", "hrad", "Čaj", "cukr", "ahoj", "pes", "Pes", "ibis", "řeka", "rak", "Žába", "zub"};
        // "ch" sorts as one letter after h, placing "chata" between "hrad" and "ibis". č, ř and ž
        // follow c, r and z, and a lowercase word precedes its capitalised twin.
        Collation::sort(words);
        QCOMPARE(words, (QStringList{"ahoj", "cukr", "Čaj", "hrad", "chata", "ibis", "pes", "Pes", "rak", "řeka", "zub",
                                     "Žába"}));
    }

    void caseIgnoredExceptAsTieBreak()
    {
        // Letters outrank case: "Pes" sorts before "pet" because s comes before t.
        QVERIFY(Collation::compare("Pes", "pet") < 0);
        QVERIFY(Collation::compare("pes", "Pet") < 0);
        // Case still separates words that differ only in case.
        QVERIFY(Collation::compare("pes", "Pes") != 0);
    }

    void equalStringsKeepTheirOrder()
    {
        QStringList words{"b", "a", "b", "a"};
        Collation::sort(words);
        QCOMPARE(words, (QStringList{"a", "a", "b", "b"}));
    }

    // The checked-in table is what the collator on this machine gives; a
    // changed ICU shows here first.
    void tableIsTheCollators()
    {
        // deriveTable rebuilds the table from the collator on this machine and lists any problems
        // in notes.
        const CollationDerivation d = CollationDerivation::deriveTable();
        QVERIFY2(d.notes.isEmpty(), qPrintable(d.notes.join('\n')));
        // Comparing byte by byte first lets a failure name the byte; the final equality also
        // covers contractions.
        for (int b = 0; b < 256; ++b) {
            QVERIFY2(
                d.table.bytes[size_t(b)] == kCzechTable.bytes[size_t(b)],
                qPrintable(QStringLiteral("byte 0x%1 differs; regenerate the table").arg(b, 2, 16, QLatin1Char('0'))));
        }
        QVERIFY2(d.table == kCzechTable, "contractions differ; regenerate the table");
    }

    void everyByteHasAQuickKey()
    {
        // Every single byte, undefined ones included, must get a key under the built-in table.
        for (int b = 0; b < 256; ++b)
            QVERIFY2(Collation::quickKey(std::string(1, char(b))), qPrintable(QString::number(b, 16)));
    }

    // The quick keys must order exactly as the collator does.
    void quickKeysAgreeWithTheCollator_data()
    {
        // clang-format off
        QTest::addColumn<QByteArrayList>("texts");
        QTest::addColumn<int>("randomPairs");  // 0: every pair
        // The empty text plus the 256 single bytes; every ordered pair of these is checked.
        QByteArrayList single{""};
        QByteArrayList pairs;
        for (int a = 0; a < 256; ++a) {
            single << QByteArray(1, char(a));
            // Each QByteArray is built with an explicit length, so a NUL byte stays in the text.
            for (int b = 0; b < 256; ++b)
                pairs << QByteArray(std::string{char(a), char(b)}.c_str(), 2);
        }
        QTest::newRow("the empty text and each byte alone, every pair") << single << 0;
        // 65536 two-byte texts are too many to check every pair, so neighbours in key order and
        // 300000 random pairs are checked instead.
        QTest::newRow("every two-byte text") << pairs << 300000;
        // Contractions ("ch", "l·") broken or not by any byte between, and
        // expansions and ignored bytes beside every byte.
        QByteArrayList triples;
        // The code-page bytes of these characters are placed before and after every byte.
        const QByteArray around = cp(QStringLiteral("cChHlL·aß…™\x01")).c_str();
        for (char x : around) {
            for (int b = 0; b < 256; ++b) {
                for (char z : around)
                    triples << QByteArray(std::string{x, char(b), z}.c_str(), 3);
            }
        }
        QTest::newRow("every byte between two of c, h, l, ·, ß, …, ™, 0x01") << triples << 300000;
        std::mt19937 rng(7);
        for (int length : {6, 12}) {
            QByteArrayList random;
            // A quarter of the bytes come from around, so contractions and expansions turn up
            // often in the random texts.
            std::uniform_int_distribution<int> len(0, length), byte(0, 255), coin(0, 3);
            for (int i = 0; i < 3000; ++i) {
                QByteArray t;
                for (int n = len(rng); n > 0; --n)
                    t.push_back(coin(rng) == 0 ? around[byte(rng) % around.size()] : char(byte(rng)));
                random << t;
            }
            QTest::newRow(qPrintable(QStringLiteral("random texts of every byte up to %1").arg(length))) << random << 150000;
        }
        // clang-format on
    }
    void quickKeysAgreeWithTheCollator()
    {
        QFETCH(QByteArrayList, texts);
        QFETCH(int, randomPairs);
        std::vector<std::string> bytes;
        std::vector<std::string> keys;
        for (const QByteArray &t : texts) {
            bytes.push_back(t.toStdString());
            // Each text must have a key under the built-in table.
            std::optional<std::string> k = Collation::quickKey(bytes.back());
            QVERIFY2(k, qPrintable(shown(bytes.back())));
            keys.push_back(*k);
        }
        auto check = [&](size_t i, size_t j) {
            // Keys compare as plain byte strings.
            const int quick = sign(keys[i].compare(keys[j]));
            const int full = sign(Collation::compare(unicode(bytes[i]), unicode(bytes[j])));
            if (quick != full) {
                QFAIL(qPrintable(QStringLiteral("\"%1\" vs \"%2\": quick %3, collator %4")
                                     .arg(shown(bytes[i]), shown(bytes[j]))
                                     .arg(quick)
                                     .arg(full)));
            }
        };
        // Zero random pairs means every ordered pair, so both i against j and j against i are
        // checked.
        if (randomPairs == 0) {
            for (size_t i = 0; i < bytes.size(); ++i) {
                for (size_t j = 0; j < bytes.size(); ++j)
                    check(i, j);
            }
            return;
        }
        // Neighbours in key order, which with the collator's order being
        // transitive settles the order of all, and random pairs besides.
        std::vector<size_t> byKey(bytes.size());
        std::iota(byKey.begin(), byKey.end(), size_t(0));
        std::sort(byKey.begin(), byKey.end(), [&](size_t a, size_t b) { return keys[a] < keys[b]; });
        for (size_t n = 1; n < byKey.size(); ++n)
            check(byKey[n - 1], byKey[n]);
        std::mt19937 rng(11);
        // The range covers every index, so any text can be drawn.
        std::uniform_int_distribution<size_t> any(0, bytes.size() - 1);
        for (int n = 0; n < randomPairs; ++n)
            check(any(rng), any(rng));
    }

    // Equal texts keep their order; the radix passes and runs of equal
    // leading key bytes must not disturb that.
    void sortOrderIsTheCollators_data()
    {
        // clang-format off
        QTest::addColumn<int>("maxLength");
        QTest::newRow("short texts of every byte, many equal") << 3;
        QTest::newRow("texts of every byte longer than the eight leading key bytes") << 9;
        // clang-format on
    }
    void sortOrderIsTheCollators()
    {
        QFETCH(int, maxLength);
        std::mt19937 rng(11);
        std::uniform_int_distribution<int> len(0, maxLength), byte(0, 255);
        std::vector<std::string> texts;
        // Lengths run from 0 to maxLength, so at 3 many texts are equal, and at 9 some run past
        // the eight leading key bytes.
        for (int i = 0; i < 20000; ++i) {
            std::string w;
            for (int n = len(rng); n > 0; --n)
                w.push_back(char(byte(rng)));
            texts.push_back(w);
        }
        texts.insert(texts.end(), texts.begin(), texts.begin() + 5000);
        // Whole index sequences are compared, so equal texts out of their input order fail as
        // well.
        QCOMPARE(quickOrder(texts), collatorOrder(texts));
    }

    void vocabularySortsAsTheCollator_data()
    {
        // clang-format off
        QTest::addColumn<bool>("freedict");
        QTest::newRow("generated vocabulary with labels, symbols, digits and ch") << false;
        QTest::newRow("FreeDict English-Czech turned round") << true;
        // clang-format on
    }
    void vocabularySortsAsTheCollator()
    {
        QFETCH(bool, freedict);
        // The script writes its output file into this temporary folder, which is removed at the
        // end of the test.
        WorkDir dir;
        std::vector<std::string> texts;
        if (freedict) {
            const FreeDict real =
                readFreeDict(QStringLiteral(FREEDICT_SCRIPT), QStringLiteral(FREEDICT_INDEX), dir.path());
            if (!real.installed)
                QSKIP("dict-freedict-eng-ces is not installed; the generated vocabulary stands in");
            QVERIFY2(real.error.isEmpty(), qPrintable(real.error));
            texts = real.headwords;
            QVERIFY(texts.size() > 50000);
        } else {
            texts = vocabulary(30000);
        }
        QStringList expected;
        for (const std::string &t : texts)
            expected << unicode(t);
        // The reference order: the Unicode strings sorted by the collator.
        Collation::sort(expected);
        QStringList sorted;
        for (size_t i : quickOrder(texts))
            sorted << unicode(texts[i]);
        // Checking line by line lets a failure name the first line that differs.
        for (qsizetype n = 0; n < sorted.size(); ++n)
            QVERIFY2(
                sorted[n] == expected[n],
                qPrintable(
                    QStringLiteral("line %1: \"%2\", the collator has \"%3\"").arg(n).arg(sorted[n], expected[n])));
        QCOMPARE(sorted.size(), expected.size());
    }

    // A table that lacks some bytes: only texts with them take the
    // collator, placed among the others, equal texts still in their order.
    void textsWithoutQuickKeysTakeTheCollator_data()
    {
        // clang-format off
        QTest::addColumn<QString>("left");
        QTest::newRow("one byte") << QStringLiteral("ß");
        QTest::newRow("a bracket and a letter") << QStringLiteral("[č");
        QTest::newRow("the first byte of a contraction") << QStringLiteral("C");
        // clang-format on
    }
    void textsWithoutQuickKeysTakeTheCollator()
    {
        QFETCH(QString, left);
        // A copy of the built-in table, so kCzechTable itself stays unchanged.
        CollationTable table = kCzechTable;
        // Bytes marked kNoKey have no quick key, so any text holding one makes appendQuickKey
        // fail.
        for (char b : cp(left))
            table.bytes[static_cast<unsigned char>(b)].count = CollationTable::kNoKey;
        const std::vector<std::string> texts = vocabulary(4000);
        const size_t slow = size_t(std::count_if(texts.begin(), texts.end(), [&](const std::string &t) {
            std::string key;
            return !Collation::appendQuickKey(table, t, key);
        }));
        // Between 10 texts and half of them must lack keys, so both paths take part in the sort.
        QVERIFY(slow > 10 && slow < texts.size() / 2);
        // The mixed order must still equal the collator's order, with equal texts kept in input
        // order.
        QCOMPARE(quickOrder(texts, &table), collatorOrder(texts));
    }
};

// Runs the test class without constructing any application object.
QTEST_APPLESS_MAIN(TestCollation)
#include "tst_collation.moc"
