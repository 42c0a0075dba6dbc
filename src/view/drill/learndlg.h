#pragma once

#include "drill/learningrun.h"

#include "view/drill/rundlg.h"

#include <memory>

class QPushButton;

// "Učení": the drill list's headwords one after another with their
// meanings, stepped by the timer once "Spustit" is pressed.
class CLearnDlg : public RunDlg
{
    Q_OBJECT

public:
    // With no timer given the dialog uses a window timer of its own.
    CLearnDlg(DrillList words, DrillSettings settings, DrillTimer *timer = nullptr,
              const DrillClock &clock = DrillClock::system(), QWidget *parent = nullptr);
    ~CLearnDlg() override;

    const LearningRun &run() const { return *m_run; }

    void OnStart();
    void OnTimer() override;
    void OnPause();
    void OnNext();
    void OnRestore();
    // Space: starts a ready run, pauses a running one, continues a paused one.
    void onSpace();

private:
    void showControls() override;

    std::unique_ptr<LearningRun> m_run;
    QPushButton *m_btnStart;
    QPushButton *m_btnPause;
    QPushButton *m_nextButton;
    QPushButton *m_btnRestore;
};
