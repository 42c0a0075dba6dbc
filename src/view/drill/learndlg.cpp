#include "learndlg.h"

#include "platform/dialogunits.h"
#include "view/drill/runlistsview.h"

#include <QPushButton>
#include <QShortcut>

using platform::DialogRect;

CLearnDlg::CLearnDlg(drill::DrillList words, drill::DrillSettings settings, drill::DrillTimer *timer,
                     const drill::DrillClock &clock, QWidget *parent)
    : CRunDlg(QStringLiteral("Učení"), 175, 118, timer, parent)
    , m_run(std::make_unique<drill::LearningRun>(std::move(words), settings, Timer(), clock))
{
    m_btnStart = platform::AddButton(this, QString(), "startButton", 7, 135, 50, 14);
    m_btnPause = platform::AddButton(this, QString(), "pauseButton", 60, 135, 50, 14);
    m_btnNext = platform::AddButton(this, QString(), "nextButton", 113, 135, 50, 14);
    m_btnRestore = platform::AddButton(this, QString(), "restoreButton", 7, 153, 50, 14);
    QPushButton *end = platform::AddButton(this, QStringLiteral("&Konec"), "endButton", 61, 153, 50, 14);
    end->setAccessibleName(QStringLiteral("Konec"));
    connect(m_btnStart, &QPushButton::clicked, this, &CLearnDlg::OnStart);
    connect(m_btnPause, &QPushButton::clicked, this, &CLearnDlg::OnPause);
    connect(m_btnNext, &QPushButton::clicked, this, &CLearnDlg::OnNext);
    connect(m_btnRestore, &QPushButton::clicked, this, &CLearnDlg::OnRestore);
    connect(end, &QPushButton::clicked, this, &QDialog::accept);
    // Space works the run wherever the focus is, before a button or the list
    // could take it as a click or a choice.
    auto *space = new QShortcut(QKeySequence(Qt::Key_Space), this);
    space->setAutoRepeat(false);
    connect(space, &QShortcut::activated, this, &CLearnDlg::OnSpace);

    ShowLists(*m_run, [this](int) { m_run->OnSelchangeWordList(); });
    ShowControls();
}

CLearnDlg::~CLearnDlg() = default;

void CLearnDlg::ShowControls()
{
    // A button that goes off hands the keyboard to its partner, not to
    // whatever comes next ("Dalsi" would skip a word on Enter).
    const bool startHadFocus = m_btnStart->hasFocus();
    const bool pauseHadFocus = m_btnPause->hasFocus();
    ShowButton(m_btnStart, m_run->StartButton(), u's');
    ShowButton(m_btnPause, m_run->PauseButton(), u'p');
    ShowButton(m_btnNext, m_run->NextButton(), u'd');
    ShowButton(m_btnRestore, m_run->RestoreButton(), u'o');
    if (startHadFocus && !m_btnStart->isEnabled() && m_btnPause->isEnabled())
        m_btnPause->setFocus();
    else if (pauseHadFocus && !m_btnPause->isEnabled() && m_btnStart->isEnabled())
        m_btnStart->setFocus();
}

void CLearnDlg::OnSpace()
{
    m_run->OnStartOrPause();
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
