#pragma once

#include "drill/buttonstate.h"
#include "drill/drillrun.h"
#include "drill/explain.h"

#include <QString>

#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

// The testing run: the selected headword is asked; a known one leaves at
// once, an unknown one shows its meanings for one interval and then leaves.
// Asking, or showing the answer (the four answer buttons disabled). With no
// headword left the test is over and only "Konec" acts, and "Znovu chybná"
// where words were missed: a new test over just those.
class TestingRun : public DrillRun
{
public:
    // Opens asking the first headword; its meanings are loaded but hidden.
    TestingRun(DrillList words, DrillSettings settings, DrillTimer &timer,
               const DrillClock &clock = DrillClock::system());

    int right() const { return m_nRight; }
    QString scoreText() const;
    bool meaningsVisible() const { return m_meaningsVisible; }
    bool isShowingAnswer() const { return m_showingAnswer; }

    ButtonState knowButton() const;      // "Vím"
    ButtonState dontKnowButton() const;  // "Nevím"
    ButtonState showButton() const;      // "Zobrazit"
    ButtonState tryButton() const;       // "Zkusit"
    // Enabled, and shown, only once a test with misses is over.
    ButtonState retryButton() const;  // "Znovu chybná"

    // Why the last "Zkusit" was wrong; empty unless its answer is on view.
    QString explanationText() const;
    // No headword left and no answer on view.
    bool isOver() const;
    // The headwords answered wrong ("Nevím" or a wrong "Zkusit"), each once,
    // in the order missed.
    const std::vector<std::string> &missed() const { return m_missed; }
    // "Chybná hesla: a, b" once the test is over with misses, else empty; a
    // long list ends in "…".
    QString missedText() const;

    void OnKnow();
    void OnDontKnow();
    void OnShow();
    // The answer box's whole text, as typed. Enter in the box comes here too,
    // so it does nothing while the buttons are disabled.
    void OnTry(std::string_view answer);
    void OnTimer();
    // The user clicked a line: it becomes the headword asked.
    void OnSelchangeWordList(int line);
    // A new test over the missed entries, in this test's order (a random one
    // drawn anew), the score back at 0.
    void onRetry();

private:
    ButtonState button(const char *text) const;
    void noteMissed(std::string_view headword);

    int m_nRight = 0;
    int m_nWrong = 0;
    bool m_showingAnswer = false;
    bool m_meaningsVisible = false;
    std::optional<MissExplanation> m_explanation;
    std::vector<std::string> m_missed;
    std::unordered_set<std::string> m_missedSet;
};
