/*
 * Drives a TestingRun by hand through action strings and checks what the testing dialog shows:
 * lines, selection, meanings, whether the answer is on view, the score and the four answer
 * buttons. Know and a right try remove the selected line at once. Don't know or a wrong try puts
 * the meanings on view, disables the buttons and runs the timer, and the line goes only when the
 * timer expires. Misses are gathered in the order made, and once the last line is gone a retry
 * starts a new run over them with a fresh score.
 */
#include "drill/testingrun.h"
#include "runfixture.h"

#include <set>

namespace {

// A testing dialog driven by hand, in drill list order.
struct Testing : DrivenRun<TestingRun>
{
    // Builds the run over the word string through DrivenRun; with random, the lines come in an
    // order drawn at the clock's current second.
    explicit Testing(const QString &words, bool random = false)
        : DrivenRun(words, random)
    {}

    // "know", "dontknow", "show", "try:answer", "click<line>", "retry", or "+ms".
    void act(const QString &action)
    {
        // Each action maps to one handler. "try:" turns every "_" into a blank before cp converts
        // the answer, and "click" reads the rest as a line number, so "click-1" asks for line -1.
        if (action == "know")
            run.OnKnow();
        else if (action == "dontknow")
            run.OnDontKnow();
        else if (action == "show")
            run.OnShow();
        else if (action.startsWith("try:"))
            run.OnTry(cp(action.mid(4).replace('_', ' ')));
        else if (action.startsWith("click"))
            run.OnSelchangeWordList(action.mid(5).toInt());
        else if (action == "retry")
            run.onRetry();
        else if (action.startsWith('+'))
            timer.advance(action.mid(1).toInt());
        else
            QFAIL(qPrintable("unknown action " + action));
    }

    // "*a,b [a1] hidden Správně: 0  Špatně: 0 +" ("+" or "-" for the four buttons).
    QString state() const
    {
        // Only the know button's state enters the text; states() checks after every action that
        // all four buttons share it.
        return describe(run.lists()) + (run.meaningsVisible() ? " shown " : " hidden ") + run.scoreText()
               + (run.knowButton().enabled ? " +" : " -");
    }
};

}  // namespace

class TestTestingRun : public QObject
{
    Q_OBJECT

private slots:
    void states_data()
    {
        // clang-format off
        QTest::addColumn<QString>("words");
        QTest::addColumn<QString>("actions");  // "_" is a blank in a typed answer
        QTest::addColumn<QString>("state");
        // The second meaning of b holds comma-separated parts, one of them with a bracketed
        // remark; c has no meanings.
        const QString abc = QStringLiteral("a:a1|b:b1;pes, čokl (hanlivě)|c");
        const QString score00 = QStringLiteral("Správně: 0  Špatně: 0");
        const QString score10 = QStringLiteral("Správně: 1  Špatně: 0");
        const QString score01 = QStringLiteral("Správně: 0  Špatně: 1");

        QTest::newRow("opens asking the first headword") << abc << "" << "*a,b,c [a1] hidden " + score00 + " +";
        QTest::newRow("know") << abc << "know" << "*b,c [b1;pes, čokl (hanlivě)] hidden " + score10 + " +";
        QTest::newRow("don't know shows the meanings, buttons disabled")
            << abc << "dontknow" << "*a,b,c [a1] shown " + score01 + " -";
        // At 999 ms the interval has not passed and the answer stays on view; at 1000 ms, in the
        // next row, it expires and the line goes.
        QTest::newRow("don't know: on view for a whole interval")
            << abc << "dontknow +999" << "*a,b,c [a1] shown " + score01 + " -";
        QTest::newRow("don't know: then the headword goes")
            << abc << "dontknow +1000" << "*b,c [b1;pes, čokl (hanlivě)] hidden " + score01 + " +";
        // While the answer is on view, know, don't know, show and try leave the score and the
        // state unchanged.
        QTest::newRow("the buttons do nothing during the display")
            << abc << "dontknow know dontknow show try:a1" << "*a,b,c [a1] shown " + score01 + " -";
        QTest::newRow("show") << abc << "show" << "*a,b,c [a1] shown " + score00 + " +";
        // Know after show still counts as right, and the next headword opens with its meanings
        // hidden.
        QTest::newRow("show, then know: right, hidden again")
            << abc << "show know" << "*b,c [b1;pes, čokl (hanlivě)] hidden " + score10 + " +";
        QTest::newRow("try a right answer") << abc << "try:a1" << "*b,c [b1;pes, čokl (hanlivě)] hidden " + score10 + " +";
        // "_a1_" becomes " a1 ", and the blanks around it do not stop it from counting as right.
        QTest::newRow("try with blanks around") << abc << "try:_a1_" << "*b,c [b1;pes, čokl (hanlivě)] hidden " + score10 + " +";
        QTest::newRow("try a wrong answer") << abc << "try:a2" << "*a,b,c [a1] shown " + score01 + " -";
        QTest::newRow("try a wrong answer, then the expiry")
            << abc << "try:a2 +1000" << "*b,c [b1;pes, čokl (hanlivě)] hidden " + score01 + " +";
        // The comparison keeps case, so A1 is wrong for a1; so is the empty answer in the next
        // row.
        QTest::newRow("try the wrong case") << abc << "try:A1" << "*a,b,c [a1] shown " + score01 + " -";
        QTest::newRow("try an empty answer") << abc << "try:" << "*a,b,c [a1] shown " + score01 + " -";
        // The first know removes a; then "čokl" answers b rightly by matching the part "čokl
        // (hanlivě)" of its second meaning, which leaves only c.
        QTest::newRow("try a comma part of the second meaning")
            << abc << "know try:čokl" << "*c [] hidden Správně: 2  Špatně: 0 +";
        QTest::newRow("try on a headword without meanings")
            << abc << "click2 try:c" << "a,b,*c [] shown " + score01 + " -";
        QTest::newRow("a repeated headword is tried against its first entry")
            << "a:a1|a:a2" << "click1 try:a1" << "*a [a1] hidden " + score10 + " +";
        QTest::newRow("a click shows that line's meanings, hidden")
            << abc << "click1" << "a,*b,c [b1;pes, čokl (hanlivě)] hidden " + score00 + " +";
        QTest::newRow("a click keeps the meanings on view")
            << abc << "show click1" << "a,*b,c [b1;pes, čokl (hanlivě)] shown " + score00 + " +";
        QTest::newRow("a lower line clicked and known goes") << abc << "click2 know" << "*a,b [a1] hidden " + score10 + " +";
        QTest::newRow("a lower line clicked and answered right goes")
            << abc << "click1 try:pes" << "*a,c [a1] hidden " + score10 + " +";
        QTest::newRow("a lower line clicked and not known goes after the display")
            << abc << "click1 dontknow +1000" << "*a,c [a1] hidden " + score01 + " +";
        // The click during the display moves the selection to c, so the expiry removes c and keeps
        // a, although the miss was counted for a.
        QTest::newRow("the display ends on the line selected then")
            << abc << "dontknow click2 +1000" << "*a,b [a1] hidden " + score01 + " +";
        // With three lines, -1 and 3 name no line.
        QTest::newRow("a click on no line changes nothing") << abc << "click-1 click3" << "*a,b,c [a1] hidden " + score00 + " +";
        QTest::newRow("the last headword known ends the test")
            << abc << "know know know" << "- [] hidden Správně: 3  Špatně: 0 +";
        QTest::newRow("the last headword not known ends the test after the display")
            << abc << "know know dontknow +1000" << "- [] hidden Správně: 2  Špatně: 1 +";
        // Show and three knows end the test at 3 to 0; the actions after that change nothing, and
        // no timer runs for +5000 to expire.
        QTest::newRow("after the end every action does nothing")
            << abc << "show know know know know dontknow show try:a1 click0 +5000"
            << "- [] hidden Správně: 3  Špatně: 0 +";
        QTest::newRow("empty list") << "" << "" << "- [] hidden " + score00 + " +";
        QTest::newRow("empty list: every action does nothing")
            << "" << "know dontknow show try:a1 try: click0 +5000" << "- [] hidden " + score00 + " +";
        // clang-format on
    }
    void states()
    {
        QFETCH(QString, words);
        QFETCH(QString, actions);
        Testing testing(words);
        // Empty parts are skipped, so an empty actions string runs nothing.
        for (const QString &action : actions.split(' ', Qt::SkipEmptyParts)) {
            testing.act(action);
            const TestingRun &run = testing.run;
            // The timer runs exactly while an answer is on view.
            QCOMPARE(testing.timer.running, run.isShowingAnswer());
            if (testing.timer.running)
                QCOMPARE(testing.timer.interval, Testing::kInterval);
            // All four buttons are enabled exactly when no answer is on view, and their labels
            // never change.
            const bool enabled = !run.isShowingAnswer();
            QCOMPARE(run.knowButton(), (ButtonState{"Vím", enabled}));
            QCOMPARE(run.dontKnowButton(), (ButtonState{"Nevím", enabled}));
            QCOMPARE(run.showButton(), (ButtonState{"Zobrazit", enabled}));
            QCOMPARE(run.tryButton(), (ButtonState{"Zkusit", enabled}));
        }
        QTEST(testing.state(), "state");
    }

    // Why a "Zkusit" was wrong, on view with the answer and gone with it.
    void explanation_data()
    {
        // clang-format off
        QTest::addColumn<QString>("actions");
        QTest::addColumn<QString>("explanation");
        QTest::newRow("none at the start") << "" << "";
        // A1 differs from a1 only in letter case, and the explanation quotes the meaning.
        QTest::newRow("a wrong answer explained") << "try:A1" << "Liší se jen velikost písmen: „a1“";
        // After a goes, "cokl" misses "čokl" only in its diacritics; the explanation quotes that
        // part, not the whole meaning with its remark.
        QTest::newRow("the nearest part named") << "know try:cokl" << "Liší se jen diakritika: „čokl“";
        QTest::newRow("gone when the next word is asked") << "try:A1 +1000" << "";
        QTest::newRow("gone when another line is clicked") << "try:A1 click1" << "";
        QTest::newRow("kept when the same line is clicked") << "try:A1 click0" << "Liší se jen velikost písmen: „a1“";
        QTest::newRow("\"Nevím\" explains nothing") << "dontknow" << "";
        QTest::newRow("a right answer explains nothing") << "try:a1" << "";
        // c has no meanings, so the explanation says that the headword has none.
        QTest::newRow("a headword without meanings") << "click2 try:c" << "Heslo nemá žádný význam.";
        // clang-format on
    }
    void explanation()
    {
        QFETCH(QString, actions);
        Testing testing(QStringLiteral("a:a1|b:b1;pes, čokl (hanlivě)|c"));
        for (const QString &action : actions.split(' ', Qt::SkipEmptyParts))
            testing.act(action);
        QTEST(testing.run.explanationText(), "explanation");
    }

    // The misses, and "Znovu chybná" once the test is over: a new test over
    // exactly the missed words with a fresh score. Nothing of it shows
    // while words remain.
    void retry_data()
    {
        // clang-format off
        QTest::addColumn<QString>("words");
        QTest::addColumn<QString>("actions");
        QTest::addColumn<QStringList>("missed");
        QTest::addColumn<bool>("retry");  // "Znovu chybná" shown
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("state");
        const QString abc = QStringLiteral("a:a1|b:b1|c:c1");
        const QString over = QStringLiteral("- [] hidden ");
        // Know, a right try on b and know on c: nothing is missed, so there is no button and no
        // summary.
        QTest::newRow("no misses: no button") << abc << "know try:b1 know" << QStringList() << false << ""
                                              << over + "Správně: 3  Špatně: 0 +";
        QTest::newRow("a miss while words remain shows nothing")
            << abc << "dontknow +1000" << QStringList{"a"} << false << "" << "*b,c [b1] hidden Správně: 0  Špatně: 1 +";
        // Don't know on c is still on view, so c already counts as missed, but the test is not
        // over and nothing of the retry shows.
        QTest::newRow("the last answer still on view: not over yet")
            << abc << "know know dontknow" << QStringList{"c"} << false << "" << "*c [c1] shown Správně: 2  Špatně: 1 -";
        QTest::newRow("misses: the button and the list")
            << abc << "dontknow +1000 know try:x +1000" << QStringList{"a", "c"} << true << "Chybná hesla: a, c"
            << over + "Správně: 1  Špatně: 2 +";
        QTest::newRow("in the order missed, not the list's")
            << abc << "click2 dontknow +1000 dontknow +1000 know" << QStringList{"c", "a"} << true
            << "Chybná hesla: c, a" << over + "Správně: 1  Špatně: 2 +";
        QTest::newRow("retry: exactly the missed words, in order, fresh score")
            << abc << "dontknow +1000 know try:x +1000 retry" << QStringList() << false << ""
            << "*a,c [a1] hidden Správně: 0  Špatně: 0 +";
        QTest::newRow("retry does nothing while words remain")
            << abc << "dontknow +1000 retry" << QStringList{"a"} << false << ""
            << "*b,c [b1] hidden Správně: 0  Špatně: 1 +";
        QTest::newRow("retry does nothing without misses")
            << abc << "know know know retry" << QStringList() << false << "" << over + "Správně: 3  Špatně: 0 +";
        // The first a is missed by don't know; the second is missed by try:a2, because it is
        // checked against the first entry's a1. The retry then holds a single line for a, which
        // shows a1.
        QTest::newRow("a headword missed twice is retried once")
            << "a:a1|a:a2|b:b1" << "dontknow +1000 try:a2 +1000 know retry" << QStringList() << false << ""
            << "*a [a1] hidden Správně: 0  Špatně: 0 +";
        // The retry over a and c knows a and misses c, so the second round ends at 1 to 1 with
        // only c listed and the button shown.
        QTest::newRow("the retry's misses, retried again")
            << abc << "dontknow +1000 know dontknow +1000 retry know dontknow +1000" << QStringList{"c"} << true
            << "Chybná hesla: c" << over + "Správně: 1  Špatně: 1 +";
        // A second retry holds only c.
        QTest::newRow("and again") << abc << "dontknow +1000 know dontknow +1000 retry know dontknow +1000 retry"
                                   << QStringList() << false << "" << "*c [c1] hidden Správně: 0  Špatně: 0 +";
        QTest::newRow("empty list: nothing to retry") << "" << "retry" << QStringList() << false << ""
                                                      << over + "Správně: 0  Špatně: 0 +";
        // clang-format on
    }
    void retry()
    {
        QFETCH(QString, words);
        QFETCH(QString, actions);
        Testing testing(words);
        for (const QString &action : actions.split(' ', Qt::SkipEmptyParts))
            testing.act(action);
        QFETCH(bool, retry);
        QTEST(unicode(testing.run.missed()), "missed");
        QCOMPARE(testing.run.retryButton(), (ButtonState{"Znovu chybná", retry}));
        QTEST(testing.run.missedText(), "summary");
        QTEST(testing.state(), "state");
    }

    // At random the retry draws a new order over just the missed words.
    void retryAtRandom()
    {
        const QString words = QStringLiteral("a:a1|b:b1|c:c1|d:d1|e:e1|f:f1|g:g1|h:h1");
        // Eight headwords in random order; every one except d and g is missed in the order drawn,
        // so the missed list must follow that order.
        Testing testing(words, true);
        const std::vector<std::string> first = lineTexts(testing.run.lists());
        std::vector<std::string> missed;
        for (const std::string &headword : first) {
            const bool miss = headword != "d" && headword != "g";
            testing.act(miss ? "dontknow" : "know");
            testing.act("+1000");
            if (miss)
                missed.push_back(headword);
        }
        QCOMPARE(testing.run.missed(), missed);
        // The retry draws at the moved second, and the fresh RunLists below draws at the same one.
        testing.clock.seconds += 7;
        testing.act("retry");
        const std::vector<std::string> again = lineTexts(testing.run.lists());
        QCOMPARE(std::multiset(again.begin(), again.end()), std::multiset(missed.begin(), missed.end()));
        // The order a fresh random run over those words draws at that second.
        DrillList missedEntries;
        // Rebuilds the missed entries in missed order; a RunLists over them at the same clock
        // second must draw the retry's order.
        for (const std::string &headword : missed)
            missedEntries.push_back(*testing.run.lists().entryFor(headword));
        RunLists fresh(missedEntries, true, testing.clock);
        fresh.FillWordList();
        QCOMPARE(again, lineTexts(fresh));
        QCOMPARE(testing.run.scoreText(), QStringLiteral("Správně: 0  Špatně: 0"));
        // The retry selects its first line.
        QCOMPARE(testing.run.lists().selection(), 0);
    }
};

QTEST_APPLESS_MAIN(TestTestingRun)
#include "tst_testingrun.moc"
