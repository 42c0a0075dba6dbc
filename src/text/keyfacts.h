#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// What the word list's order rests on: the quick collation keys that Czech
// order is made from, read once from their table.
class KeyFacts
{
public:
    KeyFacts();

    // The facts of the checked-in table, read once.
    static const KeyFacts &instance();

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
