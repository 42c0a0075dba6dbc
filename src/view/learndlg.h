#pragma once

#include "drill/learningrun.h"

#include <QDialog>

#include <memory>

class CRunListsView;
class CWideListBox;
class QListView;
class QPushButton;
class WindowTimer;

// "Učení": the drill list's headwords one after another with their
// meanings, stepped by the timer once "Spustit" is pressed.
class CLearnDlg : public QDialog
{
    Q_OBJECT

public:
    // With no timer given the dialog uses a window timer of its own.
    CLearnDlg(drill::DrillList words, drill::DrillSettings settings, drill::DrillTimer *timer = nullptr,
              const drill::DrillClock &clock = drill::DrillClock::System(), QWidget *parent = nullptr);
    ~CLearnDlg() override;

    const drill::LearningRun &Run() const { return *m_run; }

    void OnStart();
    void OnTimer();
    void OnPause();
    void OnNext();
    void OnRestore();
    // Space: starts a ready run, pauses a running one, continues a paused one.
    void OnSpace();

public slots:
    // Esc and the close box end the run as "Konec" does.
    void reject() override;

private:
    void ShowControls();

    std::unique_ptr<WindowTimer> m_ownTimer;
    std::unique_ptr<drill::LearningRun> m_run;
    QListView *m_wndWordList;
    CWideListBox *m_wndMeanings;
    QPushButton *m_btnStart;
    QPushButton *m_btnPause;
    QPushButton *m_btnNext;
    QPushButton *m_btnRestore;
    CRunListsView *m_lists;
};
