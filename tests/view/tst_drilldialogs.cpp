// The drill windows as the user meets them: Alt+U and Alt+Z through the
// set-up, the questions about missing words and the run dialogs, with every
// answer scripted and the run timer stepped by hand.
#include "../drill/runfixture.h"
#include "guitestutil.h"
#include "platform/sortedlistbox.h"
#include "platform/widelistbox.h"
#include "view/dictview.h"
#include "view/learndlg.h"
#include "view/testdlg.h"

#include <QApplication>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>

using namespace testutil;
using platform::Script;
using runfixture::SetClock;
using runfixture::SteppedTimer;

namespace {

// Topic file body: bracketed lines name topics and the lines under them are their headwords. "pes"
// sits under two topics and "jídlo" starts in lower case, so the set-up tests can check ordering
// and repeats. start() passes it through cp() before writing it.
const QByteArray kTopics = "[Zvířata]\r\npes\r\nkočka\r\n[Barvy]\r\nmodrá\r\npes\r\n[jídlo]\r\nchléb\r\n";

// Collects the column-0 display text of every model row, top to bottom; an empty model gives an
// empty list.
QStringList lines(const QListView *view)
{
    QStringList out;
    for (int i = 0; i < view->model()->rowCount(); ++i)
        out << view->model()->index(i, 0).data().toString();
    return out;
}

// Row of the first selected index, or -1 when nothing is selected, so "no selection" is never
// mistaken for row 0.
int selectedLine(const QListView *view)
{
    const QModelIndexList rows = view->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.constFirst().row();
}

// Texts of every item in widget order, checked or not.
QStringList checkItems(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// Ticks the named topics the way a user does: arrow keys and Space to the
// list that has the focus.
void tick(QDialog &d, const QStringList &topics)
{
    // The list must already hold the keyboard focus once the dialog is active; QTRY_COMPARE waits
    // for the focus to arrive rather than failing at once.
    auto *list = d.findChild<QListWidget *>("topicChecks");
    QApplication::setActiveWindow(&d);
    QTRY_COMPARE(QApplication::focusWidget(), list);
    const QStringList items = checkItems(list);
    for (const QString &t : topics) {
        const int target = items.indexOf(t);
        QVERIFY2(target >= 0, qPrintable(t));
        // Home before each topic makes the number of Down presses equal the item's index, whatever
        // item the previous tick left current. For example, "Barvy" at index 0 gets no Down at
        // all.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home);
        for (int i = 0; i < target; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        // Space toggles the item, so a topic named twice in the list would be unchecked again and
        // fail this comparison.
        QCOMPARE(list->item(target)->checkState(), Qt::Checked);
    }
}

// Finds the button by object name; a missing button fails with that name as the message.
void click(QDialog &d, const char *button)
{
    auto *b = d.findChild<QPushButton *>(button);
    QVERIFY2(b, button);
    QTest::mouseClick(b, Qt::LeftButton);
}

// Item views take mouse input on their viewport, so the click goes there at the centre of the
// row's visual rectangle.
void clickLine(QListView *view, int row)
{
    const QRect r = view->visualRect(view->model()->index(row, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, r.center());
}

} // namespace

// Each test runs between init(), which starts the scripted session, and cleanup(), which destroys
// the view and requires finish() to return 0.
class TestDrillDialogs : public QObject
{
    Q_OBJECT

    ScriptedSession m_session;
    // Reset in cleanup before the session is checked, so the view is gone by the time finish()
    // runs.
    std::unique_ptr<CDictView> m_view;

    // Writes a three-headword dictionary ("pes" with two meanings) and an ini naming it as
    // LastFile. It also writes the topic file, then creates the view and calls OnCreate, so
    // OnCreate only runs after all files exist.
    CDictView &start(const QByteArray &topics = kTopics)
    {
        writeDictionary("zvirata.dct", {{"pes", "dog", "hound"}, {"kočka", "cat"}, {"modrá", "blue"}});
        writeFile("vokarel.ini", "[Vokarel]\r\nLastFile=zvirata.dct\r\n");
        // An empty argument leaves temata.txt unwritten, which noTopicFile relies on.
        if (!topics.isEmpty())
            writeFile("temata.txt", QByteArray::fromStdString(cp(QString::fromUtf8(topics))));
        m_view = std::make_unique<CDictView>();
        m_view->OnCreate();
        return *m_view;
    }

    // The run dialog's headword lines, read when it opens; then "Konec".
    std::function<void(QDialog &)> readRun(QStringList &seen, QString &caption)
    {
        // Captures by reference, so seen and caption must outlive the run dialog; the callers'
        // locals do, because the dialog finishes inside OnTesting or OnLearning before they are
        // read.
        return [&seen, &caption](QDialog &d) {
            caption = d.windowTitle();
            seen = lines(d.findChild<QListView *>("wordList"));
            click(d, "endButton");
        };
    }

private slots:
    void init() { m_session.start(); }
    void cleanup()
    {
        m_view.reset();
        QCOMPARE(m_session.finish(), 0);
    }

    void setUp_data()
    {
        QTest::addColumn<bool>("testing");
        QTest::addColumn<QStringList>("ticked");
        QTest::addColumn<QStringList>("drilled");
        // With nothing ticked the run dialog still opens, just with no lines.
        QTest::newRow("learning, nothing ticked: empty run") << false << QStringList() << QStringList();
        // Topics in Czech list order, not file order; a word under two topics twice.
        QTest::newRow("testing, two topics") << true << QStringList{"Zvířata", "Barvy"}
                                             << QStringList{"modrá", "pes", "pes", "kočka"};
        // A single topic keeps the file order of its headwords.
        QTest::newRow("learning, one topic") << false << QStringList{"Zvířata"} << QStringList{"pes", "kočka"};
    }
    // Two scripts are queued in the order the dialogs open, set-up first and run second; the
    // command then plays both.
    void setUp()
    {
        QFETCH(bool, testing);
        QFETCH(QStringList, ticked);
        QFETCH(QStringList, drilled);
        CDictView &v = start();
        QString setupCaption;
        QStringList offered;
        int speed = 0;
        bool inOrder = false;
        // The defaults are read before tick() runs, so speed and inOrder describe the dialog as it
        // opened.
        Script::queueDialog([&](QDialog &d) {
            setupCaption = d.windowTitle();
            offered = checkItems(d.findChild<QListWidget *>("topicChecks"));
            speed = d.findChild<QSlider *>("speed")->value();
            inOrder = d.findChild<QRadioButton *>("inOrder")->isChecked();
            QCOMPARE(d.findChild<QSlider *>("speed")->minimum(), 500);
            QCOMPARE(d.findChild<QSlider *>("speed")->maximum(), 3500);
            tick(d, ticked);
            // Enter confirms, as the default button does.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        });
        QStringList seen;
        QString runCaption;
        Script::queueDialog(readRun(seen, runCaption));
        // The same set-up serves both commands; only the captions differ, as the comparisons below
        // show.
        if (testing)
            v.OnTesting();
        else
            v.OnLearning();
        QCOMPARE(setupCaption, testing ? QStringLiteral("Vyberte temata pro Zkouseni.")
                                       : QStringLiteral("Vyberte temata pro uceni."));
        // File order is Zvířata, Barvy, jídlo, yet the list comes sorted with the lower-case
        // "jídlo" in the middle, so case does not decide the order.
        QCOMPARE(offered, (QStringList{"Barvy", "jídlo", "Zvířata"}));
        QCOMPARE(speed, 2000);
        QVERIFY(inOrder);
        QCOMPARE(runCaption, testing ? QStringLiteral("Zkoušení") : QStringLiteral("Učení"));
        QCOMPARE(seen, drilled);
        // Every ticked word exists in the dictionary, so no question is asked and the document
        // stays unmodified.
        QVERIFY(Script::messages().isEmpty());
        QVERIFY(!v.document().IsModified());
    }

    void cancelledSetUpRunsNothing()
    {
        CDictView &v = start();
        Script::queueDialog([](QDialog &d) { click(d, "cancelButton"); });
        v.OnLearning();
        // Only the set-up ran: Cancel opens no run dialog.
        QCOMPARE(Script::dialogsRun(), 1);
    }

    void noTopicFile()
    {
        CDictView &v = start(QByteArray());
        // Seeded with "x" so that the empty comparisons prove the script overwrote the value
        // instead of never running.
        QStringList offered{"x"};
        Script::queueDialog([&](QDialog &d) {
            offered = checkItems(d.findChild<QListWidget *>("topicChecks"));
            click(d, "okButton");
        });
        QStringList seen{"x"};
        QString caption;
        Script::queueDialog(readRun(seen, caption));
        v.OnTesting();
        QCOMPARE(offered, QStringList());
        QCOMPARE(seen, QStringList());
        QVERIFY(Script::messages().isEmpty());
    }

    // The topic file goes between opening and OK: the run gets what was
    // collected (nothing) at the speed the set-up opened with.
    void topicFileGoneAtOk()
    {
        CDictView &v = start();
        Script::queueDialog([&](QDialog &d) {
            tick(d, {"Barvy"});
            d.findChild<QSlider *>("speed")->setValue(3000);
            // The file vanishes while the set-up is still open; QVERIFY fails the test if the
            // removal itself fails.
            QVERIFY(QFile::remove("temata.txt"));
            click(d, "okButton");
        });
        // Seeded so the empty comparison shows the run dialog really opened with no lines.
        QStringList seen{"x"};
        QString caption;
        Script::queueDialog(readRun(seen, caption));
        v.OnLearning();
        QCOMPARE(seen, QStringList());
    }

    // A word the dictionary lacks: the question, then the headword dialog
    // preset with it; the word is stored like a new headword (list line and
    // the caption's "*" at once) and drilled under the name the user left.
    void missingWordIsAdded()
    {
        // "kůň" is absent from the dictionary and listed twice, "pes" is present. Five dialogs
        // follow: set-up, question, headword dialog, second question, run.
        CDictView &v = start("[Nová]\r\nkůň\r\npes\r\nkůň\r\n");
        Script::queueDialog([&](QDialog &d) {
            tick(d, {"Nová"});
            click(d, "okButton");
        });
        QString question, caption;
        QStringList buttons;
        Script::queueDialog([&](QDialog &d) {
            caption = d.windowTitle();
            question = d.findChild<QLabel *>("questionText")->text();
            // Every button's text in child order, checked against the four expected labels below.
            for (QPushButton *b : d.findChildren<QPushButton *>())
                buttons << b->text();
            // Yes is the default button, so Enter in the question means yes.
            QVERIFY(d.findChild<QPushButton *>("yesButton")->isDefault());
            click(d, "yesButton");
        });
        QString preset;
        Script::queueDialog([&](QDialog &d) {
            preset = d.findChild<QLineEdit *>("editWord")->text();
            QCOMPARE(d.findChild<QPlainTextEdit *>("editMeanings")->toPlainText(), QString());
            // fillWordDialog returns a callable, invoked at once on this dialog, and changes the
            // headword before confirming.
            fillWordDialog("kůň bělouš", "white horse")(d);
        });
        // The second "kůň" is still missing (it was renamed): asked again, "Ne".
        Script::queueDialog([](QDialog &d) { click(d, "noButton"); });
        QStringList seen;
        QString runCaption;
        Script::queueDialog(readRun(seen, runCaption));
        v.OnTesting();
        QCOMPARE(caption, QStringLiteral("Otázka"));
        QCOMPARE(question, QStringLiteral("Heslo kůň neni ve vokarelu,chcete ho pridat ?"));
        QCOMPARE(buttons, (QStringList{"Ano", "Ne", "Ano všem", "Ne všem"}));
        QCOMPARE(preset, QStringLiteral("kůň"));
        // The renamed word is drilled under its new name, and the declined second "kůň" is
        // dropped, leaving "pes".
        QCOMPARE(seen, (QStringList{"kůň bělouš", "pes"}));
        QCOMPARE(meaningsOf(v.document().Words(), "kůň bělouš"), QStringList{"white horse"});
        QVERIFY(v.wordList()->displayTexts().contains("kůň bělouš"));
        // The trailing "*" in the view caption marks the document as modified.
        QCOMPARE(v.windowTitle(), QStringLiteral("Vokarel - zvirata.dct*"));
    }

    // "Ano všem" asks no more; the headword dialog of each word still comes,
    // and cancelling one skips only that word. Esc counts as "Ne".
    void answersForAll_data()
    {
        // dialogs counts the questions and headword dialogs between set-up and run. Yes to all
        // gives 3 (question, "a" filled, "b" cancelled), no to all gives 1, and Escape gives 2
        // (question for "a", then "Ne" for "b").
        QTest::addColumn<QString>("first");
        QTest::addColumn<int>("dialogs");
        QTest::addColumn<QStringList>("drilled");
        QTest::newRow("yes to all") << "yesToAllButton" << 3 << QStringList{"a", "pes"};
        QTest::newRow("no to all") << "noToAllButton" << 1 << QStringList{"pes"};
        QTest::newRow("escape") << "" << 2 << QStringList{"pes"};
    }
    void answersForAll()
    {
        QFETCH(QString, first);
        QFETCH(int, dialogs);
        QFETCH(QStringList, drilled);
        // "a" and "b" are missing, "pes" exists, so the question first comes up for "a".
        CDictView &v = start("[T]\r\na\r\nb\r\npes\r\n");
        Script::queueDialog([&](QDialog &d) {
            tick(d, {"T"});
            click(d, "okButton");
        });
        Script::queueDialog([&](QDialog &d) {
            // An empty name stands for pressing Escape in the question.
            if (first.isEmpty())
                QTest::keyClick(&d, Qt::Key_Escape);
            else
                click(d, first.toLatin1().constData());
        });
        if (first == "yesToAllButton") {
            Script::queueDialog(fillWordDialog("a", "A"));
            Script::queueDialog([](QDialog &d) { click(d, "cancelButton"); });
        } else if (first.isEmpty()) {
            Script::queueDialog([](QDialog &d) { click(d, "noButton"); });
        }
        QStringList seen;
        QString caption;
        Script::queueDialog(readRun(seen, caption));
        v.OnLearning();
        // The 2 added covers the set-up and the run dialog.
        QCOMPARE(Script::dialogsRun(), dialogs + 2);
        QCOMPARE(seen, drilled);
    }

    void learningDialog()
    {
        SteppedTimer timer;
        SetClock clock;
        // Per the assertions, "a" carries a1 and a2 while "b" and "c" carry one meaning each.
        // After Start, each 1000 of stepped time removes the front headword.
        CLearnDlg d(runfixture::makeList("a:a1;a2|b:b1|c:c1"), {1000, false}, &timer, clock);
        // SteppedTimer fires only on advance(), and its expiry is wired to OnTimer by hand.
        timer.onExpiry = [&d] { d.OnTimer(); };
        d.show();
        auto *words = d.findChild<QListView *>("wordList");
        auto *meanings = d.findChild<CWideListBox *>("meanings");
        auto *start = d.findChild<QPushButton *>("startButton");
        auto *pause = d.findChild<QPushButton *>("pauseButton");
        auto *restore = d.findChild<QPushButton *>("restoreButton");
        QCOMPARE(lines(words), (QStringList{"a", "b", "c"}));
        QCOMPARE(selectedLine(words), 0);
        QCOMPARE(meanings->Texts(), (QStringList{"a1", "a2"}));
        QVERIFY(start->isEnabled() && !pause->isEnabled() && restore->isEnabled());
        QCOMPARE(d.findChild<QPushButton *>("nextButton")->text(), QStringLiteral("Dalsi"));

        // The user cannot pick another headword.
        clickLine(words, 2);
        QCOMPARE(selectedLine(words), 0);
        QCOMPARE(meanings->Texts(), (QStringList{"a1", "a2"}));

        QTest::mouseClick(start, Qt::LeftButton);
        QVERIFY(!start->isEnabled() && pause->isEnabled() && !restore->isEnabled());
        // One interval drops "a" and shows the meanings of "b".
        timer.advance(1000);
        QCOMPARE(lines(words), (QStringList{"b", "c"}));
        QCOMPARE(meanings->Texts(), QStringList{"b1"});
        QTest::mouseClick(pause, Qt::LeftButton);
        QCOMPARE(pause->text(), QStringLiteral("Pokracovat"));
        // While paused, even five intervals remove nothing.
        timer.advance(5000);
        QCOMPARE(lines(words), (QStringList{"b", "c"}));
        QTest::mouseClick(pause, Qt::LeftButton);
        QCOMPARE(pause->text(), QStringLiteral("Pozastavit"));
        // After resuming, 2000 is two intervals, which drop "b" and "c"; the buttons return to
        // their state before Start.
        timer.advance(2000);
        QCOMPARE(lines(words), QStringList());
        QVERIFY(meanings->Texts().isEmpty());
        QVERIFY(start->isEnabled() && !pause->isEnabled() && restore->isEnabled());
        // Restore brings back the full list with the first line selected.
        QTest::mouseClick(restore, Qt::LeftButton);
        QCOMPARE(lines(words), (QStringList{"a", "b", "c"}));
        QCOMPARE(selectedLine(words), 0);
    }

    // A meaning wider than its list scrolls to its end plus three borders.
    void wideMeaningScrolls()
    {
        CWideListBox list;
        list.resize(80, 100);
        list.AddString("short");
        // The extent with only the short string, compared again after the wide one is deleted.
        const int narrow = list.MaxExtent();
        const QString wide(60, 'w');
        list.AddString(wide);
        // Expected extent: the wide string's pixel advance in the list's font plus 3.
        const int w = QFontMetrics(list.font()).horizontalAdvance(wide) + 3;
        QCOMPARE(list.MaxExtent(), w);
        list.show();
        // The extent exceeds the 80-pixel width, so the horizontal scroll bar gets a positive
        // maximum once shown.
        QVERIFY(list.horizontalScrollBar()->maximum() > 0);
        // The call reports 1 here, and the extent falls back to the short string's value.
        QCOMPARE(list.DeleteString(1), 1);
        QCOMPARE(list.MaxExtent(), narrow);
        list.ResetContent();
        QCOMPARE(list.MaxExtent(), 0);
    }

    void testingDialog()
    {
        SteppedTimer timer;
        SetClock clock;
        // The meaning of "pes" holds a comma and a parenthesis, and the typed answer below matches
        // a part of it.
        CTestDlg d(runfixture::makeList("pes:pes, čokl (hanlivě)|b:b1|c:c1"), {1500, false}, &timer, clock);
        timer.onExpiry = [&d] { d.OnTimer(); };
        d.show();
        QApplication::setActiveWindow(&d);
        auto *words = d.findChild<QListView *>("wordList");
        auto *meanings = d.findChild<CWideListBox *>("meanings");
        auto *answer = d.findChild<QLineEdit *>("answer");
        auto *score = d.findChild<QLabel *>("score");
        const QList<QPushButton *> four = {d.findChild<QPushButton *>("knowButton"),
                                           d.findChild<QPushButton *>("dontKnowButton"),
                                           d.findChild<QPushButton *>("showButton"),
                                           d.findChild<QPushButton *>("tryButton")};
        auto fourEnabled = [&four] {
            return std::all_of(four.begin(), four.end(), [](QPushButton *b) { return b->isEnabled(); });
        };
        // The answer box starts with the focus, so the key clicks below reach it.
        QTRY_COMPARE(QApplication::focusWidget(), answer);
        QCOMPARE(score->text(), QStringLiteral("Správně: 0  Špatně: 0"));
        QCOMPARE(score->accessibleName(), score->text());
        // The meanings are loaded but hidden until a wrong answer or Show.
        QVERIFY(!meanings->isVisible());
        QCOMPARE(meanings->Texts(), QStringList{"pes, čokl (hanlivě)"});
        // With no default or auto-default button, Enter stays with the answer box and no button is
        // clicked.
        for (QPushButton *b : four)
            QVERIFY(!b->isDefault() && !b->autoDefault());

        // Typed, then Enter to the focused widget: tried, not the end.
        answer->setText(QStringLiteral(" čokl"));
        // The leading space in " čokl" still counts as right.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(d.isVisible());
        QCOMPARE(score->text(), QStringLiteral("Správně: 1  Špatně: 0"));
        QCOMPARE(lines(words), (QStringList{"b", "c"}));
        // The box keeps its text, all selected, so the next answer replaces it.
        QCOMPARE(answer->selectedText(), QStringLiteral(" čokl"));
        QCOMPARE(QApplication::focusWidget(), answer);

        // A wrong answer shows the meanings for one interval, the four buttons off.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // The kept " čokl" is now answered against "b", which counts as wrong.
        QCOMPARE(score->text(), QStringLiteral("Správně: 1  Špatně: 1"));
        QVERIFY(meanings->isVisible());
        QCOMPARE(meanings->Texts(), QStringList{"b1"});
        QVERIFY(std::none_of(four.begin(), four.end(), [](QPushButton *b) { return b->isEnabled(); }));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);  // nothing while it shows
        QCOMPARE(score->text(), QStringLiteral("Správně: 1  Špatně: 1"));
        // After one interval the meanings hide, the buttons come back and "b" is gone.
        timer.advance(1500);
        QVERIFY(!meanings->isVisible());
        QVERIFY(fourEnabled());
        QCOMPARE(lines(words), QStringList{"c"});

        // Text the code page cannot hold is refused, nothing counted.
        answer->setText(QStringLiteral("кот"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // The refusal is a message listing the characters it cannot store; the score is unchanged.
        QCOMPARE(Script::messageTexts(), QStringList{"Text obsahuje znaky, ktere vokarel neumi ulozit: к о т"});
        QCOMPARE(score->text(), QStringLiteral("Správně: 1  Špatně: 1"));

        // Show only reveals the meanings; "Vím" then counts right for "c" and empties the list.
        QTest::mouseClick(four[2], Qt::LeftButton);  // "Zobrazit"
        QVERIFY(meanings->isVisible());
        QTest::mouseClick(four[0], Qt::LeftButton);  // "Vím"
        QCOMPARE(score->text(), QStringLiteral("Správně: 2  Špatně: 1"));
        QVERIFY(lines(words).isEmpty());
        QVERIFY(!meanings->isVisible());
        // The test is over: only "Konec" acts.
        QTest::mouseClick(four[1], Qt::LeftButton);
        QCOMPARE(score->text(), QStringLiteral("Správně: 2  Špatně: 1"));
        // Konec closes the dialog.
        QTest::mouseClick(d.findChild<QPushButton *>("endButton"), Qt::LeftButton);
        QVERIFY(!d.isVisible());
    }

    // A lower line clicked becomes the headword asked; answered, it goes.
    void testingALowerLine()
    {
        SteppedTimer timer;
        SetClock clock;
        CTestDlg d(runfixture::makeList("a:a1|b:b1|c:c1"), {1000, false}, &timer, clock);
        d.show();
        auto *words = d.findChild<QListView *>("wordList");
        // Unlike the learning dialog, the testing dialog lets a click pick another line and shows
        // that line's meanings.
        clickLine(words, 2);
        QCOMPARE(selectedLine(words), 2);
        QCOMPARE(d.findChild<CWideListBox *>("meanings")->Texts(), QStringList{"c1"});
        QTest::mouseClick(d.findChild<QPushButton *>("knowButton"), Qt::LeftButton);
        QCOMPARE(lines(words), (QStringList{"a", "b"}));
        // After the answer the clicked line is removed and the selection returns to the first
        // line.
        QCOMPARE(selectedLine(words), 0);
    }

    void accessibleNames()
    {
        SteppedTimer timer;
        SetClock clock;
        CTestDlg test(runfixture::makeList("a:a1"), {1000, false}, &timer, clock);
        CLearnDlg learn(runfixture::makeList("a:a1"), {1000, false}, &timer, clock);
        // The dialogs are never shown; only their widget trees are inspected, with the object name
        // as the failure text.
        for (QDialog *d : {static_cast<QDialog *>(&test), static_cast<QDialog *>(&learn)}) {
            for (QWidget *w : d->findChildren<QWidget *>()) {
                if (qobject_cast<QPushButton *>(w) || qobject_cast<QAbstractItemView *>(w) || qobject_cast<QLineEdit *>(w))
                    QVERIFY2(!w->accessibleName().isEmpty(), qPrintable(w->objectName()));
            }
            QCOMPARE(d->findChild<QWidget *>("wordList")->accessibleName(), QStringLiteral("Hesla"));
            QCOMPARE(d->findChild<QWidget *>("meanings")->accessibleName(), QStringLiteral("Významy"));
        }
    }
};

// QTEST_MAIN creates the QApplication that the widgets need and runs every private slot as a test.
QTEST_MAIN(TestDrillDialogs)
#include "tst_drilldialogs.moc"
