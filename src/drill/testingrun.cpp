#include "testingrun.h"

#include "answermatch.h"

namespace drill {

TestingRun::TestingRun(DrillList words, DrillSettings settings, DrillTimer &timer, const DrillClock &clock)
    : DrillRun(std::move(words), settings, timer, clock)
{
}

QString TestingRun::ScoreText() const
{
    return QStringLiteral("Správně: %1  Špatně: %2").arg(m_nRight).arg(m_nWrong);
}

ButtonState TestingRun::Button(const char *text) const
{
    return {QString::fromUtf8(text), !m_bShowingAnswer};
}

ButtonState TestingRun::KnowButton() const
{
    return Button("Vím");
}

ButtonState TestingRun::DontKnowButton() const
{
    return Button("Nevím");
}

ButtonState TestingRun::ShowButton() const
{
    return Button("Zobrazit");
}

ButtonState TestingRun::TryButton() const
{
    return Button("Zkusit");
}

void TestingRun::OnKnow()
{
    if (m_bShowingAnswer)
        return;
    if (m_lists.HasSelection()) {
        m_lists.AdvanceWord(m_lists.Selection());
        ++m_nRight;
    }
    m_bMeaningsVisible = false;
    ControlsChanged();
}

void TestingRun::OnDontKnow()
{
    if (m_bShowingAnswer || !m_lists.HasSelection())
        return;
    ++m_nWrong;
    m_bShowingAnswer = true;
    m_bMeaningsVisible = true;
    m_timer.Start(m_nInterval);
    ControlsChanged();
}

void TestingRun::OnShow()
{
    if (m_bShowingAnswer || !m_lists.HasSelection())
        return;
    m_bMeaningsVisible = true;
    ControlsChanged();
}

void TestingRun::OnTry(std::string_view answer)
{
    if (m_bShowingAnswer || !m_lists.HasSelection())
        return;
    bool right = false;
    if (const CWordData *entry = m_lists.EntryFor(m_lists.LineText(m_lists.Selection()))) {
        entry->ForEachMeaning([&](std::string_view meaning) { right = right || MatchAnswer(meaning, answer); });
    }
    if (right)
        OnKnow();
    else
        OnDontKnow();
}

void TestingRun::OnTimer()
{
    // An expiry that was already on its way when the timer stopped.
    if (!m_bShowingAnswer)
        return;
    m_timer.Stop();
    m_bMeaningsVisible = false;
    if (m_lists.HasSelection())
        m_lists.AdvanceWord(m_lists.Selection());
    m_bShowingAnswer = false;
    ControlsChanged();
}

void TestingRun::OnSelchangeWordList(int line)
{
    m_lists.SelectAndShow(line);
}

} // namespace drill
