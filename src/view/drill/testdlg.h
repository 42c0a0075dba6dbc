#pragma once

#include "drill/testingrun.h"

#include "view/drill/rundlg.h"

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

// "Zkoušení": each headword is asked; the user knows it, does not, or types
// an answer that is tried against its meanings, and the score is counted.
class CTestDlg : public RunDlg
{
    Q_OBJECT

public:
    // With no timer given the dialog uses a window timer of its own.
    CTestDlg(DrillList words, DrillSettings settings, DrillTimer *timer = nullptr,
             const DrillClock &clock = DrillClock::system(), QWidget *parent = nullptr);
    ~CTestDlg() override;

    const TestingRun &run() const { return *m_run; }

    void OnKnow();
    void OnDontKnow();
    void OnShow();
    void OnTry();
    void onRetry();
    void OnTimer() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showControls() override;
    // After an answer the box keeps its text, all of it selected, so the
    // next answer is simply typed over it.
    void readyForAnswer();

    std::unique_ptr<TestingRun> m_run;
    QLineEdit *m_wndAnswer;
    QPushButton *m_btnKnow;
    QPushButton *m_btnDontKnow;
    QPushButton *m_btnShow;
    QPushButton *m_btnTry;
    QPushButton *m_retryButton;
    QLabel *m_wndScore;
    QLabel *m_explanationLabel;
    QLabel *m_missedLabel;
};
