#include "learningrun.h"

namespace drill {

LearningRun::LearningRun(DrillList words, DrillSettings settings, DrillTimer &timer, const DrillClock &clock)
    : DrillRun(std::move(words), settings, timer, clock)
{}

ButtonState LearningRun::StartButton() const
{
    return {QStringLiteral("Spustit"), m_bStartEnabled};
}

ButtonState LearningRun::PauseButton() const
{
    return {m_bPaused ? QStringLiteral("Pokracovat") : QStringLiteral("Pozastavit"), m_bPauseEnabled};
}

ButtonState LearningRun::NextButton() const
{
    return {QStringLiteral("Dalsi"), true};
}

ButtonState LearningRun::RestoreButton() const
{
    return {QStringLiteral("Obnovit"), m_bRestoreEnabled};
}

void LearningRun::OnStart()
{
    if (!m_bStartEnabled || m_lists.LineCount() == 0)
        return;
    m_bRunning = true;
    m_timer.Start(m_nInterval);
    m_bStartEnabled = false;
    m_bPauseEnabled = true;
    m_bRestoreEnabled = false;
    ControlsChanged();
}

void LearningRun::OnTimer()
{
    // An expiry that was already on its way when the timer stopped.
    if (!m_bRunning || m_bPaused)
        return;
    m_lists.AdvanceWord(0);
    if (m_lists.LineCount() > 0)
        return;
    m_timer.Stop();
    m_bRunning = false;
    m_bStartEnabled = true;
    m_bPauseEnabled = false;
    m_bRestoreEnabled = true;
    ControlsChanged();
}

void LearningRun::OnPause()
{
    if (!m_bRunning)
        return;
    m_bPaused = !m_bPaused;
    if (m_bPaused)
        m_timer.Stop();
    else
        m_timer.Start(m_nInterval);
    ControlsChanged();
}

void LearningRun::OnStartOrPause()
{
    if (m_bStartEnabled)
        OnStart();
    else
        OnPause();
}

void LearningRun::OnNext()
{
    const bool ticking = m_bRunning && !m_bPaused;
    if (ticking)
        m_timer.Stop();
    if (m_lists.LineCount() > 0) {
        m_lists.AdvanceWord(0);
        if (m_lists.LineCount() == 0) {
            m_bRestoreEnabled = true;
            ControlsChanged();
        }
    }
    // The next headword gets a full interval.
    if (ticking)
        m_timer.Start(m_nInterval);
}

void LearningRun::OnRestore()
{
    if (!m_bRestoreEnabled)
        return;
    m_lists.FillAndShowFirst();
}

void LearningRun::OnSelchangeWordList()
{
    m_lists.Select(0);
}

}  // namespace drill
