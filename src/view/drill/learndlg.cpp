/*
 * Wires the learning dialog's buttons and the Space key to a LearningRun that holds the drill's
 * state; each handler only forwards to the run. The run is built in the member initialiser with
 * the timer from drillTimer, which RunDlg's constructor has set by then. showLists then makes the
 * shared view the run's listener, so changes to the run's lists or buttons reach the widgets
 * through it. Button texts and enabled states come only from the run, through showControls.
 */
#include "learndlg.h"

#include "platform/dialogunits.h"
#include "view/drill/runlistsview.h"

#include <QPushButton>
#include <QShortcut>

CLearnDlg::CLearnDlg(DrillList words, DrillSettings settings, DrillTimer *timer, const DrillClock &clock,
                     QWidget *parent)
    : RunDlg(QStringLiteral("Učení"), 175, 118, timer, parent)
    , m_run(std::make_unique<LearningRun>(std::move(words), settings, drillTimer(), clock))
{
    // The buttons start without text; showControls gives each its text and state from the run.
    m_btnStart = DialogUnits::addButton(this, QString(), "startButton", 7, 135, 50, 14);
    m_btnPause = DialogUnits::addButton(this, QString(), "pauseButton", 60, 135, 50, 14);
    m_nextButton = DialogUnits::addButton(this, QString(), "nextButton", 113, 135, 50, 14);
    m_btnRestore = DialogUnits::addButton(this, QString(), "restoreButton", 7, 153, 50, 14);
    QPushButton *end = DialogUnits::addButton(this, QStringLiteral("&Konec"), "endButton", 61, 153, 50, 14);
    end->setAccessibleName(QStringLiteral("Konec"));
    connect(m_btnStart, &QPushButton::clicked, this, &CLearnDlg::OnStart);
    connect(m_btnPause, &QPushButton::clicked, this, &CLearnDlg::OnPause);
    connect(m_nextButton, &QPushButton::clicked, this, &CLearnDlg::OnNext);
    connect(m_btnRestore, &QPushButton::clicked, this, &CLearnDlg::OnRestore);
    connect(end, &QPushButton::clicked, this, &QDialog::accept);
    // Space works the run wherever the focus is, before a button or the list
    // could take it as a click or a choice.
    auto *space = new QShortcut(QKeySequence(Qt::Key_Space), this);
    // Without auto-repeat, holding Space toggles the run once instead of starting and pausing it
    // in turn.
    space->setAutoRepeat(false);
    connect(space, &QShortcut::activated, this, &CLearnDlg::onSpace);

    // The picked line's number is dropped here; LearningRun's OnSelchangeWordList takes no
    // argument.
    showLists(*m_run, [this](int) { m_run->OnSelchangeWordList(); });
    // Called once so the buttons show the run's starting state before any listener notice arrives.
    showControls();
}

CLearnDlg::~CLearnDlg() = default;

void CLearnDlg::showControls()
{
    // A button that goes off hands the keyboard to its partner, not to
    // whatever comes next ("Dalsi" would skip a word on Enter).
    const bool startHadFocus = m_btnStart->hasFocus();
    const bool pauseHadFocus = m_btnPause->hasFocus();
    showButton(m_btnStart, m_run->startButton(), u's');
    showButton(m_btnPause, m_run->pauseButton(), u'p');
    showButton(m_nextButton, m_run->nextButton(), u'd');
    showButton(m_btnRestore, m_run->restoreButton(), u'o');
    // Example: Start pressed from the keyboard goes disabled; if Pause is enabled by then, the
    // focus moves to it, so the next Enter pauses.
    if (startHadFocus && !m_btnStart->isEnabled() && m_btnPause->isEnabled())
        m_btnPause->setFocus();
    else if (pauseHadFocus && !m_btnPause->isEnabled() && m_btnStart->isEnabled())
        m_btnStart->setFocus();
}

void CLearnDlg::onSpace()
{
    m_run->onStartOrPause();
}

void CLearnDlg::OnStart()
{
    m_run->OnStart();
}

void CLearnDlg::OnTimer()
{
    // Called either by the caller's timer through the run or by the dialog's own EventLoopTimer.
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
