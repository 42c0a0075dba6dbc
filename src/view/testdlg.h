#pragma once

#include "drill/testingrun.h"

#include <QDialog>

#include <memory>

class CRunListsView;
class CWideListBox;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class WindowTimer;

// "Zkoušení": each headword is asked; the user knows it, does not, or types
// an answer that is tried against its meanings, and the score is counted.
class CTestDlg : public QDialog
{
    Q_OBJECT

public:
    // With no timer given the dialog uses a window timer of its own.
    CTestDlg(drill::DrillList words, drill::DrillSettings settings, drill::DrillTimer *timer = nullptr,
             const drill::DrillClock &clock = drill::DrillClock::System(), QWidget *parent = nullptr);
    ~CTestDlg() override;

    const drill::TestingRun &Run() const { return *m_run; }

    void OnKnow();
    void OnDontKnow();
    void OnShow();
    void OnTry();
    void OnRetry();
    void OnTimer();

public slots:
    // Esc and the close box end the test as "Konec" does.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void ShowControls();
    // After an answer the box keeps its text, all of it selected, so the
    // next answer is simply typed over it.
    void ReadyForAnswer();

    std::unique_ptr<WindowTimer> m_ownTimer;
    std::unique_ptr<drill::TestingRun> m_run;
    QListView *m_wndWordList;
    CWideListBox *m_wndMeanings;
    QLineEdit *m_wndAnswer;
    QPushButton *m_btnKnow;
    QPushButton *m_btnDontKnow;
    QPushButton *m_btnShow;
    QPushButton *m_btnTry;
    QPushButton *m_btnRetry;
    QLabel *m_wndScore;
    QLabel *m_wndExplanation;
    QLabel *m_wndMissed;
    CRunListsView *m_lists;
};
