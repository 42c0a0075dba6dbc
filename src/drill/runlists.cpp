#include "runlists.h"

#include <algorithm>
#include <functional>
#include <numeric>
#include <random>

namespace drill {

RunLists::RunLists(DrillList words, bool random, const DrillClock &clock)
    : m_words(std::move(words))
    , m_bRandom(random)
    , m_clock(clock)
{
    IndexHeadwords();
}

void RunLists::IndexHeadwords()
{
    // Indices into m_words, which changes only with Restart, and this with it.
    size_t slotCount = 16;
    while (slotCount < 2 * m_words.size())
        slotCount *= 2;
    m_firstWithHeadword.assign(slotCount, -1);
    for (size_t i = 0; i < m_words.size(); ++i) {
        int &slot = m_firstWithHeadword[SlotFor(m_words[i].GetHeadword())];
        if (slot < 0)
            slot = int(i);
    }
}

size_t RunLists::SlotFor(std::string_view headword) const
{
    // The table is at most half full, so a free slot ends every probe.
    const size_t mask = m_firstWithHeadword.size() - 1;
    size_t s = std::hash<std::string_view>{}(headword)&mask;
    while (m_firstWithHeadword[s] >= 0 && m_words[size_t(m_firstWithHeadword[s])].GetHeadword() != headword)
        s = (s + 1) & mask;
    return s;
}

const CWordData *RunLists::EntryFor(std::string_view headword) const
{
    const int slot = m_firstWithHeadword[SlotFor(headword)];
    return slot < 0 ? nullptr : &m_words[size_t(slot)];
}

void RunLists::FillWordList()
{
    std::vector<int> order(m_words.size());
    std::iota(order.begin(), order.end(), 0);
    if (m_bRandom) {
        // Seeded by the second, so two fills within one second agree.
        std::mt19937 generator(std::mt19937::result_type(m_clock.SecondsNow()));
        std::shuffle(order.begin(), order.end(), generator);
    }
    m_pListener->LinesAboutToReset();
    m_lines.assign(order.begin(), order.end());
    m_nSelected = -1;
    m_pListener->LinesReset();
    m_pListener->SelectionChanged();
}

void RunLists::ShowMeanings(std::string_view headword)
{
    const CWordData *entry = EntryFor(headword);
    if (!entry)
        return;
    entry->ForEachMeaning([this](std::string_view m) { m_astrMeanings.emplace_back(m); });
    m_pListener->MeaningsChanged();
}

void RunLists::ClearMeanings()
{
    m_astrMeanings.clear();
    m_pListener->MeaningsChanged();
}

void RunLists::Select(int line)
{
    m_nSelected = line >= 0 && line < LineCount() ? line : -1;
    m_pListener->SelectionChanged();
}

void RunLists::AdvanceWord(int line)
{
    if (line < 0 || line >= LineCount())
        return;
    m_pListener->LineAboutToBeRemoved(line);
    m_lines.erase(m_lines.begin() + line);
    m_nSelected = -1;
    m_pListener->LineRemoved(line);
    if (LineCount() > 0) {
        SelectAndShow(0);
    } else {
        ClearMeanings();
        m_pListener->SelectionChanged();
    }
}

void RunLists::SelectAndShow(int line)
{
    if (line < 0 || line >= LineCount()) {
        // A view that lost its selection takes ours again.
        m_pListener->SelectionChanged();
        return;
    }
    Select(line);
    ClearMeanings();
    ShowMeanings(LineText(line));
}

void RunLists::Restart(DrillList words)
{
    // The lines index the old words: they go before the words do.
    m_pListener->LinesAboutToReset();
    m_lines.clear();
    m_nSelected = -1;
    m_pListener->LinesReset();
    m_words = std::move(words);
    IndexHeadwords();
    FillAndShowFirst();
}

void RunLists::FillAndShowFirst()
{
    FillWordList();
    if (LineCount() > 0)
        SelectAndShow(0);
    else
        ClearMeanings();
}

}  // namespace drill
