#pragma once

#include "drill/buttonstate.h"
#include "drill/drillrun.h"

namespace drill {

// The learning run: the timer steps through the headwords, showing each with
// its meanings. Ready (not running), running, or paused.
class LearningRun : public DrillRun
{
public:
    // Opens with the first headword and its meanings on view.
    LearningRun(DrillList words, DrillSettings settings, DrillTimer &timer,
                const DrillClock &clock = DrillClock::System());

    bool IsRunning() const { return m_bRunning; }
    bool IsPaused() const { return m_bPaused; }

    ButtonState StartButton() const;    // "Spustit"
    ButtonState PauseButton() const;    // "Pozastavit" or "Pokracovat"
    ButtonState NextButton() const;     // "Dalsi"
    ButtonState RestoreButton() const;  // "Obnovit"

    void OnStart();
    void OnTimer();
    void OnPause();
    // One key for the run: "Spustit" while that is enabled, else "Pozastavit"
    // or "Pokracovat".
    void OnStartOrPause();
    void OnNext();
    void OnRestore();
    // The user cannot pick a headword: the selection goes back to line 0.
    void OnSelchangeWordList();

private:
    bool m_bRunning = false;
    bool m_bPaused = false;
    bool m_bStartEnabled = true;
    bool m_bPauseEnabled = false;
    bool m_bRestoreEnabled = true;
};

}  // namespace drill
