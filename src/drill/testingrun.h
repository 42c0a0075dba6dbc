#pragma once

#include "buttonstate.h"
#include "drillrun.h"

#include <QString>

#include <string_view>

namespace drill {

// The testing run: the selected headword is asked; a known one leaves at
// once, an unknown one shows its meanings for one interval and then leaves.
// Asking, or showing the answer (the four answer buttons disabled). With no
// headword left the test is over and only "Konec" acts.
class TestingRun : public DrillRun
{
public:
    // Opens asking the first headword; its meanings are loaded but hidden.
    TestingRun(DrillList words, DrillSettings settings, DrillTimer &timer,
               const DrillClock &clock = DrillClock::System());

    int Right() const { return m_nRight; }
    int Wrong() const { return m_nWrong; }
    QString ScoreText() const;
    bool MeaningsVisible() const { return m_bMeaningsVisible; }
    bool IsShowingAnswer() const { return m_bShowingAnswer; }

    ButtonState KnowButton() const;      // "Vím"
    ButtonState DontKnowButton() const;  // "Nevím"
    ButtonState ShowButton() const;      // "Zobrazit"
    ButtonState TryButton() const;       // "Zkusit"

    void OnKnow();
    void OnDontKnow();
    void OnShow();
    // The answer box's whole text, as typed. Enter in the box comes here too,
    // so it does nothing while the buttons are disabled.
    void OnTry(std::string_view answer);
    void OnTimer();
    // The user clicked a line: it becomes the headword asked.
    void OnSelchangeWordList(int line);

private:
    ButtonState Button(const char *text) const;

    int m_nRight = 0;
    int m_nWrong = 0;
    bool m_bShowingAnswer = false;
    bool m_bMeaningsVisible = false;
};

} // namespace drill
