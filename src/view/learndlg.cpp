/*
 * Builds the learning dialog around a drill::LearningRun that holds all the state. Button clicks
 * and timer ticks go straight to the run, and the run reports back through a CRunListsView, which
 * fills the headword and meaning lists. The view is also handed ShowControls, so each button takes
 * its text, accessible name and enabled state from the run.
 */
#include "learndlg.h"

#include "platform/dialogunits.h"
#include "platform/widelistbox.h"
#include "platform/windowtimer.h"
#include "runlistsview.h"

#include <QListView>
#include <QPushButton>

using platform::DialogRect;

namespace {

// A button shows exactly the run's state for it, its text doubling as its accessible name.
void Render(QPushButton *button, const drill::ButtonState &state)
{
    button->setText(state.text);
    button->setAccessibleName(state.text);
    button->setEnabled(state.enabled);
}

} // namespace

CLearnDlg::CLearnDlg(drill::DrillList words, drill::DrillSettings settings, drill::DrillTimer *timer,
                     const drill::DrillClock &clock, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Učení"));
    setFixedSize(DialogRect(this, 0, 0, 229, 175).size());
    // m_ownTimer is declared before m_run, so the run is destroyed before the timer it was built
    // with.
    if (!timer) {
        m_ownTimer = std::make_unique<WindowTimer>([this] { OnTimer(); });
        timer = m_ownTimer.get();
    }
    m_run = std::make_unique<drill::LearningRun>(std::move(words), settings, *timer, clock);

    m_wndWordList = new QListView(this);
    m_wndWordList->setObjectName(QStringLiteral("wordList"));
    m_wndWordList->setAccessibleName(QStringLiteral("Hesla"));
    m_wndWordList->setGeometry(DialogRect(this, 7, 7, 89, 117));
    m_wndMeanings = new CWideListBox(this);
    m_wndMeanings->setObjectName(QStringLiteral("meanings"));
    m_wndMeanings->setAccessibleName(QStringLiteral("Významy"));
    m_wndMeanings->setGeometry(DialogRect(this, 119, 7, 95, 118));

    m_btnStart = platform::AddButton(this, QString(), "startButton", 7, 135, 50, 14);
    m_btnPause = platform::AddButton(this, QString(), "pauseButton", 60, 135, 50, 14);
    m_btnNext = platform::AddButton(this, QString(), "nextButton", 113, 135, 50, 14);
    m_btnRestore = platform::AddButton(this, QString(), "restoreButton", 7, 153, 50, 14);
    QPushButton *end = platform::AddButton(this, QStringLiteral("Konec"), "endButton", 61, 153, 50, 14);
    end->setAccessibleName(end->text());
    connect(m_btnStart, &QPushButton::clicked, this, &CLearnDlg::OnStart);
    connect(m_btnPause, &QPushButton::clicked, this, &CLearnDlg::OnPause);
    connect(m_btnNext, &QPushButton::clicked, this, &CLearnDlg::OnNext);
    connect(m_btnRestore, &QPushButton::clicked, this, &CLearnDlg::OnRestore);
    connect(end, &QPushButton::clicked, this, &QDialog::accept);

    m_lists = new CRunListsView(m_run->Lists(), m_wndWordList, m_wndMeanings, [this] { ShowControls(); }, this);
    // The row index is dropped; the run is only told that the selection changed.
    m_lists->SetOnUserSelection([this](int) { m_run->OnSelchangeWordList(); });
    // From here on, the run's changes to its lists reach the widgets through the view.
    m_run->SetListener(m_lists);
    // The buttons get their first state here, before the run has reported anything.
    ShowControls();
}

CLearnDlg::~CLearnDlg()
{
    // The run stops reporting to the view before the dialog's members and child widgets are
    // destroyed.
    m_run->SetListener(nullptr);
}

void CLearnDlg::ShowControls()
{
    Render(m_btnStart, m_run->StartButton());
    Render(m_btnPause, m_run->PauseButton());
    Render(m_btnNext, m_run->NextButton());
    Render(m_btnRestore, m_run->RestoreButton());
}

void CLearnDlg::OnStart()
{
    m_run->OnStart();
}

void CLearnDlg::OnTimer()
{
    m_run->OnTimer();
}

void CLearnDlg::OnPause()
{
    m_run->OnPause();
}

void CLearnDlg::OnNext()
{
    m_run->OnNext();
}

void CLearnDlg::OnRestore()
{
    m_run->OnRestore();
}
