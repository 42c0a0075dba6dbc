/*
 * Runs the test with two flags. m_showingAnswer covers the span from a miss to the timer's expiry
 * and disables the answer buttons; m_meaningsVisible controls whether the meanings are on view.
 * "Vím" removes the selected line and scores it right. "Nevím" records a miss, shows the meanings
 * and starts the timer, and the next OnTimer removes the line. OnTry checks the answer against
 * each meaning with MatchAnswer; when all of them fail, it keeps an Explain result before acting
 * as "Nevím". Misses are kept in order and without repeats, and onRetry builds a new drill list
 * from them.
 */
#include "testingrun.h"

#include "drill/answermatch.h"
#include "text/codepage.h"

TestingRun::TestingRun(DrillList words, DrillSettings settings, DrillTimer &timer, const DrillClock &clock)
    : DrillRun(std::move(words), settings, timer, clock)
{}

QString TestingRun::scoreText() const
{
    return QStringLiteral("Správně: %1  Špatně: %2").arg(m_nRight).arg(m_nWrong);
}

ButtonState TestingRun::button(const char *text) const
{
    return {QString::fromUtf8(text), !m_showingAnswer};
}

ButtonState TestingRun::knowButton() const
{
    return button("Vím");
}

ButtonState TestingRun::dontKnowButton() const
{
    return button("Nevím");
}

ButtonState TestingRun::showButton() const
{
    return button("Zobrazit");
}

ButtonState TestingRun::tryButton() const
{
    return button("Zkusit");
}

ButtonState TestingRun::retryButton() const
{
    return {QStringLiteral("Znovu chybná"), isOver() && !m_missed.empty()};
}

QString TestingRun::explanationText() const
{
    return m_explanation ? m_explanation->line() : QString();
}

bool TestingRun::isOver() const
{
    return m_lists.lineCount() == 0 && !m_showingAnswer;
}

QString TestingRun::missedText() const
{
    // The same test as the retry button: the test is over and there are misses.
    if (!retryButton().enabled)
        return QString();
    // Enough for any line a window shows; a list of thousands is not read out whole.
    constexpr qsizetype kLongest = 1000;
    QString text = QStringLiteral("Chybná hesla: ");
    for (size_t i = 0; i < m_missed.size(); ++i) {
        if (i > 0)
            text += QStringLiteral(", ");
        text += CodePage::toUnicode(m_missed[i]);
        // Checked after each name, so the text stops at 1000 UTF-16 units plus "…".
        if (text.size() > kLongest) {
            text.truncate(kLongest);
            text += QChar(0x2026);
            break;
        }
    }
    return text;
}

void TestingRun::noteMissed(std::string_view headword)
{
    std::string word(headword);
    // insert fails for a headword already missed, so it is listed only once.
    if (m_missedSet.insert(word).second)
        m_missed.push_back(std::move(word));
}

void TestingRun::OnKnow()
{
    if (m_showingAnswer)
        return;
    // With nothing selected, "Vím" only hides the meanings and scores nothing.
    if (m_lists.hasSelection()) {
        m_lists.AdvanceWord(m_lists.selection());
        ++m_nRight;
    }
    m_meaningsVisible = false;
    controlsChanged();
}

void TestingRun::OnDontKnow()
{
    if (m_showingAnswer || !m_lists.hasSelection())
        return;
    noteMissed(m_lists.lineText(m_lists.selection()));
    ++m_nWrong;
    m_showingAnswer = true;
    m_meaningsVisible = true;
    // The answer stays on view for one interval; OnTimer ends it.
    m_timer.start(m_nInterval);
    controlsChanged();
}

void TestingRun::OnShow()
{
    if (m_showingAnswer || !m_lists.hasSelection())
        return;
    m_meaningsVisible = true;
    controlsChanged();
}

void TestingRun::OnTry(std::string_view answer)
{
    if (m_showingAnswer || !m_lists.hasSelection())
        return;
    bool right = false;
    std::vector<std::string> meanings;
    if (const CWordData *entry = m_lists.entryFor(m_lists.lineText(m_lists.selection()))) {
        // All meanings are gathered even after a match, because explainMiss needs every one when
        // none matches.
        entry->forEachMeaning([&](std::string_view meaning) {
            right = right || MatchAnswer(meaning, answer);
            meanings.emplace_back(meaning);
        });
    }
    if (right) {
        OnKnow();
        return;
    }
    // The explanation is set before OnDontKnow, whose own checks passed here already.
    m_explanation = Explain::explainMiss(meanings, answer);
    OnDontKnow();
}

void TestingRun::OnTimer()
{
    // An expiry that was already on its way when the timer stopped.
    if (!m_showingAnswer)
        return;
    m_timer.stop();
    m_meaningsVisible = false;
    m_explanation.reset();
    if (m_lists.hasSelection())
        m_lists.AdvanceWord(m_lists.selection());
    m_showingAnswer = false;
    controlsChanged();
}

void TestingRun::OnSelchangeWordList(int line)
{
    // Another headword asked: the explanation was about the one before.
    if (m_explanation && line != m_lists.selection() && line >= 0 && line < m_lists.lineCount()) {
        m_explanation.reset();
        controlsChanged();
    }
    m_lists.selectAndShow(line);
}

void TestingRun::onRetry()
{
    if (!retryButton().enabled)
        return;
    DrillList words;
    words.reserve(m_missed.size());
    for (const std::string &headword : m_missed) {
        // Each entry is copied before restart replaces the drill list that these pointers point
        // into. entryFor gives the first entry for a headword, so each missed headword returns
        // once.
        if (const CWordData *entry = m_lists.entryFor(headword))
            words.push_back(*entry);
    }
    m_missed.clear();
    m_missedSet.clear();
    m_nRight = 0;
    m_nWrong = 0;
    m_meaningsVisible = false;
    m_lists.restart(std::move(words));
    controlsChanged();
}
