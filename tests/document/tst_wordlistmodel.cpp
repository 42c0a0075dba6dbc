// The word list model as any Qt view sees it: Qt's own model tester watches
// every change the model reports and checks each against the model's state.

#include "dictionary/wordmap.h"
#include "document/wordlistmodel.h"
#include "testutil.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <vector>

namespace {

using Step = std::function<void(WordListModel &, WordMap &)>;

// Collects a pointer to every entry the map holds, in whatever order forEach visits them; the
// expected lists show the model sorting them itself.
std::vector<const CWordData *> entriesOf(const WordMap &words)
{
    std::vector<const CWordData *> entries;
    words.forEach([&entries](const CWordData &e) { entries.push_back(&e); });
    return entries;
}

// Stores an entry with the single meaning "x" under the headword's code-page bytes and returns the
// reference SetAt gives back, which the steps hand to the model as a line's entry.
const CWordData &put(WordMap &words, const QString &headword)
{
    const std::string bytes = cp(headword);
    return words.SetAt(bytes, CWordData(bytes, {"x"}, 1));
}

}  // namespace

// Lets a std::function be stored in a QTest data column and fetched back with QFETCH.
Q_DECLARE_METATYPE(Step)

class TestWordListModel : public QObject
{
    Q_OBJECT

private slots:
    void changesAreReportedAsTheyHappen_data()
    {
        QTest::addColumn<Step>("step");
        QTest::addColumn<QStringList>("expected");

        // Czech order puts "č" after "c" and "ch" after every other "h" word, and letter case does
        // not move "Hora" ahead of "cesta".
        QTest::newRow("lines one by one, in Czech order") << Step([](WordListModel &m, WordMap &) {
            for (const char *t : {"chata", "hrad", "cesta", "Hora", "čaj"})
                m.addString(cp(QString::fromUtf8(t)));
        }) << QStringList{"cesta", "čaj", "Hora", "hrad", "chata"};
        QTest::newRow("entries at once, then more merged in") << Step([](WordListModel &m, WordMap &w) {
            put(w, QStringLiteral("pes"));
            put(w, QStringLiteral("kočka"));
            m.setEntries(entriesOf(w));
            // Entries added after setEntries are merged into place: "ara" goes first and "ryba"
            // last.
            std::vector<const CWordData *> more{&put(w, QStringLiteral("ryba")), &put(w, QStringLiteral("ara"))};
            m.addEntries(more);
        }) << QStringList{"ara", "kočka", "pes", "ryba"};
        QTest::newRow("an entry takes the line of its bytes") << Step([](WordListModel &m, WordMap &w) {
            // The entry added next for "pes" takes over this line rather than adding a second
            // "pes".
            m.addString("pes");
            m.addEntry(put(w, QStringLiteral("pes")));
            m.addEntry(put(w, QStringLiteral("les")));
        }) << QStringList{"les", "pes"};
        QTest::newRow("lines go by index and by entry") << Step([](WordListModel &m, WordMap &w) {
            const CWordData &pes = put(w, QStringLiteral("pes"));
            m.addEntry(pes);
            m.addEntry(put(w, QStringLiteral("les")));
            m.addString("den");
            // Sorted, the lines are den, les, pes, so index 0 removes "den"; removeEntry then
            // drops "pes", leaving only "les".
            m.deleteString(0);
            m.removeEntry(pes);
            m.deleteString(5);  // no such line: nothing happens
        }) << QStringList{"les"};
        QTest::newRow("reset, then filled again") << Step([](WordListModel &m, WordMap &w) {
            m.addString("a");
            m.resetContent();
            put(w, QStringLiteral("b"));
            m.setEntries(entriesOf(w));
        }) << QStringList{"b"};
    }

    void changesAreReportedAsTheyHappen()
    {
        QFETCH(Step, step);
        QFETCH(QStringList, expected);
        WordMap words;
        WordListModel model;
        // Fatal: any report that does not match the model's state fails here.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        step(model, words);
        // Requires that the rows were actually reported as inserted or reset; the tester alone
        // only checks reports that were made.
        QVERIFY(inserted.count() + reset.count() > 0);
        QStringList shown;
        // Reads the rows back through data(), as a view would.
        for (int row = 0; row < model.rowCount(); ++row)
            shown << model.data(model.index(row), Qt::DisplayRole).toString();
        QCOMPARE(shown, expected);
    }
};

QTEST_GUILESS_MAIN(TestWordListModel)
#include "tst_wordlistmodel.moc"
