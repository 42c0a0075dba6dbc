#include "testingrun.h"

#include "drill/answermatch.h"
#include "text/codepage.h"

namespace drill {

TestingRun::TestingRun(DrillList words, DrillSettings settings, DrillTimer &timer, const DrillClock &clock)
    : DrillRun(std::move(words), settings, timer, clock)
{}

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

ButtonState TestingRun::RetryButton() const
{
    return {QStringLiteral("Znovu chybná"), IsOver() && !m_missed.empty()};
}

QString TestingRun::ExplanationText() const
{
    return m_explanation ? m_explanation->Line() : QString();
}

bool TestingRun::IsOver() const
{
    return m_lists.LineCount() == 0 && !m_bShowingAnswer;
}

QString TestingRun::MissedText() const
{
    if (!RetryButton().enabled)
        return QString();
    // Enough for any line a window shows; a list of thousands is not read out whole.
    constexpr qsizetype kLongest = 1000;
    QString text = QStringLiteral("Chybná hesla: ");
    for (size_t i = 0; i < m_missed.size(); ++i) {
        if (i > 0)
            text += QStringLiteral(", ");
        text += codepage::toUnicode(m_missed[i]);
        if (text.size() > kLongest) {
            text.truncate(kLongest);
            text += QChar(0x2026);
            break;
        }
    }
    return text;
}

void TestingRun::Missed(std::string_view headword)
{
    std::string word(headword);
    if (m_missedSet.insert(word).second)
        m_missed.push_back(std::move(word));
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
    Missed(m_lists.LineText(m_lists.Selection()));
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
    std::vector<std::string> meanings;
    if (const CWordData *entry = m_lists.EntryFor(m_lists.LineText(m_lists.Selection()))) {
        entry->ForEachMeaning([&](std::string_view meaning) {
            right = right || MatchAnswer(meaning, answer);
            meanings.emplace_back(meaning);
        });
    }
    if (right) {
        OnKnow();
        return;
    }
    m_explanation = ExplainMiss(meanings, answer);
    OnDontKnow();
}

void TestingRun::OnTimer()
{
    // An expiry that was already on its way when the timer stopped.
    if (!m_bShowingAnswer)
        return;
    m_timer.Stop();
    m_bMeaningsVisible = false;
    m_explanation.reset();
    if (m_lists.HasSelection())
        m_lists.AdvanceWord(m_lists.Selection());
    m_bShowingAnswer = false;
    ControlsChanged();
}

void TestingRun::OnSelchangeWordList(int line)
{
    // Another headword asked: the explanation was about the one before.
    if (m_explanation && line != m_lists.Selection() && line >= 0 && line < m_lists.LineCount()) {
        m_explanation.reset();
        ControlsChanged();
    }
    m_lists.SelectAndShow(line);
}

void TestingRun::OnRetry()
{
    if (!RetryButton().enabled)
        return;
    DrillList words;
    words.reserve(m_missed.size());
    for (const std::string &headword : m_missed) {
        if (const CWordData *entry = m_lists.EntryFor(headword))
            words.push_back(*entry);
    }
    m_missed.clear();
    m_missedSet.clear();
    m_nRight = 0;
    m_nWrong = 0;
    m_bMeaningsVisible = false;
    m_lists.Restart(std::move(words));
    ControlsChanged();
}

}  // namespace drill
