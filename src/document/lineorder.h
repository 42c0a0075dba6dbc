#pragma once

#include "dictionary/worddata.h"
#include "text/keyfacts.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The order of the word list's lines: headwords in Czech alphabetical order,
// equal ones in the order they were given.
//
// Sorts lines by their headwords. The lines are dealt into piles by their
// first letter and each pile is sorted on its own, so that the keys of a
// million lines never take memory all at once, and so that two threads can
// share the work. Each line's text is copied as the line comes, and again
// into its pile's place when the lines are dealt, so that a pile's sort reads
// its texts side by side instead of from all over the dictionary.
class LineSort
{
public:
    LineSort() = default;
    // Adds the lines and deals them out.
    explicit LineSort(const std::vector<const CWordData *> &lines);
    ~LineSort();
    LineSort(const LineSort &) = delete;
    LineSort &operator=(const LineSort &) = delete;

    // One more line. A reader adds each entry as it stores it, while its
    // headword is still at hand, instead of fetching it again later.
    void add(const CWordData *line);
    // After the last line: deals the lines into their piles. When some
    // headword has no quick key, the collator places it among the others,
    // all in one sort instead.
    void deal();

    // Sorts the piles nobody has taken yet, until none is left. Threads may
    // call it at once; each returns when there is nothing more to take,
    // possibly while another still sorts its last pile.
    void work();

    // Once every call of work() has returned: the lines in order, and how many
    // of them have no quick key.
    std::vector<const CWordData *> take() { return std::move(m_lines); }
    size_t unkeyed() const { return m_unkeyed; }

    // Sorts on this thread alone; returns how many lines have no quick key.
    static size_t sort(std::vector<const CWordData *> &lines);

private:
    // The lines as added, in blocks that the deal frees one by one: each
    // line is its entry's address, its pile and its packed text.
    struct Block;
    char *room(size_t bytes);
    void freeBlocks();

    void sortPile(size_t pile, std::vector<std::string_view> &views, std::vector<const CWordData *> &sorted);
    void sortWhole();

    const KeyFacts &m_facts = KeyFacts::instance();
    Block *m_first = nullptr;
    Block *m_last = nullptr;
    size_t m_count = 0;
    size_t m_unkeyed = 0;

    // Dealt: the lines pile by pile, and their texts in the same order,
    // each packed as an entry packs its meanings.
    std::vector<const CWordData *> m_lines;
    std::unique_ptr<char[]> m_texts;
    std::array<size_t, KeyFacts::kPiles + 1> m_lineStart{};
    std::array<size_t, KeyFacts::kPiles + 1> m_byteStart{};
    std::atomic<size_t> m_nextPile{0};
};
