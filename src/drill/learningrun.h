#pragma once

#include "drill/buttonstate.h"
#include "drill/drillrun.h"

// The learning run: the timer steps through the headwords, showing each with
// its meanings. Ready (not running), running, or paused.
class LearningRun : public DrillRun
{
public:
    // Opens with the first headword and its meanings on view.
    LearningRun(DrillList words, DrillSettings settings, DrillTimer &timer,
                const DrillClock &clock = DrillClock::system());

    bool isRunning() const { return m_bRunning; }
    bool isPaused() const { return m_bPaused; }

    ButtonState startButton() const;    // "Spustit"
    ButtonState pauseButton() const;    // "Pozastavit" or "Pokracovat"
    ButtonState nextButton() const;     // "Dalsi"
    ButtonState restoreButton() const;  // "Obnovit"

    void OnStart();
    void OnTimer();
    void OnPause();
    // One key for the run: "Spustit" while that is enabled, else "Pozastavit"
    // or "Pokracovat".
    void onStartOrPause();
    void OnNext();
    void OnRestore();
    // The user cannot pick a headword: the selection goes back to line 0.
    void OnSelchangeWordList();

private:
    bool m_bRunning = false;
    bool m_bPaused = false;
    bool m_startEnabled = true;
    bool m_pauseEnabled = false;
    bool m_restoreEnabled = true;
};
