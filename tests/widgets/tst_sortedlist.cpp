// The word list's model: its order against the collator's however the lines
// come in and whoever sorts them, its quick prefix search against a plain scan over every byte of
// the code page, and lines that refer to dictionary entries.
#include "dictionary/wordmap.h"
#include "document/lineorder.h"
#include "testutil.h"
#include "text/codepage.h"
#include "text/collation.h"
#include "view/dictview.h"
#include "widgets/sortedlistbox.h"

#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <random>
#include <set>
#include <thread>

namespace {

// Texts that stand at every kind of place in the order: each byte alone,
// before and after letters, doubled, with "c", "l" and "h" around it (the
// letters "ch" and "l·"), with accents and letter case, and words.
std::vector<std::string> everyByte()
{
    std::set<std::string> texts;
    for (int i = 0; i < 256; ++i) {
        const char b = char(i);
        for (std::string t : {std::string{b}, std::string{b, 'a'}, std::string{'a', b}, std::string{'c', b},
                              std::string{'C', b}, std::string{b, 'h'}, std::string{'l', b}, std::string{b, b},
                              std::string{b, 'c', 'h'}, std::string{'s', b, 'z'}})
            texts.insert(t);
    }
    return {texts.begin(), texts.end()};
}

std::vector<std::string> words(int n, unsigned seed)
{
    static const char letters[] = "aAbcCdeEfghHiIjklLmnoOprsStTuvyzZ\xe1\xc1\xe8\xc8\xec\xf8\x9a\x8a\x9e\xed\xe9\xf9"
                                  "\xe4\xdf\xb7 -'.";
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> length(0, 9);
    std::uniform_int_distribution<int> pick(0, int(sizeof(letters)) - 2);
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) {
        std::string w(size_t(length(rng)), ' ');
        for (char &c : w)
            c = letters[pick(rng)];
        out.push_back(w);
    }
    return out;
}

// A dictionary of these headwords, and its entries in the order given.
struct Entries
{
    explicit Entries(const std::vector<std::string> &texts)
    {
        map.InitHashTable(WordMap::bucketCountFor(int(texts.size())));
        for (const std::string &t : texts) {
            const std::string_view meaning = "m";
            const CWordData &stored = map.SetAt(t, map.makeEntry(t, {&meaning, 1}));
            if (std::find(order.begin(), order.end(), &stored) == order.end())
                order.push_back(&stored);
        }
    }
    std::vector<std::string> texts() const
    {
        std::vector<std::string> out;
        for (const CWordData *e : order)
            out.push_back(e->GetHeadword());
        return out;
    }

    WordMap map;
    std::vector<const CWordData *> order;
};

std::vector<std::string> lines(const WordListModel &model)
{
    std::vector<std::string> out;
    for (int i = 0; i < model.count(); ++i)
        out.push_back(model.text(i));
    return out;
}

// The order the collator gives, equal texts as they came.
std::vector<std::string> collatorOrder(const std::vector<std::string> &texts)
{
    const std::vector<std::string_view> views(texts.begin(), texts.end());
    std::vector<std::string> out;
    for (size_t i : Collation::sortOrder(views))
        out.push_back(texts[i]);
    return out;
}

CWordData entry(const QString &headword, const QString &meaning)
{
    return CWordData(cp(headword), {cp(meaning)}, 1);
}

// The first line in list order that begins with the prefix in any case.
int scanFor(const WordListModel &model, std::string_view prefix)
{
    for (int i = 0; i < model.count(); ++i) {
        const std::string &line = model.text(i);
        if (line.size() < prefix.size())
            continue;
        bool same = true;
        for (size_t k = 0; k < prefix.size() && same; ++k)
            same = CodePage::foldCase(static_cast<unsigned char>(line[k]))
                   == CodePage::foldCase(static_cast<unsigned char>(prefix[k]));
        if (same)
            return i;
    }
    return -1;
}

}  // namespace

class TestSortedList : public QObject
{
    Q_OBJECT

    // The two sets of lines that the tests of order and search run on.
    static void lineSets()
    {
        QTest::addColumn<bool>("ofEveryByte");
        QTest::newRow("every byte") << true;
        QTest::newRow("words") << false;
    }

private slots:
    // However the lines come in, at once, one by one or merged in, they
    // stand in the collator's order.
    void orderIsTheCollators_data() { lineSets(); }
    void orderIsTheCollators()
    {
        QFETCH(bool, ofEveryByte);
        const Entries entries(ofEveryByte ? everyByte() : words(3000, 7));
        const std::vector<std::string> expected = collatorOrder(entries.texts());

        WordListModel atOnce;
        atOnce.setEntries(entries.order);
        QCOMPARE(lines(atOnce), expected);

        WordListModel oneByOne;
        for (const CWordData *e : entries.order)
            oneByOne.addEntry(*e);
        QCOMPARE(lines(oneByOne), expected);

        WordListModel merged;
        const size_t half = entries.order.size() / 2;
        merged.setEntries({entries.order.begin(), entries.order.begin() + std::ptrdiff_t(half)});
        merged.addEntries({entries.order.begin() + std::ptrdiff_t(half), entries.order.end()});
        QCOMPARE(lines(merged), expected);

        // Sorted by two threads at once, as a start sorts them.
        LineSort shared(entries.order);
        std::thread helper([&shared] { shared.work(); });
        shared.work();
        helper.join();
        WordListModel presorted;
        presorted.setSortedEntries(shared.take(), shared.unkeyed());
        QCOMPARE(lines(presorted), expected);
    }

    // The quick search finds what a scan of every line finds, for every
    // byte as a prefix and every pair where one byte is a letter that case,
    // accents or "ch" make tricky.
    void findPrefixFindsWhatAScanFinds_data() { lineSets(); }
    void findPrefixFindsWhatAScanFinds()
    {
        QFETCH(bool, ofEveryByte);
        const Entries entries(ofEveryByte ? everyByte() : words(3000, 11));
        WordListModel model;
        model.setEntries(entries.order);
        // Else the search below is the scan it is checked against.
        QVERIFY(WordListModel::findsByHalving());
        std::vector<std::string> prefixes{"", "ch", "CH", "cH", "chc", "l\xb7", "L\xb7", "\xe1\x62", "s z"};
        for (int i = 0; i < 256; ++i) {
            prefixes.emplace_back(1, char(i));
            for (char first : {'c', 'C', 'l', 'a', '\xe1', '\x01', ' '})
                prefixes.push_back(std::string{first, char(i)});
        }
        for (const std::string &w : words(200, 5)) {
            for (size_t len = 1; len <= w.size(); ++len)
                prefixes.push_back(w.substr(0, len));
        }
        int found = 0;
        for (const std::string &p : prefixes) {
            const int expected = scanFor(model, p);
            QVERIFY2(model.findPrefix(p) == expected, qPrintable(QByteArray::fromStdString(p).toHex()));
            found += expected >= 0;
        }
        // Hundreds of the prefixes begin lines, and some begin none.
        QVERIFY(found > 300 && found < int(prefixes.size()));
    }

    // A real vocabulary of 86,000 Czech headwords, labels and symbols and
    // all, stands in the list in the collator's order, line for line.
    void realVocabularyInTheCollatorsOrder()
    {
        WorkDir dir;
        const FreeDict real = readFreeDict(QStringLiteral(FREEDICT_SCRIPT), QStringLiteral(FREEDICT_INDEX), dir.path());
        if (!real.installed)
            QSKIP("dict-freedict-eng-ces is not installed");
        QVERIFY2(real.error.isEmpty(), qPrintable(real.error));
        QVERIFY(real.headwords.size() > 50000);
        const Entries entries(real.headwords);
        WordListModel model;
        model.setEntries(entries.order);
        QStringList expected;
        for (const CWordData *e : entries.order)
            expected << CodePage::toUnicode(e->GetHeadword());
        Collation::sort(expected);
        QCOMPARE(model.count(), int(expected.size()));
        for (int n = 0; n < model.count(); ++n)
            QVERIFY2(model.displayText(n) == expected[n],
                     qPrintable(QStringLiteral("line %1: \"%2\", the collator has \"%3\"")
                                    .arg(n)
                                    .arg(model.displayText(n), expected[n])));
    }

    // Texts that sort equal but differ in their bytes (a byte the collator
    // ignores) are told apart by their entries.
    void equalKeysDifferentBytes()
    {
        const Entries entries({"ab",
                               "a\x01"
                               "b",
                               "a\x02"
                               "b",
                               "aa", "ac"});
        WordListModel model;
        model.setEntries(entries.order);
        QCOMPARE(lines(model), collatorOrder(entries.texts()));
        for (const std::string &t : entries.texts())
            QCOMPARE(model.text(model.findExact(t)), t);
        QCOMPARE(model.findExact("a\x03"
                                 "b"),
                 -1);

        model.removeEntry(*entries.map.find("a\x01"
                                            "b"));
        QCOMPARE(lines(model), collatorOrder({"ab",
                                              "a\x02"
                                              "b",
                                              "aa", "ac"}));
        model.removeEntry(*entries.map.find("ab"));
        QCOMPARE(lines(model), collatorOrder({"a\x02"
                                              "b",
                                              "aa", "ac"}));
    }

    // A line added as bare bytes takes the entry that comes for them later.
    void aLineOfBytesTakesItsEntry()
    {
        const Entries entries({"pes", "kocka"});
        WordListModel model;
        model.addString("pes");
        model.addString("ghost");
        QCOMPARE(model.addEntry(*entries.map.find("pes")), 1);
        QCOMPARE(model.count(), 2);
        // The line refers to the entry now: it goes with it.
        model.removeEntry(*entries.map.find("pes"));
        QCOMPARE(lines(model), std::vector<std::string>{"ghost"});
        model.deleteString(0);
        QCOMPARE(model.count(), 0);
    }

    // The window's list refers to the document's entries: whatever the
    // document does, the lines go before their entries do, and what stays
    // shows the dictionary as it is. (The sanitizer build sees any line that
    // outlives its entry.)
    void windowListFollowsTheDocument_data()
    {
        // clang-format off
        QTest::addColumn<QString>("step");
        for (const char *step : {"remove", "rename", "rename onto another", "new meanings", "new", "open another",
                                 "open a missing file", "merge", "leave"})
            QTest::newRow(step) << step;
        // clang-format on
    }
    void windowListFollowsTheDocument()
    {
        QFETCH(QString, step);
        ScriptedSession session;
        session.start();
        writeDictionary("zvirata.dct",
                        {{"pes", "dog"}, {"kočka", "cat"}, {"hroch", "hippo"}, {"chobotnice", "octopus"}});
        writeDictionary("dalsi.dct", {{"pes", "hound"}, {"žirafa", "giraffe"}});
        {
            CDictView view;
            view.resize(550, 300);
            view.show();
            DictDocument &doc = view.document();
            QVERIFY(doc.open("zvirata.dct").ok());
            SortedListBox *list = view.wordList();
            list->setCurSel(list->findStringExact("pes"));
            list->viewport()->repaint();

            if (step == "remove")
                QVERIFY(doc.removeWord("pes"));
            else if (step == "rename")
                doc.replaceWord("pes", entry("psisko", "doggy"));
            else if (step == "rename onto another")
                doc.replaceWord("pes", entry("hroch", "big"));
            else if (step == "new meanings")
                doc.setWord(entry("pes", "cur"));
            else if (step == "new")
                doc.newDictionary();
            else if (step == "open another")
                QVERIFY(doc.open("dalsi.dct").ok());
            else if (step == "open a missing file")
                QVERIFY(!doc.open("chybi.dct").ok());
            else if (step == "merge")
                QVERIFY(doc.merge("dalsi.dct").ok());
            else if (step == "leave")
                doc.setListener(nullptr);

            list->viewport()->repaint();
            QStringList headwords;
            doc.words().forEach(
                [&headwords](const CWordData &e) { headwords << CodePage::toUnicode(e.GetHeadword()); });
            Collation::sort(headwords);
            QCOMPARE(list->displayTexts(), step == "leave" ? QStringList() : headwords);
        }
        QCOMPARE(session.finish(), 0);
    }

    // The list as the user moves through it: keys to the focused list, a click
    // and the mouse wheel. Whatever becomes the selected line is in sight.
    void keysAndMouseReachTheLines_data()
    {
        // clang-format off
        QTest::addColumn<QString>("moves");  // keys by name, "click N" on the Nth line shown, "wheel"
        QTest::addColumn<QString>("selected");  // "page" is one line short of the lines shown
        QTest::newRow("down from nothing") << "Down" << "0";
        QTest::newRow("end from nothing") << "End" << "199";
        QTest::newRow("down, down") << "Down Down" << "1";
        QTest::newRow("up at the top") << "Down Up" << "0";
        QTest::newRow("down at the bottom") << "End Down" << "199";
        QTest::newRow("end, home") << "End Home" << "0";
        QTest::newRow("page down") << "Down PageDown" << "page";
        QTest::newRow("page down at the bottom") << "End PageDown" << "199";
        QTest::newRow("page up") << "End PageUp" << "199-page";
        QTest::newRow("click") << "click 3" << "3";
        QTest::newRow("wheel, click") << "wheel click 0" << "3";
        QTest::newRow("end, click") << "End click 0" << "top";
        // clang-format on
    }
    void keysAndMouseReachTheLines()
    {
        QFETCH(QString, moves);
        QFETCH(QString, selected);
        ScriptedSession session;
        session.start();
        QList<QStringList> rows;
        for (int i = 0; i < 200; ++i)
            rows.append({QStringLiteral("slovo%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("word")});
        writeDictionary("slova.dct", rows);
        {
            CDictView view;
            view.resize(550, 300);
            view.show();
            QVERIFY(QTest::qWaitForWindowExposed(&view));
            QVERIFY(view.document().open("slova.dct").ok());
            SortedListBox *list = view.wordList();
            QCOMPARE(list->GetCount(), 200);
            view.activateWindow();
            view.setFocus();
            QTRY_COMPARE(QApplication::focusWidget(), list);
            const QRect first = list->visualRect(list->model()->index(0, 0));
            QVERIFY(first.height() > 0);
            const int shown = list->viewport()->height() / first.height();
            QVERIFY2(shown > 2 && shown < 100, qPrintable(QString::number(shown)));
            // Once laid out, the scroll bar goes as far as a last page full of lines.
            QTRY_COMPARE(list->verticalScrollBar()->maximum(), 200 - shown);

            const QStringList steps = moves.split(QLatin1Char(' '));
            for (qsizetype i = 0; i < steps.size(); ++i) {
                if (steps[i] == QLatin1String("click")) {
                    const QModelIndex at = list->indexAt(QPoint(5, 1));
                    QVERIFY(at.isValid());
                    const int row = at.row() + steps[++i].toInt();
                    const QRect r = list->visualRect(list->model()->index(row, 0));
                    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
                } else if (steps[i] == QLatin1String("wheel")) {
                    const QPointF at = list->viewport()->rect().center();
                    QWheelEvent wheel(at, list->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                                      Qt::NoModifier, Qt::NoScrollPhase, false);
                    QApplication::sendEvent(list->viewport(), &wheel);
                } else {
                    static const QHash<QString, Qt::Key> keys{
                        {"Down", Qt::Key_Down},     {"Up", Qt::Key_Up},     {"PageDown", Qt::Key_PageDown},
                        {"PageUp", Qt::Key_PageUp}, {"Home", Qt::Key_Home}, {"End", Qt::Key_End}};
                    QVERIFY2(keys.contains(steps[i]), qPrintable(steps[i]));
                    QTest::keyClick(QApplication::focusWidget(), keys.value(steps[i]));
                }
            }
            const int top = list->indexAt(QPoint(5, 1)).row();
            const int page = shown - 1;
            const int expected = selected == QLatin1String("page")       ? page
                                 : selected == QLatin1String("199-page") ? 199 - page
                                 : selected == QLatin1String("top")      ? top
                                                                         : selected.toInt();
            QCOMPARE(list->getCurSel(), expected);
            const QRect line = list->visualRect(list->model()->index(expected, 0));
            QVERIFY2(list->viewport()->rect().contains(line), qPrintable(moves));
            QCOMPARE(list->indexAt(line.center()).row(), expected);
            if (expected == 199)
                QCOMPARE(top, 200 - shown);  // the last line at the bottom, the page full
        }
        QCOMPARE(session.finish(), 0);
    }

    // Lines take the height of the font: a larger one makes every line taller
    // and fewer of them fit.
    void linesFollowTheFont()
    {
        ScriptedSession session;
        session.start();
        writeDictionary("zvirata.dct", {{"pes", "dog"}, {"kočka", "cat"}});
        {
            CDictView view;
            view.resize(550, 300);
            view.show();
            QVERIFY(view.document().open("zvirata.dct").ok());
            SortedListBox *list = view.wordList();
            const int before = list->visualRect(list->model()->index(1, 0)).top();
            QFont larger = list->font();
            larger.setPointSizeF(larger.pointSizeF() * 3);
            list->setFont(larger);
            const QRect second = list->visualRect(list->model()->index(1, 0));
            QVERIFY2(second.top() > 2 * before, qPrintable(QStringLiteral("%1 %2").arg(before).arg(second.top())));
            QCOMPARE(list->indexAt(second.center()).row(), 1);
        }
        QCOMPARE(session.finish(), 0);
    }
};

QTEST_MAIN(TestSortedList)
#include "tst_sortedlist.moc"
