/*
 * Keeps the headwords still to go as a deque of indices into the drill list, along with the
 * meanings of the shown headword, and tells the listener before and after each change. Lookup by
 * headword uses an open-addressing table that maps each distinct headword to its first entry.
 * indexHeadwords must run again whenever m_words changes, and restart does so before refilling.
 */
#include "runlists.h"

#include <algorithm>
#include <functional>
#include <numeric>
#include <random>

RunLists::RunLists(DrillList words, bool random, const DrillClock &clock)
    : m_words(std::move(words))
    , m_bRandom(random)
    , m_clock(clock)
{
    indexHeadwords();
}

void RunLists::indexHeadwords()
{
    // Indices into m_words, which changes only with restart(), and this with it.
    size_t slotCount = 16;
    // A power of two at least twice the entry count, so slotFor can mask instead of dividing: 20
    // words give 64 slots.
    while (slotCount < 2 * m_words.size())
        slotCount *= 2;
    m_firstWithHeadword.assign(slotCount, -1);
    for (size_t i = 0; i < m_words.size(); ++i) {
        int &slot = m_firstWithHeadword[slotFor(m_words[i].GetHeadword())];
        // Only the first entry of a headword is stored; later duplicates find that slot taken by
        // the same headword.
        if (slot < 0)
            slot = int(i);
    }
}

size_t RunLists::slotFor(std::string_view headword) const
{
    // The table is at most half full, so a free slot ends every probe.
    const size_t mask = m_firstWithHeadword.size() - 1;
    // Linear probing; the mask wraps the probe back to slot 0.
    size_t s = std::hash<std::string_view>{}(headword)&mask;
    while (m_firstWithHeadword[s] >= 0 && m_words[size_t(m_firstWithHeadword[s])].GetHeadword() != headword)
        s = (s + 1) & mask;
    return s;
}

const CWordData *RunLists::entryFor(std::string_view headword) const
{
    const int slot = m_firstWithHeadword[slotFor(headword)];
    return slot < 0 ? nullptr : &m_words[size_t(slot)];
}

void RunLists::FillWordList()
{
    std::vector<int> order(m_words.size());
    std::iota(order.begin(), order.end(), 0);
    if (m_bRandom) {
        // Seeded by the second, so two fills within one second agree.
        std::mt19937 generator(std::mt19937::result_type(m_clock.secondsNow()));
        std::shuffle(order.begin(), order.end(), generator);
    }
    m_listener->linesAboutToReset();
    // The old line numbers mean nothing in the new order, so the selection is cleared.
    m_lines.assign(order.begin(), order.end());
    m_selected = -1;
    m_listener->linesReset();
    m_listener->selectionChanged();
}

void RunLists::ShowMeanings(std::string_view headword)
{
    const CWordData *entry = entryFor(headword);
    if (!entry)
        return;
    // Appends without clearing; selectAndShow clears first.
    entry->forEachMeaning([this](std::string_view m) { m_astrMeanings.emplace_back(m); });
    m_listener->meaningsChanged();
}

void RunLists::clearMeanings()
{
    m_astrMeanings.clear();
    m_listener->meaningsChanged();
}

void RunLists::select(int line)
{
    m_selected = line >= 0 && line < lineCount() ? line : -1;
    m_listener->selectionChanged();
}

void RunLists::AdvanceWord(int line)
{
    if (line < 0 || line >= lineCount())
        return;
    m_listener->lineAboutToBeRemoved(line);
    m_lines.erase(m_lines.begin() + line);
    m_selected = -1;
    m_listener->lineRemoved(line);
    if (lineCount() > 0) {
        selectAndShow(0);
    } else {
        clearMeanings();
        // The list is empty: no meanings, and the listener learns that no line is selected.
        m_listener->selectionChanged();
    }
}

void RunLists::selectAndShow(int line)
{
    if (line < 0 || line >= lineCount()) {
        // A view that lost its selection takes ours again.
        m_listener->selectionChanged();
        return;
    }
    select(line);
    clearMeanings();
    ShowMeanings(lineText(line));
}

void RunLists::restart(DrillList words)
{
    // The lines index the old words: they go before the words do.
    m_listener->linesAboutToReset();
    m_lines.clear();
    m_selected = -1;
    m_listener->linesReset();
    m_words = std::move(words);
    // The lookup table is rebuilt before the refill, because ShowMeanings reads it through
    // entryFor.
    indexHeadwords();
    fillAndShowFirst();
}

void RunLists::fillAndShowFirst()
{
    FillWordList();
    if (lineCount() > 0)
        selectAndShow(0);
    else
        clearMeanings();
}
