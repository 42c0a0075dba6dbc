#pragma once

#include "drill/drillclock.h"
#include "drill/drilllist.h"
#include "drill/runlistener.h"

#include <deque>
#include <string>
#include <string_view>
#include <vector>

// The two lists a run shows: the headwords still to go, one line per drill
// list entry, with the current one selected; and the meanings of a headword.
class RunLists
{
public:
    RunLists(DrillList words, bool random, const DrillClock &clock);
    RunLists(const RunLists &) = delete;
    RunLists &operator=(const RunLists &) = delete;

    // Null for none.
    void setListener(RunListener *listener) { m_listener = listener ? listener : &m_silent; }
    RunListener &listener() const { return *m_listener; }

    int lineCount() const { return int(m_lines.size()); }
    const std::string &lineText(int line) const { return m_words[size_t(m_lines[size_t(line)])].GetHeadword(); }
    // The selected line, or -1.
    int selection() const { return m_selected; }
    bool hasSelection() const { return m_selected >= 0; }
    const std::vector<std::string> &meanings() const { return m_astrMeanings; }
    // The first drill list entry with this headword; null when there is none.
    const CWordData *entryFor(std::string_view headword) const;

    // One line per entry, in drill list order or in a random order drawn
    // from the clock's second; nothing selected.
    void FillWordList();
    // Adds the meanings of the first entry with this headword.
    void ShowMeanings(std::string_view headword);
    void clearMeanings();
    // Removes the line; the new line 0, if any, is selected and its
    // meanings are shown.
    void AdvanceWord(int line);
    // Line -1, or one out of range, selects none. Tells the listener even
    // when the selection stays, so that a view the user clicked follows.
    void select(int line);
    // Selects a line and shows its meanings instead of those shown; a line
    // out of range changes nothing.
    void selectAndShow(int line);
    // How a run opens, and refills: every entry listed again, the first selected.
    void fillAndShowFirst();
    // The run starts again over other words, as it opened.
    void restart(DrillList words);

private:
    void indexHeadwords();
    // The slot holding the first entry with this headword, else the free
    // slot where it would go.
    size_t slotFor(std::string_view headword) const;

    DrillList m_words;
    const bool m_bRandom;
    const DrillClock &m_clock;
    // Open addressing over m_words' indices, -1 for a free slot: one block
    // instead of a node per word, so a run over 100,000 words opens and
    // closes without 100,000 allocations.
    std::vector<int> m_firstWithHeadword;
    std::deque<int> m_lines;  // indices into m_words
    int m_selected = -1;
    std::vector<std::string> m_astrMeanings;
    RunListener m_silent;
    RunListener *m_listener = &m_silent;
};
