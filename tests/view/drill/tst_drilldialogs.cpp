// The drill windows as the user meets them: Alt+U and Alt+Z through the
// set-up, the questions about missing words and the run dialogs, with every
// answer scripted and the run timer stepped by hand.
#include "drill/runfixture.h"
#include "guitestutil.h"
#include "view/dictview.h"
#include "view/drill/drillsetupdlg.h"
#include "view/drill/learndlg.h"
#include "view/drill/questiondlg.h"
#include "view/drill/testdlg.h"
#include "widgets/sortedlistbox.h"
#include "widgets/widelistbox.h"

#include <QAccessible>
#include <QApplication>
#include <QKeySequence>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>

using Script = Platform::Script;

namespace {

const QByteArray kTopics = "[Zvířata]\r\npes\r\nkočka\r\n[Barvy]\r\nmodrá\r\npes\r\n[jídlo]\r\nchléb\r\n";

QStringList lines(const QListView *view)
{
    QStringList out;
    for (int i = 0; i < view->model()->rowCount(); ++i)
        out << view->model()->index(i, 0).data().toString();
    return out;
}

int selectedLine(const QListView *view)
{
    const QModelIndexList rows = view->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.constFirst().row();
}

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
    auto *list = d.findChild<QListWidget *>("topicChecks");
    QApplication::setActiveWindow(&d);
    QTRY_COMPARE(QApplication::focusWidget(), list);
    const QStringList items = checkItems(list);
    for (const QString &t : topics) {
        const int target = items.indexOf(t);
        QVERIFY2(target >= 0, qPrintable(t));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home);
        for (int i = 0; i < target; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QCOMPARE(list->item(target)->checkState(), Qt::Checked);
    }
}

void click(QDialog &d, const char *button)
{
    auto *b = d.findChild<QPushButton *>(button);
    QVERIFY2(b, button);
    QTest::mouseClick(b, Qt::LeftButton);
}

// Every button, and every label that leads to a control, pressed with
// Alt+letter: each has its letter, and no two share one. Hidden buttons
// count: they show up in another state of the same dialog.
void checkMnemonics(QDialog &d)
{
    QHash<QString, QString> owner;
    for (QWidget *w : d.findChildren<QWidget *>()) {
        QString text;
        if (auto *b = qobject_cast<QAbstractButton *>(w))
            text = b->text();
        else if (auto *l = qobject_cast<QLabel *>(w); l && l->buddy())
            text = l->text();
        else
            continue;
        const QString key = QKeySequence::mnemonic(text).toString().toLower();
        QVERIFY2(!key.isEmpty(), qPrintable(d.windowTitle() + ": no mnemonic in " + text));
        QVERIFY2(!owner.contains(key),
                 qPrintable(d.windowTitle() + ": " + key + " for both " + owner.value(key) + " and " + text));
        owner.insert(key, text);
    }
    QVERIFY(owner.size() >= 5);
}

// A key as the keyboard gives it: to the widget with the focus.
void press(QWidget &window, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QApplication::setActiveWindow(&window);
    QVERIFY(QApplication::focusWidget());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifiers);
}

// Alt+letter on a button clicks it after a short animation: waits for the click.
void pressMnemonic(QWidget &window, QAbstractButton *button, int key)
{
    QSignalSpy clicked(button, &QAbstractButton::clicked);
    press(window, key, Qt::AltModifier);
    QVERIFY2(clicked.count() == 1 || clicked.wait(), qPrintable(button->objectName()));
}

// A run dialog shown and active, its timer stepped by hand, in list order.
template<typename Dialog>
struct Driven
{
    SteppedTimer timer;
    SetClock clock;
    Dialog d;

    Driven(const QString &words, int interval)
        : d(makeList(words), {interval, false}, &timer, clock)
    {
        timer.onExpiry = [this] { d.OnTimer(); };
        d.show();
        QApplication::setActiveWindow(&d);
    }
};

void clickLine(QListView *view, int row)
{
    const QRect r = view->visualRect(view->model()->index(row, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, r.center());
}

}  // namespace

class TestDrillDialogs : public QObject
{
    Q_OBJECT

    ScriptedSession m_session;
    std::unique_ptr<CDictView> m_view;

    CDictView &start(const QByteArray &topics = kTopics)
    {
        writeDictionary("zvirata.dct", {{"pes", "dog", "hound"}, {"kočka", "cat"}, {"modrá", "blue"}});
        writeFile("vokarel.ini", "[Vokarel]\r\nLastFile=zvirata.dct\r\n");
        if (!topics.isEmpty())
            writeFile("temata.txt", QByteArray::fromStdString(cp(QString::fromUtf8(topics))));
        m_view = std::make_unique<CDictView>();
        startWith([&](StartLoad &load) { m_view->onCreate(load); });
        return *m_view;
    }

    // The run dialog's headword lines, read when it opens; then "Konec".
    std::function<void(QDialog &)> readRun(QStringList &seen, QString &caption)
    {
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
        // clang-format off
        QTest::addColumn<bool>("testing");
        QTest::addColumn<QStringList>("ticked");
        QTest::addColumn<QStringList>("drilled");
        QTest::newRow("learning, nothing ticked: empty run") << false << QStringList() << QStringList();
        // Topics in Czech list order, not file order; a word under two topics twice.
        QTest::newRow("testing, two topics") << true << QStringList{"Zvířata", "Barvy"}
                                             << QStringList{"modrá", "pes", "pes", "kočka"};
        QTest::newRow("learning, one topic") << false << QStringList{"Zvířata"} << QStringList{"pes", "kočka"};
        // clang-format on
    }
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
        if (testing)
            v.OnTesting();
        else
            v.OnLearning();
        QCOMPARE(setupCaption, testing ? QStringLiteral("Vyberte temata pro Zkouseni.")
                                       : QStringLiteral("Vyberte temata pro uceni."));
        QCOMPARE(offered, (QStringList{"Barvy", "jídlo", "Zvířata"}));
        QCOMPARE(speed, 2000);
        QVERIFY(inOrder);
        QCOMPARE(runCaption, testing ? QStringLiteral("Zkoušení") : QStringLiteral("Učení"));
        QCOMPARE(seen, drilled);
        QVERIFY(Script::messages().isEmpty());
        QVERIFY(!v.document().isModified());
    }

    void cancelledSetUpRunsNothing()
    {
        CDictView &v = start();
        Script::queueDialog([](QDialog &d) { click(d, "cancelButton"); });
        v.OnLearning();
        QCOMPARE(Script::dialogsRun(), 1);
    }

    void noTopicFile()
    {
        CDictView &v = start(QByteArray());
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
            QVERIFY(QFile::remove("temata.txt"));
            click(d, "okButton");
        });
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
            for (QPushButton *b : d.findChildren<QPushButton *>())
                buttons << b->text();
            QVERIFY(d.findChild<QPushButton *>("yesButton")->isDefault());
            click(d, "yesButton");
        });
        QString preset;
        Script::queueDialog([&](QDialog &d) {
            preset = d.findChild<QLineEdit *>("editWord")->text();
            QCOMPARE(d.findChild<QPlainTextEdit *>("editMeanings")->toPlainText(), QString());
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
        QCOMPARE(seen, (QStringList{"kůň bělouš", "pes"}));
        QCOMPARE(meaningsOf(v.document().words(), "kůň bělouš"), QStringList{"white horse"});
        QVERIFY(v.wordList()->displayTexts().contains("kůň bělouš"));
        QCOMPARE(v.windowTitle(), QStringLiteral("Vokarel - zvirata.dct*"));
    }

    // A word added on the way that turns out to be a headword the dictionary
    // has (renamed in the headword dialog, or blanks trimmed) is asked about
    // as F3 asks: "Ano" replaces its meanings, "Ne" leaves it and the word
    // out of the drill, as a word the user declined to add.
    void addedWordThatExists_data()
    {
        // clang-format off
        QTest::addColumn<QByteArray>("topics");
        QTest::addColumn<QString>("typed");  // the headword typed over the preset one; empty: left as it is
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("drilled");
        QTest::newRow("renamed onto pes, Ano") << QByteArray("[T]\r\nkůň\r\nkočka\r\n") << "pes"
                                               << int(Platform::Yes) << QStringList{"pes", "kočka"};
        QTest::newRow("renamed onto pes, Ne") << QByteArray("[T]\r\nkůň\r\nkočka\r\n") << "pes"
                                              << int(Platform::No) << QStringList{"kočka"};
        QTest::newRow("topic word with a trailing blank, Ano") << QByteArray("[T]\r\npes \r\nkočka\r\n") << ""
                                                               << int(Platform::Yes) << QStringList{"pes", "kočka"};
        QTest::newRow("topic word with a trailing blank, Ne") << QByteArray("[T]\r\npes \r\nkočka\r\n") << ""
                                                              << int(Platform::No) << QStringList{"kočka"};
        // clang-format on
    }
    void addedWordThatExists()
    {
        QFETCH(QByteArray, topics);
        QFETCH(QString, typed);
        QFETCH(int, answer);
        QFETCH(QStringList, drilled);
        CDictView &v = start(topics);
        Script::queueDialog([&](QDialog &d) {
            tick(d, {"T"});
            click(d, "okButton");
        });
        Script::queueDialog([](QDialog &d) { click(d, "yesButton"); });
        Script::queueDialog([&](QDialog &d) {
            if (!typed.isEmpty())
                d.findChild<QLineEdit *>("editWord")->setText(typed);
            d.findChild<QPlainTextEdit *>("editMeanings")->setPlainText("cur");
            click(d, "okButton");
        });
        Script::queueAnswer(answer);
        QStringList seen;
        QString runCaption;
        Script::queueDialog(readRun(seen, runCaption));
        v.OnLearning();
        QCOMPARE(Script::messages().size(), 1);
        QCOMPARE(Script::messages().constFirst().text,
                 QStringLiteral("Heslo pes uz ve vokarelu je. Chcete nahradit jeho vyznamy?"));
        QCOMPARE(Script::messages().constFirst().caption, QStringLiteral("Potvrzeni"));
        QCOMPARE(Script::messages().constFirst().buttons, Platform::Buttons::YesNo);
        QCOMPARE(seen, drilled);
        const bool yes = answer == Platform::Yes;
        QCOMPARE(meaningsOf(v.document().words(), "pes"), yes ? QStringList{"cur"} : (QStringList{"dog", "hound"}));
        QCOMPARE(v.wordList()->displayTexts(), (QStringList{"kočka", "modrá", "pes"}));
        QCOMPARE(v.document().words().GetCount(), 3);
        QCOMPARE(v.document().isModified(), yes);
        QCOMPARE(v.windowTitle(),
                 yes ? QStringLiteral("Vokarel - zvirata.dct*") : QStringLiteral("Vokarel - zvirata.dct"));
    }

    // "Ano všem" asks no more; the headword dialog of each word still comes,
    // and cancelling one skips only that word. Esc counts as "Ne".
    void answersForAll_data()
    {
        // clang-format off
        QTest::addColumn<QString>("first");
        QTest::addColumn<int>("dialogs");
        QTest::addColumn<QStringList>("drilled");
        QTest::newRow("yes to all") << "yesToAllButton" << 3 << QStringList{"a", "pes"};
        QTest::newRow("no to all") << "noToAllButton" << 1 << QStringList{"pes"};
        QTest::newRow("escape") << "" << 2 << QStringList{"pes"};
        // clang-format on
    }
    void answersForAll()
    {
        QFETCH(QString, first);
        QFETCH(int, dialogs);
        QFETCH(QStringList, drilled);
        CDictView &v = start("[T]\r\na\r\nb\r\npes\r\n");
        Script::queueDialog([&](QDialog &d) {
            tick(d, {"T"});
            click(d, "okButton");
        });
        Script::queueDialog([&](QDialog &d) {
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
        QCOMPARE(Script::dialogsRun(), dialogs + 2);
        QCOMPARE(seen, drilled);
    }

    void learningDialog()
    {
        Driven<CLearnDlg> run("a:a1;a2|b:b1|c:c1", 1000);
        auto &d = run.d;
        auto &timer = run.timer;
        auto *words = d.findChild<QListView *>("wordList");
        auto *meanings = d.findChild<CWideListBox *>("meanings");
        auto *start = d.findChild<QPushButton *>("startButton");
        auto *pause = d.findChild<QPushButton *>("pauseButton");
        auto *restore = d.findChild<QPushButton *>("restoreButton");
        QCOMPARE(lines(words), (QStringList{"a", "b", "c"}));
        QCOMPARE(selectedLine(words), 0);
        QCOMPARE(meanings->texts(), (QStringList{"a1", "a2"}));
        QVERIFY(start->isEnabled() && !pause->isEnabled() && restore->isEnabled());
        QCOMPARE(d.findChild<QPushButton *>("nextButton")->accessibleName(), QStringLiteral("Dalsi"));

        // The user cannot pick another headword.
        clickLine(words, 2);
        QCOMPARE(selectedLine(words), 0);
        QCOMPARE(meanings->texts(), (QStringList{"a1", "a2"}));

        QTest::mouseClick(start, Qt::LeftButton);
        QVERIFY(!start->isEnabled() && pause->isEnabled() && !restore->isEnabled());
        timer.advance(1000);
        QCOMPARE(lines(words), (QStringList{"b", "c"}));
        QCOMPARE(meanings->texts(), QStringList{"b1"});
        QTest::mouseClick(pause, Qt::LeftButton);
        QCOMPARE(pause->accessibleName(), QStringLiteral("Pokracovat"));
        timer.advance(5000);
        QCOMPARE(lines(words), (QStringList{"b", "c"}));
        QTest::mouseClick(pause, Qt::LeftButton);
        QCOMPARE(pause->accessibleName(), QStringLiteral("Pozastavit"));
        timer.advance(2000);
        QCOMPARE(lines(words), QStringList());
        QVERIFY(meanings->texts().isEmpty());
        QVERIFY(start->isEnabled() && !pause->isEnabled() && restore->isEnabled());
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
        const int narrow = list.maxExtent();
        const QString wide(60, 'w');
        list.AddString(wide);
        const int w = QFontMetrics(list.font()).horizontalAdvance(wide) + 3;
        QCOMPARE(list.maxExtent(), w);
        list.show();
        QVERIFY(list.horizontalScrollBar()->maximum() > 0);
        QCOMPARE(list.DeleteString(1), 1);
        QCOMPARE(list.maxExtent(), narrow);
        list.ResetContent();
        QCOMPARE(list.maxExtent(), 0);
    }

    void testingDialog()
    {
        Driven<CTestDlg> run("pes:pes, čokl (hanlivě)|b:b1|c:c1", 1500);
        auto &d = run.d;
        auto &timer = run.timer;
        auto *words = d.findChild<QListView *>("wordList");
        auto *meanings = d.findChild<CWideListBox *>("meanings");
        auto *answer = d.findChild<QLineEdit *>("answer");
        auto *score = d.findChild<QLabel *>("score");
        const QList<QPushButton *> four = {
            d.findChild<QPushButton *>("knowButton"), d.findChild<QPushButton *>("dontKnowButton"),
            d.findChild<QPushButton *>("showButton"), d.findChild<QPushButton *>("tryButton")};
        auto fourEnabled = [&four] {
            return std::all_of(four.begin(), four.end(), [](QPushButton *b) { return b->isEnabled(); });
        };
        QTRY_COMPARE(QApplication::focusWidget(), answer);
        QCOMPARE(score->text(), QStringLiteral("Správně: 0  Špatně: 0"));
        QCOMPARE(score->accessibleName(), score->text());
        QVERIFY(!meanings->isVisible());
        QCOMPARE(meanings->texts(), QStringList{"pes, čokl (hanlivě)"});
        for (QPushButton *b : four)
            QVERIFY(!b->isDefault() && !b->autoDefault());

        // Typed, then Enter to the focused widget: tried, not the end.
        answer->setText(QStringLiteral(" čokl"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(d.isVisible());
        QCOMPARE(score->text(), QStringLiteral("Správně: 1  Špatně: 0"));
        QCOMPARE(lines(words), (QStringList{"b", "c"}));
        // The box keeps its text, all selected, so the next answer replaces it.
        QCOMPARE(answer->selectedText(), QStringLiteral(" čokl"));
        QCOMPARE(QApplication::focusWidget(), answer);

        // A wrong answer shows the meanings for one interval, the four buttons off.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(score->text(), QStringLiteral("Správně: 1  Špatně: 1"));
        QVERIFY(meanings->isVisible());
        QCOMPARE(meanings->texts(), QStringList{"b1"});
        QVERIFY(std::none_of(four.begin(), four.end(), [](QPushButton *b) { return b->isEnabled(); }));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);  // nothing while it shows
        QCOMPARE(score->text(), QStringLiteral("Správně: 1  Špatně: 1"));
        timer.advance(1500);
        QVERIFY(!meanings->isVisible());
        QVERIFY(fourEnabled());
        QCOMPARE(lines(words), QStringList{"c"});

        // Text the code page cannot hold is refused, nothing counted.
        answer->setText(QStringLiteral("кот"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(Script::messageTexts(), QStringList{"Text obsahuje znaky, ktere vokarel neumi ulozit: к о т"});
        QCOMPARE(score->text(), QStringLiteral("Správně: 1  Špatně: 1"));

        QTest::mouseClick(four[2], Qt::LeftButton);  // "Zobrazit"
        QVERIFY(meanings->isVisible());
        QTest::mouseClick(four[0], Qt::LeftButton);  // "Vím"
        QCOMPARE(score->text(), QStringLiteral("Správně: 2  Špatně: 1"));
        QVERIFY(lines(words).isEmpty());
        QVERIFY(!meanings->isVisible());
        // The test is over: only "Konec" acts.
        QTest::mouseClick(four[1], Qt::LeftButton);
        QCOMPARE(score->text(), QStringLiteral("Správně: 2  Špatně: 1"));
        QTest::mouseClick(d.findChild<QPushButton *>("endButton"), Qt::LeftButton);
        QVERIFY(!d.isVisible());
    }

    // A lower line clicked becomes the headword asked; answered, it goes.
    void testingALowerLine()
    {
        Driven<CTestDlg> run("a:a1|b:b1|c:c1", 1000);
        auto &d = run.d;
        auto *words = d.findChild<QListView *>("wordList");
        clickLine(words, 2);
        QCOMPARE(selectedLine(words), 2);
        QCOMPARE(d.findChild<CWideListBox *>("meanings")->texts(), QStringList{"c1"});
        QTest::mouseClick(d.findChild<QPushButton *>("knowButton"), Qt::LeftButton);
        QCOMPARE(lines(words), (QStringList{"a", "b"}));
        QCOMPARE(selectedLine(words), 0);
    }

    void mnemonicsNeverCollide()
    {
        SteppedTimer timer;
        SetClock clock;
        CLearnDlg learn(makeList("a:a1|b:b1"), {1000, false}, &timer, clock);
        checkMnemonics(learn);
        learn.OnStart();
        learn.OnPause();  // "Pokracovat"
        checkMnemonics(learn);
        CTestDlg test(makeList("a:a1"), {1000, false}, &timer, clock);
        checkMnemonics(test);
        test.OnDontKnow();
        test.OnTimer();  // over, with "Znovu chybná"
        QVERIFY(test.findChild<QPushButton *>("retryButton")->isVisibleTo(&test));
        checkMnemonics(test);
        CDrillSetupDlg setup;
        checkMnemonics(setup);
    }

    // The whole test without the mouse: a typed miss explained, the keys of
    // the buttons, the missed words at the end and their retry, then Esc.
    void testingFromTheKeyboard()
    {
        Driven<CTestDlg> run("a:čaj|b:b1|c:c1, c2", 1000);
        auto &d = run.d;
        auto &timer = run.timer;
        auto *answer = d.findChild<QLineEdit *>("answer");
        auto *explanation = d.findChild<QLabel *>("explanation");
        auto *missed = d.findChild<QLabel *>("missedWords");
        auto *retry = d.findChild<QPushButton *>("retryButton");
        auto *score = d.findChild<QLabel *>("score");
        auto *words = d.findChild<QListView *>("wordList");
        QTRY_COMPARE(QApplication::focusWidget(), answer);
        QVERIFY(!explanation->isVisible() && !missed->isVisible() && !retry->isVisible());

        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("caj"));
        press(d, Qt::Key_Return);
        QCOMPARE(score->text(), QStringLiteral("Správně: 0  Špatně: 1"));
        QVERIFY(explanation->isVisible());
        QCOMPARE(explanation->text(), QStringLiteral("Liší se jen diakritika: „čaj“"));
        QCOMPARE(explanation->accessibleName(), explanation->text());
        QVERIFY(!retry->isVisible());
        timer.advance(1000);
        QVERIFY(!explanation->isVisible());
        QCOMPARE(explanation->accessibleName(), QString());

        pressMnemonic(d, d.findChild<QPushButton *>("knowButton"), Qt::Key_V);  // "Vím" for b
        QCOMPARE(score->text(), QStringLiteral("Správně: 1  Špatně: 1"));
        QCOMPARE(QApplication::focusWidget(), answer);
        pressMnemonic(d, d.findChild<QPushButton *>("dontKnowButton"), Qt::Key_N);  // "Nevím" for c
        QCOMPARE(score->text(), QStringLiteral("Správně: 1  Špatně: 2"));
        QVERIFY(!missed->isVisible() && !retry->isVisible());  // c still on view
        timer.advance(1000);
        QVERIFY(lines(words).isEmpty());
        QVERIFY(missed->isVisible() && retry->isVisible());
        QCOMPARE(missed->text(), QStringLiteral("Chybná hesla: a, c"));
        QCOMPARE(missed->accessibleName(), missed->text());
        QCOMPARE(retry->accessibleName(), QStringLiteral("Znovu chybná"));
        QCOMPARE(score->text(), QStringLiteral("Správně: 1  Špatně: 2"));

        pressMnemonic(d, retry, Qt::Key_C);
        QCOMPARE(lines(words), (QStringList{"a", "c"}));
        QCOMPARE(selectedLine(words), 0);
        QCOMPARE(score->text(), QStringLiteral("Správně: 0  Špatně: 0"));
        QVERIFY(!missed->isVisible() && !retry->isVisible());
        QCOMPARE(QApplication::focusWidget(), answer);
        // Alt+O leads to the answer box from anywhere, Alt+U tries it.
        words->setFocus();
        press(d, Qt::Key_O, Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), answer);
        answer->setText(QStringLiteral("čaj"));
        pressMnemonic(d, d.findChild<QPushButton *>("tryButton"), Qt::Key_U);
        QCOMPARE(score->text(), QStringLiteral("Správně: 1  Špatně: 0"));

        // Esc in the middle of an answer display ends the test as "Konec".
        pressMnemonic(d, d.findChild<QPushButton *>("dontKnowButton"), Qt::Key_N);
        press(d, Qt::Key_Escape);
        QVERIFY(!d.isVisible());
        QCOMPARE(d.result(), int(QDialog::Accepted));
    }

    // A long list of misses is cut with "…" to the line, and read whole.
    void longMissedListIsShortened()
    {
        QStringList entries;
        for (int i = 0; i < 40; ++i)
            entries << QStringLiteral("slovíčko%1:x").arg(i);
        Driven<CTestDlg> run(entries.join('|'), 1000);
        auto &d = run.d;
        for (int i = 0; i < 40; ++i) {
            d.OnDontKnow();
            d.OnTimer();
        }
        auto *missed = d.findChild<QLabel *>("missedWords");
        QVERIFY(missed->text().endsWith(QChar(0x2026)));
        QVERIFY(missed->fontMetrics().horizontalAdvance(missed->text()) <= missed->width());
        QVERIFY(missed->accessibleName().startsWith(QStringLiteral("Chybná hesla: slovíčko0, slovíčko1, ")));
        QVERIFY(missed->accessibleName().endsWith(QStringLiteral("slovíčko39")));
        QCOMPARE(missed->toolTip(), missed->accessibleName());
    }

    // Space starts, pauses and continues the learning run wherever the focus
    // is; the buttons and the list never take it as a click or a choice.
    void learningSpace_data()
    {
        // clang-format off
        QTest::addColumn<QString>("focus");
        QTest::newRow("the word list") << "wordList";
        QTest::newRow("Spustit") << "startButton";
        QTest::newRow("Dalsi") << "nextButton";
        QTest::newRow("Obnovit") << "restoreButton";
        QTest::newRow("Konec") << "endButton";
        // clang-format on
    }
    void learningSpace()
    {
        QFETCH(QString, focus);
        Driven<CLearnDlg> run("a:a1|b:b1|c:c1", 1000);
        auto &d = run.d;
        auto &timer = run.timer;
        d.findChild<QWidget *>(focus)->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), d.findChild<QWidget *>(focus));
        auto *words = d.findChild<QListView *>("wordList");
        press(d, Qt::Key_Space);
        QVERIFY(d.run().isRunning() && !d.run().isPaused());
        QVERIFY(timer.running);
        press(d, Qt::Key_Space);
        QVERIFY(d.run().isPaused());
        QCOMPARE(lines(words), (QStringList{"a", "b", "c"}));
        timer.advance(5000);
        press(d, Qt::Key_Space);
        QVERIFY(d.run().isRunning() && !d.run().isPaused());
        timer.advance(1000);
        QCOMPARE(lines(words), (QStringList{"b", "c"}));
        QCOMPARE(selectedLine(words), 0);
        QVERIFY(d.isVisible());
    }

    // "Spustit" pressed hands the keyboard to "Pozastavit", so the next
    // Space or Enter pauses instead of skipping a word with "Dalsi"; the
    // run over, "Spustit" has it back. Esc ends the run as "Konec".
    void learningKeysAfterStart()
    {
        Driven<CLearnDlg> run("a:a1|b:b1", 1000);
        auto &d = run.d;
        auto &timer = run.timer;
        auto *start = d.findChild<QPushButton *>("startButton");
        auto *pause = d.findChild<QPushButton *>("pauseButton");
        auto *words = d.findChild<QListView *>("wordList");
        start->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), start);
        press(d, Qt::Key_Space);
        QVERIFY(d.run().isRunning());
        QCOMPARE(QApplication::focusWidget(), pause);
        press(d, Qt::Key_Return);
        QVERIFY(d.run().isPaused());
        QCOMPARE(lines(words), (QStringList{"a", "b"}));
        pressMnemonic(d, pause, Qt::Key_P);  // "Pokracovat" keeps its letter
        QVERIFY(!d.run().isPaused());
        timer.advance(2000);
        QVERIFY(!d.run().isRunning());
        QCOMPARE(QApplication::focusWidget(), start);
        pressMnemonic(d, d.findChild<QPushButton *>("restoreButton"), Qt::Key_O);
        QCOMPARE(lines(words), (QStringList{"a", "b"}));
        pressMnemonic(d, start, Qt::Key_S);
        QVERIFY(d.run().isRunning());
        pressMnemonic(d, d.findChild<QPushButton *>("nextButton"), Qt::Key_D);
        QCOMPARE(lines(words), QStringList{"b"});
        press(d, Qt::Key_Escape);
        QVERIFY(!d.isVisible());
        QCOMPARE(d.result(), int(QDialog::Accepted));
    }

    // The set-up from the keyboard: the list has the focus, Space ticks,
    // Alt+N picks the random order, Enter confirms.
    void setUpFromTheKeyboard()
    {
        start();
        CDrillSetupDlg d;
        d.m_strTitle = QStringLiteral("Vyberte temata pro Zkouseni.");
        d.m_nSpeed = 2000;
        d.show();
        tick(d, {"Barvy"});
        pressMnemonic(d, d.findChild<QRadioButton *>("random"), Qt::Key_N);
        QVERIFY(d.findChild<QRadioButton *>("random")->isChecked());
        // Alt+T returns to the topics.
        press(d, Qt::Key_T, Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), d.findChild<QWidget *>("topicChecks"));
        press(d, Qt::Key_Return);
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(d.m_nOrder, 1);
        QCOMPARE(unicode(d.m_astrWords), (QStringList{"modrá", "pes"}));
    }

    // Words and meanings are shown as typed: "<b>" is no markup, neither on
    // screen nor for a screen reader.
    void textIsNeverMarkup()
    {
        auto spoken = [](QLabel *label) {
            return QAccessible::queryAccessibleInterface(label)->text(QAccessible::Name);
        };
        CQuestionDlg question;
        question.m_strWord = cp("<b>kůň</b>");
        question.show();
        QCOMPARE(spoken(question.findChild<QLabel *>("questionText")),
                 QStringLiteral("Heslo <b>kůň</b> neni ve vokarelu,chcete ho pridat ?"));

        Driven<CTestDlg> run("<i>a</i>:<b>b</b>", 1000);
        run.d.findChild<QLineEdit *>("answer")->setText("x");
        run.d.OnTry();
        QCOMPARE(spoken(run.d.findChild<QLabel *>("explanation")), QStringLiteral("Nejbližší význam: „<b>b</b>“"));
        QCOMPARE(run.d.findChild<QLabel *>("explanation")->textFormat(), Qt::PlainText);
        run.timer.advance(1000);
        QCOMPARE(spoken(run.d.findChild<QLabel *>("missedWords")), QStringLiteral("Chybná hesla: <i>a</i>"));
    }

    void accessibleNames()
    {
        SteppedTimer timer;
        SetClock clock;
        CTestDlg test(makeList("a:a1"), {1000, false}, &timer, clock);
        CLearnDlg learn(makeList("a:a1"), {1000, false}, &timer, clock);
        for (QDialog *d : {static_cast<QDialog *>(&test), static_cast<QDialog *>(&learn)}) {
            for (QWidget *w : d->findChildren<QWidget *>()) {
                if (qobject_cast<QPushButton *>(w) || qobject_cast<QAbstractItemView *>(w)
                    || qobject_cast<QLineEdit *>(w))
                    QVERIFY2(!w->accessibleName().isEmpty(), qPrintable(w->objectName()));
            }
            QCOMPARE(d->findChild<QWidget *>("wordList")->accessibleName(), QStringLiteral("Hesla"));
            QCOMPARE(d->findChild<QWidget *>("meanings")->accessibleName(), QStringLiteral("Významy"));
        }
    }
};

QTEST_MAIN(TestDrillDialogs)
#include "tst_drilldialogs.moc"
