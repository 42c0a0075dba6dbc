/*
 * Reads the checked-in Czech collation table once into per-byte facts that sorting and prefix
 * search of the word list rest on. The constructor records, for each byte, whether it has a quick
 * key, the letter weight it starts with, and whether it can open a two-byte letter. It then
 * decides whether a prefix can be found by halving. pile deals a text by its first letter from
 * those facts, and builds the key only when the first byte may start a pair or is ignored.
 */
#include "keyfacts.h"

#include "text/codepage.h"
#include "text/collation.h"
#include "text/collationtable.h"

#include <algorithm>
#include <optional>

namespace {

// The letter-level weights of a unit's elements, one byte each. The loop is also capped at the
// array size, so a kNoKey count of 0xFF reads only the three stored elements.
std::string letters(const CollationTable::Unit &u)
{
    std::string out;
    for (size_t e = 0; e < u.count && e < u.weights.size(); ++e)
        out.push_back(char(u.weights[e].primary));
    return out;
}

// The bytes that are `byte` in one case or the other.
std::vector<unsigned> caseForms(unsigned byte)
{
    std::vector<unsigned> forms;
    for (unsigned b = 0; b < 256; ++b) {
        if (CodePage::foldCase(b) == CodePage::foldCase(byte))
            forms.push_back(b);
    }
    return forms;
}

// True only when no letter weight is 0, every byte has the same letter weights as its folded case,
// and each contraction is found with the same letters under every case spelling of its two bytes.
bool caseKeepsLetters(const CollationTable &table)
{
    for (unsigned b = 0; b < 256; ++b) {
        const std::string own = letters(table.bytes[b]);
        if (own.find('\0') != std::string::npos || own != letters(table.bytes[CodePage::foldCase(b)]))
            return false;
    }
    auto pairLetters = [&table](unsigned first, unsigned second) -> std::optional<std::string> {
        for (const CollationTable::Contraction &c : table.contractions) {
            if ((c.first != 0 || c.second != 0) && c.first == first && c.second == second)
                return letters(c.unit);
        }
        return std::nullopt;
    };
    for (const CollationTable::Contraction &c : table.contractions) {
        if (c.first == 0 && c.second == 0)
            continue;
        const std::string own = letters(c.unit);
        if (own.find('\0') != std::string::npos)
            return false;
        // Every way of writing the pair in either case is the same letter.
        for (unsigned a : caseForms(c.first)) {
            for (unsigned s : caseForms(c.second)) {
                // A spelling missing from the table gives std::nullopt, which never equals `own`.
                // So a table holding "ch" but not "cH" rejects prefix search.
                if (pairLetters(a, s) != own)
                    return false;
            }
        }
    }
    return true;
}

}  // namespace

KeyFacts::KeyFacts()
{
    const CollationTable &table = kCzechTable;
    // Starts true and turns false at the first byte marked kNoKey, so keyed() can skip its scan
    // for the whole table.
    m_allKeyed = true;
    for (size_t b = 0; b < 256; ++b) {
        const CollationTable::Unit &u = table.bytes[b];
        m_keyed[b] = u.count != CollationTable::kNoKey;
        m_allKeyed = m_allKeyed && m_keyed[b];
        // 0 stands both for a byte without a key and for one the collator ignores; pile then
        // builds the key instead of reading this.
        m_firstLetter[b] = m_keyed[b] && u.count > 0 ? u.weights[0].primary : 0;
    }
    for (const CollationTable::Contraction &c : table.contractions) {
        if (c.first != 0 || c.second != 0)
            m_startsPair[c.first] = true;
    }
    // caseKeepsLetters is only consulted when every byte is keyed, so kNoKey units never reach its
    // comparisons here.
    m_prefixSearch = m_allKeyed && caseKeepsLetters(table);
}

unsigned KeyFacts::pile(std::string_view text, std::string &scratch) const
{
    if (text.empty())
        return 0;
    const auto first = static_cast<unsigned char>(text[0]);
    if (m_firstLetter[first] != 0 && !m_startsPair[first])
        return 1u + m_firstLetter[first];
    // "ch" or a byte the collator ignores: the key tells.
    scratch.clear();
    // A pair-starting byte needs only two bytes to show whether a contraction such as "ch" forms.
    // An ignored first byte needs the whole text, since its first letter may come at any point.
    Collation::appendQuickKey(text.substr(0, m_firstLetter[first] != 0 ? 2 : text.size()), scratch);
    return 1u + static_cast<unsigned char>(scratch[0]);
}

std::vector<unsigned char> KeyFacts::pairSeconds(unsigned char last) const
{
    std::vector<unsigned char> seconds;
    for (const CollationTable::Contraction &c : kCzechTable.contractions) {
        if ((c.first != 0 || c.second != 0) && CodePage::foldCase(c.first) == CodePage::foldCase(last)) {
            const unsigned char s = CodePage::foldCase(c.second);
            if (std::find(seconds.begin(), seconds.end(), s) == seconds.end())
                seconds.push_back(s);
        }
    }
    return seconds;
}

const KeyFacts &KeyFacts::instance()
{
    static const KeyFacts f;
    return f;
}
