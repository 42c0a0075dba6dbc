#include "learningrun.h"

LearningRun::LearningRun(DrillList words, DrillSettings settings, DrillTimer &timer, const DrillClock &clock)
    : DrillRun(std::move(words), settings, timer, clock)
{}

ButtonState LearningRun::startButton() const
{
    return {QStringLiteral("Spustit"), m_startEnabled};
}

ButtonState LearningRun::pauseButton() const
{
    return {m_bPaused ? QStringLiteral("Pokracovat") : QStringLiteral("Pozastavit"), m_pauseEnabled};
}

ButtonState LearningRun::nextButton() const
{
    return {QStringLiteral("Dalsi"), true};
}

ButtonState LearningRun::restoreButton() const
{
    return {QStringLiteral("Obnovit"), m_restoreEnabled};
}

void LearningRun::OnStart()
{
    // An empty list has nothing to step through, so Start stays enabled.
    if (!m_startEnabled || m_lists.lineCount() == 0)
        return;
    m_bRunning = true;
    m_timer.start(m_nInterval);
    m_startEnabled = false;
    m_pauseEnabled = true;
    m_restoreEnabled = false;
    controlsChanged();
}

void LearningRun::OnTimer()
{
    // An expiry that was already on its way when the timer stopped.
    if (!m_bRunning || m_bPaused)
        return;
    m_lists.AdvanceWord(0);
    if (m_lists.lineCount() > 0)
        return;
    // The last headword is gone: the run goes back to ready, with Start and Restore enabled.
    m_timer.stop();
    m_bRunning = false;
    m_startEnabled = true;
    m_pauseEnabled = false;
    m_restoreEnabled = true;
    controlsChanged();
}

void LearningRun::OnPause()
{
    if (!m_bRunning)
        return;
    m_bPaused = !m_bPaused;
    if (m_bPaused)
        m_timer.stop();
    else
        m_timer.start(m_nInterval);
    controlsChanged();
}

void LearningRun::onStartOrPause()
{
    if (m_startEnabled)
        OnStart();
    else
        OnPause();
}

void LearningRun::OnNext()
{
    // A manual step while ticking stops the timer and starts it again afterwards. In ready or
    // paused the timer is left alone.
    const bool ticking = m_bRunning && !m_bPaused;
    if (ticking)
        m_timer.stop();
    if (m_lists.lineCount() > 0) {
        m_lists.AdvanceWord(0);
        // If this removes the last line while running, the next expiry finds the list empty and
        // returns the run to ready.
        if (m_lists.lineCount() == 0) {
            m_restoreEnabled = true;
            controlsChanged();
        }
    }
    // The next headword gets a full interval.
    if (ticking)
        m_timer.start(m_nInterval);
}

void LearningRun::OnRestore()
{
    if (!m_restoreEnabled)
        return;
    // Every entry is listed again, in a newly drawn order when the run is random.
    m_lists.fillAndShowFirst();
}

void LearningRun::OnSelchangeWordList()
{
    m_lists.select(0);
}
