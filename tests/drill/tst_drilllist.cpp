/*
 * Tests for building the drill list from a list of words, with a scripted host in place of the
 * dictionary and the dialogs. Each FakeHost dialog takes the next scripted answer, records the
 * word it was shown and sets overrun when the script runs out. storeNewWord records the entry and
 * writes it into the WordMap, so Lookup finds it at the word's next occurrence. After each build,
 * the test compares the list, via describe, and the dialog records with the row. It then checks
 * that the whole script was used and that nothing unexpected was asked. Further tests cover the
 * replace question, running out of memory while appending, and the question text.
 */
#include "dictionary/wordmap.h"
#include "drill/drilllist.h"
#include "failingalloc.h"
#include "testutil.h"

namespace {

// The dictionary and the dialogs, every answer scripted. An entry of the
// dictionary has the meaning "dict"; one made in the headword dialog "new".
class FakeHost : public DrillHost
{
public:
    // The dictionary Lookup reads from and storeNewWord writes to. The constructor seeds each
    // headword with the single meaning "dict".
    WordMap words;
    QList<int> answers;    // the question dialog's results, in order
    QStringList edits;     // per headword dialog: "=" keeps the word, "-" cancels, else the new headword
    QList<bool> replaces;  // the replace question's answers, in order
    QStringList asked, edited, askedReplace, stored, reported;
    bool overrun = false;  // a dialog was opened that the script did not expect

    explicit FakeHost(const QStringList &headwords)
    {
        // The hash table is sized with kDictionaryBuckets before any SetAt.
        words.InitHashTable(WordMap::kDictionaryBuckets);
        for (const QString &h : headwords)
            words.SetAt(cp(h), CWordData(cp(h), {"dict"}, 1));
    }

    const CWordData *Lookup(std::string_view headword) override { return words.find(headword); }
    QuestionAnswer askAddWord(const std::string &word) override
    {
        asked << CodePage::toUnicode(word);
        // When the script is used up, overrun is set and the answer is Cancel, so the build can
        // still finish and the test fails afterwards.
        overrun = overrun || answers.isEmpty();
        // The scripted int is cast straight to QuestionAnswer, so rows give raw result values.
        return answers.isEmpty() ? QuestionAnswer::Cancel : QuestionAnswer(answers.takeFirst());
    }
    std::optional<CWordData> editNewWord(const std::string &word) override
    {
        edited << CodePage::toUnicode(word);
        overrun = overrun || edits.isEmpty();
        // A missing script entry is treated as "-", a cancelled dialog.
        const QString edit = edits.isEmpty() ? QStringLiteral("-") : edits.takeFirst();
        if (edit == "-")
            return std::nullopt;
        // "=" keeps the word shown; anything else becomes the headword. The meaning "new" lets
        // describe tell a made entry from a dictionary one.
        const std::string headword = edit == "=" ? word : cp(edit);
        return CWordData(headword, {"new"}, 1);
    }
    bool askReplace(const std::string &headword) override
    {
        askedReplace << CodePage::toUnicode(headword);
        overrun = overrun || replaces.isEmpty();
        // Once the script is used up, the answer is false.
        return !replaces.isEmpty() && replaces.takeFirst();
    }
    void storeNewWord(const CWordData &entry) override
    {
        stored << CodePage::toUnicode(entry.GetHeadword());
        // Writing to words makes the entry visible to Lookup later in the same build.
        words.SetAt(entry.GetHeadword(), entry);
    }
    void reportOutOfMemory(const QString &text) override { reported << text; }
};

// "headword/first meaning" for each entry.
QStringList describe(const DrillList &list)
{
    // Builds "headword/first meaning" for each entry; an entry with no meanings gives "headword/".
    QStringList out;
    for (const CWordData &e : list) {
        std::string first;
        int n = 0;
        e.forEachMeaning([&](std::string_view m) {
            // Only the first call of the callback keeps its meaning; n counts the calls.
            if (n++ == 0)
                first = m;
        });
        out << CodePage::toUnicode(e.GetHeadword()) + "/" + CodePage::toUnicode(first);
    }
    return out;
}

}  // namespace

class TestDrillList : public QObject
{
    Q_OBJECT

private slots:
    void answers_data()
    {
        // clang-format off
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<QStringList>("dictionary");
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<QStringList>("edits");
        QTest::addColumn<QStringList>("drill");
        QTest::addColumn<QStringList>("asked");
        QTest::addColumn<QStringList>("edited");
        QTest::addColumn<QStringList>("stored");

        // Dialog result values as the builder reads them; the "Esc is a Ne" row shows esc handled
        // like no.
        const int yes = 6, no = 7, yesAll = 1023, noAll = 1024, esc = 2;
        // Found words need no dialog, and duplicates stay, in input order.
        QTest::newRow("all found, duplicates kept")
            << QStringList{"pes", "kočka", "pes"} << QStringList{"pes", "kočka"} << QList<int>{} << QStringList{}
            << QStringList{"pes/dict", "kočka/dict", "pes/dict"} << QStringList{} << QStringList{} << QStringList{};
        // "pes" is missing, is asked about, is kept as typed with "=", is stored, and then takes
        // its place in the list.
        QTest::newRow("Ano adds the word")
            << QStringList{"pes", "x"} << QStringList{"x"} << QList<int>{yes} << QStringList{"="}
            << QStringList{"pes/new", "x/dict"} << QStringList{"pes"} << QStringList{"pes"} << QStringList{"pes"};
        QTest::newRow("the headword as the user left it")
            << QStringList{"pes"} << QStringList{} << QList<int>{yes} << QStringList{"Pes"}
            << QStringList{"Pes/new"} << QStringList{"pes"} << QStringList{"pes"} << QStringList{"Pes"};
        // The second "pes" is found because storeNewWord put it into the dictionary, so no second
        // question is asked.
        QTest::newRow("an added word is found at its next occurrence")
            << QStringList{"pes", "pes"} << QStringList{} << QList<int>{yes} << QStringList{"="}
            << QStringList{"pes/new", "pes/new"} << QStringList{"pes"} << QStringList{"pes"} << QStringList{"pes"};
        // A cancelled headword dialog drops only that word; the next word is asked about as usual.
        QTest::newRow("Ano, headword dialog cancelled")
            << QStringList{"a", "b"} << QStringList{} << QList<int>{yes, yes} << QStringList{"-", "="}
            << QStringList{"b/new"} << QStringList{"a", "b"} << QStringList{"a", "b"} << QStringList{"b"};
        // A "Ne" answer is not remembered: the repeated "a" is asked about again.
        QTest::newRow("Ne skips and asks again at the next occurrence")
            << QStringList{"a", "x", "a"} << QStringList{"x"} << QList<int>{no, no} << QStringList{}
            << QStringList{"x/dict"} << QStringList{"a", "a"} << QStringList{} << QStringList{};
        QTest::newRow("Esc is a Ne") << QStringList{"a", "b"} << QStringList{} << QList<int>{esc, yes}
                                     << QStringList{"="} << QStringList{"b/new"} << QStringList{"a", "b"}
                                     << QStringList{"b"} << QStringList{"b"};
        // After "Ano všem" the question is asked only for "a". Every later missing word goes
        // straight to the headword dialog, while found words like "x" stay as they are.
        QTest::newRow("Ano všem: headword dialogs without questions")
            << QStringList{"a", "x", "b", "c"} << QStringList{"x"} << QList<int>{yesAll} << QStringList{"=", "=", "="}
            << QStringList{"a/new", "x/dict", "b/new", "c/new"} << QStringList{"a"} << QStringList{"a", "b", "c"}
            << QStringList{"a", "b", "c"};
        QTest::newRow("Ano všem: a cancelled dialog skips only its word")
            << QStringList{"a", "b", "c"} << QStringList{} << QList<int>{yesAll} << QStringList{"=", "-", "="}
            << QStringList{"a/new", "c/new"} << QStringList{"a"} << QStringList{"a", "b", "c"}
            << QStringList{"a", "c"};
        // Cancelling the first dialog does not undo "Ano všem"; "b" still gets its dialog without
        // a question.
        QTest::newRow("Ano všem: cancelled at once, the rest still come")
            << QStringList{"a", "b"} << QStringList{} << QList<int>{yesAll} << QStringList{"-", "="}
            << QStringList{"b/new"} << QStringList{"a"} << QStringList{"a", "b"} << QStringList{"b"};
        QTest::newRow("Ano všem after Ne")
            << QStringList{"a", "b", "c"} << QStringList{} << QList<int>{no, yesAll} << QStringList{"=", "="}
            << QStringList{"b/new", "c/new"} << QStringList{"a", "b"} << QStringList{"b", "c"}
            << QStringList{"b", "c"};
        // After "Ne všem" every later missing word is dropped with no dialog, even the repeat of
        // "a".
        QTest::newRow("Ne všem skips the rest without dialogs")
            << QStringList{"a", "x", "b", "a"} << QStringList{"x"} << QList<int>{noAll} << QStringList{}
            << QStringList{"x/dict"} << QStringList{"a"} << QStringList{} << QStringList{};
        QTest::newRow("Ne všem after Ano")
            << QStringList{"a", "b", "c"} << QStringList{} << QList<int>{yes, noAll} << QStringList{"="}
            << QStringList{"a/new"} << QStringList{"a", "b"} << QStringList{"a"} << QStringList{"a"};
        // An empty word is looked up and asked about like any other.
        QTest::newRow("a blank word is asked about")
            << QStringList{"", "x"} << QStringList{"x"} << QList<int>{no} << QStringList{} << QStringList{"x/dict"}
            << QStringList{""} << QStringList{} << QStringList{};
        QTest::newRow("no words") << QStringList{} << QStringList{"x"} << QList<int>{} << QStringList{}
                                  << QStringList{} << QStringList{} << QStringList{} << QStringList{};
        // clang-format on
    }
    void answers()
    {
        QFETCH(QStringList, words);
        QFETCH(QStringList, dictionary);
        QFETCH(QList<int>, answers);
        QFETCH(QStringList, edits);
        FakeHost host(dictionary);
        host.answers = answers;
        host.edits = edits;

        // build calls back into the host for every lookup, dialog and store while it walks the
        // words.
        const DrillList list = DrillListBuilder::build(cp(words), host);

        QTEST(describe(list), "drill");
        QTEST(host.asked, "asked");
        QTEST(host.edited, "edited");
        QTEST(host.stored, "stored");
        // No dialog was opened beyond the script, and all scripted answers and edits were used.
        QVERIFY(!host.overrun);
        QVERIFY(host.answers.isEmpty());
        QVERIFY(host.edits.isEmpty());
        QVERIFY(host.reported.isEmpty());
        // None of these rows renames onto an existing headword, so the replace question never
        // comes up.
        QVERIFY(host.askedReplace.isEmpty());
        // What was stored is in the dictionary as the drill list has it.
        for (const QString &h : std::as_const(host.stored))
            QCOMPARE(meaningsOf(host.words, h), QStringList{"new"});
    }

    // An entry made under a headword the dictionary has: the replace
    // question first, as F3 asks it; "Ne" stores nothing and leaves the
    // word out of the drill.
    void replaceQuestion_data()
    {
        // clang-format off
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<QStringList>("dictionary");
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<QStringList>("edits");
        QTest::addColumn<QList<bool>>("replaces");
        QTest::addColumn<QStringList>("drill");
        QTest::addColumn<QStringList>("askedReplace");
        QTest::addColumn<QStringList>("stored");

        const int yes = 6, yesAll = 1023;
        // "pes" is renamed to "čokl", which exists; "Ano" stores over it. The second word, "čokl",
        // then finds the new entry, so both places show "čokl/new".
        QTest::newRow("renamed onto a headword, Ano replaces it")
            << QStringList{"pes", "čokl"} << QStringList{"čokl"} << QList<int>{yes} << QStringList{"čokl"}
            << QList<bool>{true} << QStringList{"čokl/new", "čokl/new"} << QStringList{"čokl"} << QStringList{"čokl"};
        // With "Ne", nothing is stored and "pes" is left out; "čokl" keeps its dictionary entry.
        QTest::newRow("renamed onto a headword, Ne leaves it and the word out")
            << QStringList{"pes", "čokl"} << QStringList{"čokl"} << QList<int>{yes} << QStringList{"čokl"}
            << QList<bool>{false} << QStringList{"čokl/dict"} << QStringList{"čokl"} << QStringList{};
        // "Ano všem" skips only the add question: "a" renamed to "x" is refused, "b" renamed to
        // "x" is accepted, and "c" is kept and stored.
        QTest::newRow("Ano všem still asks each replacement")
            << QStringList{"a", "b", "c"} << QStringList{"x"} << QList<int>{yesAll} << QStringList{"x", "x", "="}
            << QList<bool>{false, true} << QStringList{"x/new", "c/new"} << QStringList{"x", "x"}
            << QStringList{"x", "c"};
        // "b" is renamed to "a", which was stored just before, so the replace question applies to
        // words added during this build too.
        QTest::newRow("renamed onto a word added just before")
            << QStringList{"a", "b"} << QStringList{} << QList<int>{yes, yes} << QStringList{"=", "a"}
            << QList<bool>{false} << QStringList{"a/new"} << QStringList{"a"} << QStringList{"a"};
        // clang-format on
    }
    void replaceQuestion()
    {
        QFETCH(QStringList, words);
        QFETCH(QStringList, dictionary);
        QFETCH(QList<int>, answers);
        QFETCH(QStringList, edits);
        QFETCH(QList<bool>, replaces);
        FakeHost host(dictionary);
        host.answers = answers;
        host.edits = edits;
        host.replaces = replaces;

        const DrillList list = DrillListBuilder::build(cp(words), host);

        QTEST(describe(list), "drill");
        QTEST(host.askedReplace, "askedReplace");
        QTEST(host.stored, "stored");
        QVERIFY(!host.overrun);
        QVERIFY(host.answers.isEmpty() && host.edits.isEmpty() && host.replaces.isEmpty());
        // The dictionary holds what the drill list has under each headword.
        for (const CWordData &e : list) {
            // Every headword in the list must have an entry in the host's dictionary.
            const CWordData *stored = host.words.find(e.GetHeadword());
            QVERIFY(stored);
            // Compares whole entries, so the list entry and the stored entry must be equal, not
            // just share a headword.
            QCOMPARE(*stored, e);
        }
    }

    void outOfMemoryWhileAppending()
    {
        FakeHost host({"pes"});
        // Gives "velky" a single meaning of 2 MiB, so copying that entry needs a large allocation.
        host.words.SetAt("velky", CWordData("velky", {std::string(2 << 20, 'v')}, 1));
        // Arms FailingAlloc to fail the next allocation of at least 1 MiB.
        FailingAlloc::failNextAtLeast(1 << 20);
        const DrillList list = DrillListBuilder::build({"velky", "pes"}, host);
        // The armed failure must have been used up during the build.
        QVERIFY(!FailingAlloc::armed());
        // The failure is reported once through the host, "velky" is left out, and building goes on
        // to "pes".
        QCOMPARE(host.reported, QStringList{"Nedostatek pameti."});
        QCOMPARE(describe(list), QStringList{"pes/dict"});
    }

    void questionText()
    {
        // The headword is put between the fixed text as it is, so an empty headword leaves two
        // blanks.
        QCOMPARE(DrillListBuilder::questionText(cp("čokl")),
                 QStringLiteral("Heslo čokl neni ve vokarelu,chcete ho pridat ?"));
        QCOMPARE(DrillListBuilder::questionText(""), QStringLiteral("Heslo  neni ve vokarelu,chcete ho pridat ?"));
    }
};

// Runs the tests with a non-GUI Qt application object.
QTEST_GUILESS_MAIN(TestDrillList)
#include "tst_drilllist.moc"
