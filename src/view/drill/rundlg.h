#pragma once

#include <QDialog>

#include <functional>
#include <memory>

class RunListsView;
class CWideListBox;
class QListView;
class EventLoopTimer;

class DrillRun;
class DrillTimer;

// What the learning and the testing dialog share: the run's timer, its
// headword list at the left and its meaning list at the right.
class RunDlg : public QDialog
{
    Q_OBJECT

public slots:
    // Esc and the close box end the run as "Konec" does.
    void reject() override;

protected:
    // The lists at the template's places; the meaning list `meaningsHeight`
    // dialog units tall. With no timer given the dialog uses one of its own.
    RunDlg(const QString &title, int height, int meaningsHeight, DrillTimer *timer, QWidget *parent);
    ~RunDlg() override;

    // The timer the run is to use.
    DrillTimer &drillTimer() { return *m_timer; }
    // Once the run exists: its lists shown and followed, a line the user
    // picks reported.
    void showLists(DrillRun &run, std::function<void(int)> onUserSelection);

    virtual void OnTimer() = 0;
    virtual void showControls() = 0;

    QListView *m_wndWordList;
    CWideListBox *m_wndMeanings;
    RunListsView *m_lists = nullptr;

private:
    std::unique_ptr<EventLoopTimer> m_ownTimer;
    DrillTimer *m_timer;
};
