/*
 * Tests RunLists, which holds a run's drill entries, the headword lines on show, the selected line
 * and the meanings on view. It covers filling in list order or in an order drawn from the clock,
 * advancing past a line, finding a headword's entry, and the listener notifications. Each test
 * builds the lists from a word string through the shared fixture and reads the state back with
 * describe or lineTexts. In describe's text "*" marks the selected line, "-" means nothing is
 * selected, and the brackets hold the meanings on view. Mirror rebuilds the lines from the
 * notifications alone, so a late or misplaced notification shows up as a recorded fault or a
 * difference.
 */
#include "runfixture.h"

#include <algorithm>

namespace {

// Builds n entries with headwords w0 to w(n-1), each with the single meaning "m"; n = 3 gives w0,
// w1, w2. Distinct headwords in a known order let a random fill be compared with list order.
DrillList numbered(int n)
{
    DrillList list;
    list.reserve(size_t(n));
    for (int i = 0; i < n; ++i)
        list.emplace_back("w" + std::to_string(i), CWordData::StringArray{"m"}, 1);
    return list;
}

// Headwords in drill list order, duplicates kept; sorting this and the lines shows whether a fill
// is a permutation.
std::vector<std::string> headwords(const DrillList &list)
{
    std::vector<std::string> out;
    for (const CWordData &e : list)
        out.push_back(e.GetHeadword());
    return out;
}

// Follows the headword lines through the notifications alone, as a window's
// list model does, and checks each against the lists as it comes.
class Mirror : public RunListener
{
public:
    explicit Mirror(const RunLists &lists)
        : m_lists(lists)
        , lines(lineTexts(lists))
    {}
    // Held by reference, so the lists must outlive the mirror.
    const RunLists &m_lists;
    // Taken from the lists at construction, then changed only by the notifications; linesReset is
    // the one place where every line is read again.
    std::vector<std::string> lines;
    int selection = -1;
    std::vector<std::string> meanings;
    // Counts full re-reads, so a test can tell single-line steps from a reset.
    int resets = 0;
    QStringList faults;

    void linesAboutToReset() override { ++resets; }
    void linesReset() override { lines = lineTexts(m_lists); }
    void lineAboutToBeRemoved(int line) override
    {
        // Sent before the removal, so the lists must still hold exactly the mirrored count, and
        // the line must be one of them.
        if (m_lists.lineCount() != int(lines.size()) || line < 0 || line >= int(lines.size()))
            faults << QStringLiteral("removal of %1 announced after the fact").arg(line);
    }
    void lineRemoved(int line) override
    {
        // Applies the same removal to the mirror, after which both counts must agree again.
        lines.erase(lines.begin() + line);
        if (int(lines.size()) != m_lists.lineCount())
            faults << QStringLiteral("removal of %1 left %2 lines").arg(line).arg(m_lists.lineCount());
    }
    void selectionChanged() override { selection = m_lists.selection(); }
    void meaningsChanged() override { meanings = m_lists.meanings(); }
};

}  // namespace

class TestRunLists : public QObject
{
    Q_OBJECT

private slots:
    void fillAndAdvance_data()
    {
        // clang-format off
        QTest::addColumn<QString>("words");
        // Each line number is applied in turn to the lines as they then stand, so {0, 0, 0}
        // empties a, b, c one by one.
        QTest::addColumn<QList<int>>("removed");  // AdvanceWord lines, in turn
        QTest::addColumn<QString>("state");
        const QString abc = QStringLiteral("a:a1;a2|b:b1|c:c1");
        QTest::newRow("opens on the first headword") << abc << QList<int>{} << "*a,b,c [a1;a2]";
        QTest::newRow("line 0 goes, the next is shown") << abc << QList<int>{0} << "*b,c [b1]";
        QTest::newRow("a lower line goes, line 0 is shown") << abc << QList<int>{2} << "*a,b [a1;a2]";
        QTest::newRow("the last line goes: nothing selected or shown") << abc << QList<int>{0, 0, 0} << "- []";
        // With three lines, 3 is one past the end and -1 lies before the start; the state stays as
        // it was after the fill.
        QTest::newRow("lines out of range change nothing") << abc << QList<int>{3, -1} << "*a,b,c [a1;a2]";
        QTest::newRow("an entry without meanings shows no lines") << "a|b:b1" << QList<int>{} << "*a,b []";
        QTest::newRow("...also when it becomes line 0") << "b:b1|a" << QList<int>{0} << "*a []";
        QTest::newRow("a repeated headword shows the first entry's meanings")
            << "a:a1|a:a2|b:b1" << QList<int>{0} << "*a,b [a1]";
        QTest::newRow("empty drill list") << "" << QList<int>{} << "- []";
        QTest::newRow("empty drill list, advance") << "" << QList<int>{0} << "- []";
        // clang-format on
    }
    void fillAndAdvance()
    {
        QFETCH(QString, words);
        QFETCH(QList<int>, removed);
        SetClock clock;
        RunLists lists(makeList(words), false, clock);
        lists.fillAndShowFirst();
        for (int line : removed)
            lists.AdvanceWord(line);
        QTEST(describe(lists), "state");
    }

    // Enough words that many share a slot of the index: each headword finds
    // its first entry, a missing one finds none.
    void entryForAmongManyWords()
    {
        DrillList list = numbered(3000);
        // Adds 429 later duplicates (w0, w7, … w2996) whose meaning is "later"; entryFor must
        // still give each headword's first entry, whose meaning is "m".
        for (int i = 0; i < 3000; i += 7)
            list.emplace_back("w" + std::to_string(i), CWordData::StringArray{"later"}, 1);
        SetClock clock;
        RunLists lists(std::move(list), false, clock);
        for (int i = 0; i < 3000; ++i) {
            const CWordData *entry = lists.entryFor("w" + std::to_string(i));
            QVERIFY2(entry, qPrintable(QString::number(i)));
            std::string meanings;
            entry->forEachMeaning([&meanings](std::string_view m) { meanings += m; });
            QCOMPARE(meanings, std::string("m"));
        }
        // w3000 is one past the last headword, and the empty string is no headword at all.
        QVERIFY(!lists.entryFor("w3000"));
        QVERIFY(!lists.entryFor(""));
    }

    void fillLeavesNothingSelected()
    {
        SetClock clock;
        RunLists lists(makeList("a:a1|b:b1"), false, clock);
        lists.fillAndShowFirst();
        // A fill after fillAndShowFirst keeps the lines in list order but clears the selection to
        // -1.
        lists.FillWordList();
        QCOMPARE(lists.selection(), -1);
        QCOMPARE(lineTexts(lists), (std::vector<std::string>{"a", "b"}));
    }

    void showMeaningsAddsToTheShownOnes()
    {
        SetClock clock;
        RunLists lists(makeList("a:a1|b:b1;b2|a:a3"), false, clock);
        // ShowMeanings appends the meanings of the headword's first entry: b adds b1 and b2, a
        // adds a1 but not a3, and the unknown x adds nothing.
        lists.ShowMeanings("b");
        lists.ShowMeanings("a");
        lists.ShowMeanings("x");
        QCOMPARE(lists.meanings(), (std::vector<std::string>{"b1", "b2", "a1"}));
        lists.fillAndShowFirst();
        lists.selectAndShow(2);
        QCOMPARE(describe(lists), QStringLiteral("a,b,*a [a1]"));
    }

    void randomOrderListsEachEntryOnce_data()
    {
        // clang-format off
        QTest::addColumn<int>("n");
        QTest::newRow("1") << 1;
        QTest::newRow("2") << 2;
        QTest::newRow("100") << 100;
        QTest::newRow("100,000") << 100000;
        // clang-format on
    }
    void randomOrderListsEachEntryOnce()
    {
        QFETCH(int, n);
        SetClock clock;
        const DrillList words = numbered(n);
        RunLists lists(words, true, clock);
        lists.FillWordList();
        std::vector<std::string> lines = lineTexts(lists);
        // From 100 entries on, a shuffle that keeps list order is too unlikely to happen; with 1
        // or 2 entries, list order is itself a valid draw.
        if (n >= 100)
            QVERIFY(lines != headwords(words));
        std::vector<std::string> expected = headwords(words);
        // Comparing sorted copies proves that each headword appears once, with none lost or added.
        std::sort(lines.begin(), lines.end());
        std::sort(expected.begin(), expected.end());
        QCOMPARE(lines, expected);
    }

    void randomOrderFollowsTheSecond()
    {
        SetClock clock;
        RunLists lists(numbered(100), true, clock);
        lists.FillWordList();
        const std::vector<std::string> first = lineTexts(lists);
        // A refill at the same clock second, and a second RunLists over an equal list, draw the
        // same order; one second later the order differs.
        lists.FillWordList();
        QCOMPARE(lineTexts(lists), first);
        RunLists other(numbered(100), true, clock);
        other.FillWordList();
        QCOMPARE(lineTexts(other), first);
        clock.seconds += 1;
        lists.FillWordList();
        QVERIFY(lineTexts(lists) != first);
    }

    // A list model fed by the notifications alone stays equal to the lists,
    // and a step never makes it read every line again.
    void notificationsKeepAViewInStep()
    {
        SetClock clock;
        // Four lines in random order; c has no meanings, so its line shows an empty list.
        RunLists lists(makeList("a:a1|b:b1;b2|c|d:d1"), true, clock);
        Mirror mirror(lists);
        lists.setListener(&mirror);
        auto check = [&] {
            QVERIFY2(mirror.faults.isEmpty(), qPrintable(mirror.faults.join("; ")));
            QCOMPARE(mirror.lines, lineTexts(lists));
            QCOMPARE(mirror.selection, lists.selection());
            QCOMPARE(mirror.meanings, lists.meanings());
        };
        lists.fillAndShowFirst();
        check();
        lists.selectAndShow(2);
        check();
        // Removing 3, 0, 1 and 0 in turn empties all four lines through single-line notifications,
        // so the only reset counted is the first fill's.
        lists.AdvanceWord(3);
        check();
        lists.AdvanceWord(0);
        check();
        lists.AdvanceWord(1);
        lists.AdvanceWord(0);
        check();
        QCOMPARE(lists.lineCount(), 0);
        QCOMPARE(mirror.resets, 1);
        // Five seconds later a new fill re-reads every line, which counts the second reset.
        clock.seconds += 5;
        lists.fillAndShowFirst();
        check();
        QCOMPARE(mirror.resets, 2);
    }
};

QTEST_APPLESS_MAIN(TestRunLists)
#include "tst_runlists.moc"
