#pragma once

#include "worddata.h"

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
namespace lineorder {

// What that order rests on, read once from the table that the quick
// collation keys are made from.
class KeyFacts
{
public:
    KeyFacts();

    bool allKeyed() const { return m_allKeyed; }
    bool keyed(std::string_view text) const
    {
        if (m_allKeyed)
            return true;
        for (char c : text) {
            if (!m_keyed[static_cast<unsigned char>(c)])
                return false;
        }
        return true;
    }

    // Piles that keyed texts are dealt into, in the order of the lines: 0 for
    // the empty text, else 1 + the first byte of the text's key, which is
    // the letter weight its first letter has.
    static constexpr size_t kPiles = 257;
    unsigned pile(std::string_view text, std::string &scratch) const;

    // Whether a prefix can be found by halving: it needs keys for every
    // byte, letter weights that letter case never changes (nor whether two
    // bytes make one letter), and no letter weight 0, so that a key's letter
    // level ends at its first zero byte.
    bool prefixSearch() const { return m_prefixSearch; }

    // The bytes that may follow `last` to make one letter with it, as "h"
    // follows "c", in lower case.
    std::vector<unsigned char> pairSeconds(unsigned char last) const;

private:
    std::array<bool, 256> m_keyed{};
    std::array<uint8_t, 256> m_firstLetter{};
    std::array<bool, 256> m_startsPair{};
    bool m_allKeyed = false;
    bool m_prefixSearch = false;
};

const KeyFacts &facts();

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
    void Add(const CWordData *line);
    // After the last line: deals the lines into their piles. When some
    // headword has no quick key, the collator places it among the others,
    // all in one sort instead.
    void Deal();

    // Sorts the piles nobody has taken yet, until none is left. Threads may
    // call it at once; each returns when there is nothing more to take,
    // possibly while another still sorts its last pile.
    void Work();

    // Once every call of Work has returned: the lines in order, and how many
    // of them have no quick key.
    std::vector<const CWordData *> Take() { return std::move(m_lines); }
    size_t Unkeyed() const { return m_unkeyed; }

private:
    // The lines as added, in blocks that the deal frees one by one: each
    // line is its entry's address, its pile and its packed text.
    struct Block;
    char *Room(size_t bytes);
    void FreeBlocks();

    void SortPile(size_t pile, std::vector<std::string_view> &views, std::vector<const CWordData *> &sorted);
    void SortWhole();

    const KeyFacts &m_facts = facts();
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

// Sorts on this thread alone; returns how many lines have no quick key.
size_t Sort(std::vector<const CWordData *> &lines);

}  // namespace lineorder
