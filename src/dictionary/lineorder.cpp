/*
 * Sorts dictionary lines by headword in the Czech collator's order. LineSort deals the lines into
 * piles by the first byte of their quick key, counting-sort style, and packs their texts side by
 * side. Each pile is then sorted alone with collation::sortOrder, and because pile numbers follow
 * key order, the piles laid end to end give the whole order. Work hands out piles through an
 * atomic counter, so several callers can share the sorting. Once a headword without a key turns
 * up, piling stops and SortWhole sorts the full list instead.
 */
#include "lineorder.h"

#include "codepage.h"
#include "collation.h"
#include "collationtable.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <numeric>
#include <optional>

namespace lineorder {
namespace {

// The primary weights of a unit as a string, so two units compare by base letter alone, ignoring
// accent and case.
std::string letters(const collation::Unit &u)
{
    std::string out;
    for (size_t e = 0; e < u.count && e < u.weights.size(); ++e)
        out.push_back(char(u.weights[e].primary));
    return out;
}

// The bytes that are `byte` in one case or the other.
std::vector<unsigned> caseForms(unsigned byte)
{
    // Scans all 256 bytes, and the result always includes `byte` itself.
    std::vector<unsigned> forms;
    for (unsigned b = 0; b < 256; ++b) {
        if (codepage::foldCase(b) == codepage::foldCase(byte))
            forms.push_back(b);
    }
    return forms;
}

// True when a change of case never changes base letters. Each byte must have the letters of its
// folded form, and every case form of a contraction pair must be a contraction with the same
// letters. A zero primary weight anywhere makes the result false.
bool caseKeepsLetters(const collation::Table &table)
{
    for (unsigned b = 0; b < 256; ++b) {
        const std::string own = letters(table.bytes[b]);
        if (own.find('\0') != std::string::npos || own != letters(table.bytes[codepage::foldCase(b)]))
            return false;
    }
    auto pairLetters = [&table](unsigned first, unsigned second) -> std::optional<std::string> {
        for (const collation::Contraction &c : table.contractions) {
            if ((c.first != 0 || c.second != 0) && c.first == first && c.second == second)
                return letters(c.unit);
        }
        return std::nullopt;
    };
    for (const collation::Contraction &c : table.contractions) {
        if (c.first == 0 && c.second == 0)
            continue;
        const std::string own = letters(c.unit);
        if (own.find('\0') != std::string::npos)
            return false;
        // Every way of writing the pair in either case is the same letter.
        for (unsigned a : caseForms(c.first)) {
            for (unsigned s : caseForms(c.second)) {
                // If "ch" is a contraction, then "CH", "Ch" and "cH" must each be one too, with
                // the same letter.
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
    const collation::Table &table = collation::kCzechTable;
    m_allKeyed = true;
    for (size_t b = 0; b < 256; ++b) {
        const collation::Unit &u = table.bytes[b];
        m_keyed[b] = u.count != collation::kNoKey;
        m_allKeyed = m_allKeyed && m_keyed[b];
        // A byte whose unit has no weights gets first letter 0, which sends pile() to the quick
        // key.
        m_firstLetter[b] = m_keyed[b] && u.count > 0 ? u.weights[0].primary : 0;
    }
    for (const collation::Contraction &c : table.contractions) {
        if (c.first != 0 || c.second != 0)
            m_startsPair[c.first] = true;
    }
    // Prefix search needs every byte keyed and letters that case cannot change.
    m_prefixSearch = m_allKeyed && caseKeepsLetters(table);
}

unsigned KeyFacts::pile(std::string_view text, std::string &scratch) const
{
    // Empty text takes pile 0, ahead of every letter pile, which is 1 plus a letter.
    if (text.empty())
        return 0;
    const auto first = static_cast<unsigned char>(text[0]);
    // A plain letter decides the pile alone, so a byte with primary weight 40 goes to pile 41.
    if (m_firstLetter[first] != 0 && !m_startsPair[first])
        return 1u + m_firstLetter[first];
    // "ch" or a byte the collator ignores: the key tells.
    scratch.clear();
    // For a pair's first byte, only two bytes are keyed, which is enough to tell "ch" from a "c"
    // followed by another letter. An ignored first byte keys the whole text, so the first byte of
    // the key gives the pile.
    collation::appendQuickKey(text.substr(0, m_firstLetter[first] != 0 ? 2 : text.size()), scratch);
    return 1u + static_cast<unsigned char>(scratch[0]);
}

std::vector<unsigned char> KeyFacts::pairSeconds(unsigned char last) const
{
    // For 'c' or 'C' this holds 'h' when "ch" is in the table. The second bytes are folded and
    // listed once each.
    std::vector<unsigned char> seconds;
    for (const collation::Contraction &c : collation::kCzechTable.contractions) {
        if ((c.first != 0 || c.second != 0) && codepage::foldCase(c.first) == codepage::foldCase(last)) {
            const unsigned char s = codepage::foldCase(c.second);
            if (std::find(seconds.begin(), seconds.end(), s) == seconds.end())
                seconds.push_back(s);
        }
    }
    return seconds;
}

const KeyFacts &facts()
{
    // Constructed once, on first use, even when the first callers arrive concurrently.
    static const KeyFacts f;
    return f;
}

LineSort::LineSort(const std::vector<const CWordData *> &lines)
{
    m_added.reserve(lines.size());
    m_addedPile.reserve(lines.size());
    for (const CWordData *line : lines)
        Add(line);
    Deal();
}

void LineSort::Add(const CWordData *line)
{
    const KeyFacts &f = m_facts;
    const std::string &text = line->GetHeadword();
    m_added.push_back(line);
    // After the first line without a key, piling stops for the rest. m_unkeyed counts that line
    // and every later one, and Deal then keeps the lines for SortWhole.
    if (m_unkeyed > 0 || !f.keyed(text)) {
        ++m_unkeyed;
        return;
    }
    // A reused buffer, with one per thread.
    thread_local std::string scratch;
    const unsigned pile = f.pile(text, scratch);
    m_addedPile.push_back(uint16_t(pile));
    // Counted one slot up, so the prefix sum in Deal turns counts into pile starts.
    ++m_lineStart[pile + 1];
    const size_t at = m_texts.size();
    const size_t bytes = CWordData::PackedSize(text.size());
    // Offsets are 32-bit, so more than 4 GiB of packed text is refused as out of memory.
    if (at + bytes > std::numeric_limits<uint32_t>::max())
        throw std::bad_alloc();  // more text than the offsets can reach
    m_texts.resize(at + bytes);
    CWordData::PackText(m_texts.data() + at, text);
}

void LineSort::Deal()
{
    // The lines stay in the order they were added, and SortWhole orders them later.
    if (m_unkeyed > 0) {
        m_lines = std::move(m_added);
        m_addedPile = {};
        m_texts = {};
        return;
    }
    const size_t n = m_added.size();
    // Lines in piles 5, 3 and 5 add 1 at [4] and 2 at [6]. After the sums, pile 3 spans slots 0 to
    // 1 and pile 5 spans slots 1 to 3.
    std::partial_sum(m_lineStart.begin(), m_lineStart.end(), m_lineStart.begin());
    m_lines.resize(n);
    m_offsets.resize(n);
    std::array<size_t, KeyFacts::kPiles + 1> fill = m_lineStart;
    const char *texts = m_texts.data();
    const char *at = texts;
    for (size_t i = 0; i < n; ++i) {
        // Within a pile, lines keep the order they were added.
        const size_t slot = fill[m_addedPile[i]]++;
        m_lines[slot] = m_added[i];
        m_offsets[slot] = uint32_t(at - texts);
        // UnpackText moves `at` past one packed text. The texts were packed in this same order, so
        // the walk finds each line's offset.
        CWordData::UnpackText(at);
    }
    m_added = {};
    m_addedPile = {};
}

void LineSort::Work()
{
    if (m_unkeyed > 0) {
        // Only the first caller sorts, and the others return at once.
        if (m_nextPile.fetch_add(1) == 0)
            SortWhole();
        return;
    }
    std::vector<std::string_view> views;
    std::vector<const CWordData *> sorted;
    // Each caller takes the next unsorted pile until none remain, so every pile is sorted by
    // exactly one caller.
    for (size_t p = m_nextPile.fetch_add(1); p < KeyFacts::kPiles; p = m_nextPile.fetch_add(1))
        SortPile(p, views, sorted);
}

void LineSort::SortPile(size_t pile, std::vector<std::string_view> &views, std::vector<const CWordData *> &sorted)
{
    const size_t first = m_lineStart[pile];
    const size_t count = m_lineStart[pile + 1] - first;
    // A pile of 0 or 1 lines is already in order.
    if (count < 2)
        return;
    views.resize(count);
    for (size_t j = 0; j < count; ++j) {
        const char *at = m_texts.data() + m_offsets[first + j];
        views[j] = CWordData::UnpackText(at);
    }
    // sortOrder keeps equal texts in place, so the stable placement from Deal survives.
    const std::vector<size_t> order = collation::sortOrder(views);
    sorted.resize(count);
    for (size_t j = 0; j < count; ++j)
        sorted[j] = m_lines[first + order[j]];
    std::copy(sorted.begin(), sorted.end(), m_lines.begin() + std::ptrdiff_t(first));
}

void LineSort::SortWhole()
{
    const size_t n = m_lines.size();
    std::vector<std::string_view> texts(n);
    std::transform(m_lines.begin(), m_lines.end(), texts.begin(),
                   [](const CWordData *line) -> std::string_view { return line->GetHeadword(); });
    const std::vector<size_t> order = collation::sortOrder(texts);
    std::vector<const CWordData *> sorted(n);
    for (size_t i = 0; i < n; ++i)
        sorted[i] = m_lines[order[i]];
    m_lines.swap(sorted);
}

size_t Sort(std::vector<const CWordData *> &lines)
{
    LineSort sort(lines);
    // Sorts every pile on this thread. The result counts the lines from the first unkeyed one on,
    // and is 0 when piling was used.
    sort.Work();
    lines = sort.Take();
    return sort.Unkeyed();
}

}  // namespace lineorder
