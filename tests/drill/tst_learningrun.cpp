#include "drill/learningrun.h"
#include "runfixture.h"

namespace {

// A learning dialog driven by hand.
struct Learning : DrivenRun<LearningRun>
{
    using DrivenRun::DrivenRun;

    // "start", "pause", "space", "next", "restore", or "+ms" for time passing.
    void act(const QString &action)
    {
        // Each action maps to one dialog handler. "+ms" advances the fake timer, which fires the
        // run's expiry once a whole interval has passed.
        if (action == "start")
            run.OnStart();
        else if (action == "space")
            run.onStartOrPause();
        else if (action == "pause")
            run.OnPause();
        else if (action == "next")
            run.OnNext();
        else if (action == "restore")
            run.OnRestore();
        else if (action.startsWith('+'))
            timer.advance(action.mid(1).toInt());
        else
            QFAIL(qPrintable("unknown action " + action));
    }

    // "running *b,c [b1] Spustit- Pozastavit+ Obnovit-"
    QString state() const
    {
        // A button is written as its text followed by "+" when enabled or "-" when disabled.
        auto button = [](const ButtonState &b) { return b.text + (b.enabled ? "+" : "-"); };
        // isPaused is asked only when the run is running, so the three phases never overlap.
        const QString phase = !run.isRunning() ? "ready" : run.isPaused() ? "paused" : "running";
        // The lists are written as headwords then shown meanings, in the form given in the comment
        // above.
        return phase + " " + describe(run.lists()) + " " + button(run.startButton()) + " " + button(run.pauseButton())
               + " " + button(run.restoreButton());
    }
};

}  // namespace

class TestLearningRun : public QObject
{
    Q_OBJECT

private slots:
    void states_data()
    {
        // clang-format off
        QTest::addColumn<QString>("words");
        QTest::addColumn<QString>("actions");
        QTest::addColumn<QString>("state");
        // Entries are "headword:meaning;meaning" joined by "|"; "c" has no meanings.
        const QString abc = QStringLiteral("a:a1|b:b1;b2|c");
        const QString ready = QStringLiteral(" Spustit+ Pozastavit- Obnovit+");
        const QString running = QStringLiteral(" Spustit- Pozastavit+ Obnovit-");
        // While paused, the pause button reads "Pokracovat" and continues the run.
        const QString paused = QStringLiteral(" Spustit- Pokracovat+ Obnovit-");

        QTest::newRow("opens ready on the first headword") << abc << "" << "ready *a,b,c [a1]" + ready;
        QTest::newRow("start") << abc << "start" << "running *a,b,c [a1]" + running;
        QTest::newRow("space starts") << abc << "space" << "running *a,b,c [a1]" + running;
        // A pause moves nothing on: "a" is still first.
        QTest::newRow("space pauses, skipping no word") << abc << "space space" << "paused *a,b,c [a1]" + paused;
        // Continuing gives a whole new interval, so after +1000 "a" has gone.
        QTest::newRow("space continues") << abc << "space space space +1000" << "running *b,c [b1;b2]" + running;
        QTest::newRow("space on an empty list does nothing") << "" << "space" << "ready - []" + ready;
        // After the last expiry the list is empty, and space does nothing until it is refilled.
        QTest::newRow("space once the run is over does nothing")
            << abc << "space +3000 space" << "ready - []" + ready;
        QTest::newRow("space after a refill starts again")
            << abc << "space +3000 restore space" << "running *a,b,c [a1]" + running;
        // 999 ms is one short of the interval, so "a" stays.
        QTest::newRow("nothing goes before a whole interval") << abc << "start +999" << "running *a,b,c [a1]" + running;
        QTest::newRow("each expiry shows the next") << abc << "start +1000" << "running *b,c [b1;b2]" + running;
        QTest::newRow("a headword without meanings shows none") << abc << "start +2000" << "running *c []" + running;
        QTest::newRow("the last expiry ends the run") << abc << "start +3000" << "ready - []" + ready;
        QTest::newRow("start on an empty list does nothing") << abc << "start +3000 start +5000" << "ready - []" + ready;
        // While paused no time counts: after +5000 "a" is still shown.
        QTest::newRow("pause stops the removal") << abc << "start +500 pause +5000" << "paused *a,b,c [a1]" + paused;
        // The 500 ms before the pause is lost; after continuing, 999 ms is still too little.
        QTest::newRow("continue starts a whole interval") << abc << "start +500 pause pause +999"
                                                          << "running *a,b,c [a1]" + running;
        QTest::newRow("continue, then the expiry") << abc << "start +500 pause pause +1000"
                                                   << "running *b,c [b1;b2]" + running;
        QTest::newRow("pause when ready does nothing") << abc << "pause +5000" << "ready *a,b,c [a1]" + ready;
        QTest::newRow("next when ready") << abc << "next" << "ready *b,c [b1;b2]" + ready;
        // "next" drops "a" and restarts the interval, so "b" is kept for 999 ms after the press.
        QTest::newRow("next when running gives the next a whole interval")
            << abc << "start +600 next +999" << "running *b,c [b1;b2]" + running;
        QTest::newRow("next when running, then the expiry") << abc << "start +600 next +1000"
                                                            << "running *c []" + running;
        QTest::newRow("next when paused stays paused") << abc << "start pause next +5000"
                                                       << "paused *b,c [b1;b2]" + paused;
        QTest::newRow("next empties the list when ready: nothing more to do")
            << abc << "next next next next" << "ready - []" + ready;
        // Emptying a running list with "next" does not stop the run; Obnovit is enabled at once,
        // and the next expiry ends the run.
        QTest::newRow("next empties a running list: Obnovit at once")
            << abc << "start next next next" << "running - [] Spustit- Pozastavit+ Obnovit+";
        QTest::newRow("...and the run ends at the expiry") << abc << "start next next next +1000" << "ready - []" + ready;
        QTest::newRow("next empties a paused list: it stays paused")
            << abc << "start pause next next next +5000" << "paused - [] Spustit- Pokracovat+ Obnovit+";
        QTest::newRow("...and ends at the expiry after continue")
            << abc << "start pause next next next pause +1000" << "ready - []" + ready;
        QTest::newRow("restore when ready refills") << abc << "next next restore" << "ready *a,b,c [a1]" + ready;
        QTest::newRow("restore after a run, then start again")
            << abc << "start +3000 restore start +1000" << "running *b,c [b1;b2]" + running;
        QTest::newRow("restore is disabled while running") << abc << "start +1000 restore"
                                                           << "running *b,c [b1;b2]" + running;
        // Restoring during a run that "next" had emptied refills the list without restarting the
        // timer, so the expiry after +1000 drops "a" again.
        QTest::newRow("restore while running after next emptied the list: the timer goes on")
            << abc << "start next next next restore +1000" << "running *b,c [b1;b2] Spustit- Pozastavit+ Obnovit+";
        QTest::newRow("restore while paused after next emptied the list")
            << abc << "start pause next next next restore" << "paused *a,b,c [a1] Spustit- Pokracovat+ Obnovit+";
        // With one headword the first expiry empties the list and ends the run.
        QTest::newRow("one headword: one interval, then ready") << "a:a1" << "start +1000" << "ready - []" + ready;
        QTest::newRow("one headword: start does nothing until restore")
            << "a:a1" << "start +1000 start +5000 restore" << "ready *a [a1]" + ready;
        QTest::newRow("empty list") << "" << "" << "ready - []" + ready;
        QTest::newRow("empty list: every button does nothing")
            << "" << "start pause next restore +5000" << "ready - []" + ready;
        // clang-format on
    }
    void states()
    {
        QFETCH(QString, words);
        QFETCH(QString, actions);
        Learning learning(words, false);
        // SkipEmptyParts makes an empty action string mean no actions.
        for (const QString &action : actions.split(' ', Qt::SkipEmptyParts)) {
            learning.act(action);
            const LearningRun &run = learning.run;
            // The timer runs exactly while a run is running and not paused.
            QCOMPARE(learning.timer.running, run.isRunning() && !run.isPaused());
            if (learning.timer.running)
                QCOMPARE(learning.timer.interval, Learning::kInterval);
            // "Dalsi" is always enabled, in every phase and even on an empty list.
            QCOMPARE(run.nextButton(), (ButtonState{"Dalsi", true}));
        }
        // Only the state after the last action is compared with the row.
        QTEST(learning.state(), "state");
    }

    // The user clicked another line: the view is told to select line 0 again.
    void clickGoesBackToLineZero_data()
    {
        // clang-format off
        QTest::addColumn<QString>("words");
        QTest::addColumn<int>("selection");
        QTest::newRow("headwords listed") << "a:a1|b:b1" << 0;
        // With nothing listed, the selection reported is -1.
        QTest::newRow("empty list") << "" << -1;
        // clang-format on
    }
    void clickGoesBackToLineZero()
    {
        QFETCH(QString, words);
        // Records the selection each time the run says it changed.
        struct Selections : RunListener
        {
            QList<int> seen;
            const RunLists *lists = nullptr;
            void selectionChanged() override { seen << lists->selection(); }
        } listener;
        Learning learning(words, false);
        listener.lists = &learning.run.lists();
        learning.run.setListener(&listener);
        learning.run.OnSelchangeWordList();
        // -2 is returned when there was no notification, which no row expects.
        QTEST(listener.seen.value(0, -2), "selection");
        // One click must cause exactly one notification.
        QCOMPARE(listener.seen.size(), 1);
    }

    // "Obnovit" in random order draws anew from the clock: the same second
    // gives the same order, a later one another, and each time every word.
    void restoreDrawsARandomOrderAnew()
    {
        QStringList items;
        for (int i = 0; i < 50; ++i)
            items << QStringLiteral("w%1:m%1").arg(i);
        // true requests the random order.
        Learning learning(items.join('|'), true);
        const std::vector<std::string> opened = lineTexts(learning.run.lists());
        // One word is dropped first so that the restore has something to refill.
        learning.run.OnNext();
        learning.run.OnRestore();
        // Within the same clock second the restore reproduces the order the dialog opened with.
        QCOMPARE(lineTexts(learning.run.lists()), opened);
        // Moving the clock by one second must give a different draw.
        learning.clock.seconds += 1;
        learning.run.OnRestore();
        std::vector<std::string> redrawn = lineTexts(learning.run.lists());
        // With 50 words a repeat of the same order is not expected.
        QVERIFY(redrawn != opened);
        QCOMPARE(learning.run.lists().selection(), 0);
        // The meanings shown belong to the new first headword: "w17" maps to "m17" by dropping the
        // leading "w".
        QCOMPARE(learning.run.lists().meanings(), std::vector<std::string>{"m" + redrawn.front().substr(1)});
        std::vector<std::string> sortedOpened = opened;
        std::sort(redrawn.begin(), redrawn.end());
        std::sort(sortedOpened.begin(), sortedOpened.end());
        // After sorting both lists match, so the redraw holds every word exactly once.
        QCOMPARE(redrawn, sortedOpened);
    }
};

// Runs the tests without creating any Qt application object.
QTEST_APPLESS_MAIN(TestLearningRun)
#include "tst_learningrun.moc"
