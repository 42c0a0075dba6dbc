/*
 * Sorts a list of entry pointers by headword. The constructor packs each line's pointer, pile and
 * headword into page-mapped blocks while counting lines and text bytes per pile; deal turns those
 * counts into start offsets and scatters pointers and texts into pile order, unmapping blocks as
 * it goes. work sorts the piles one by one through collation, handing them out through the atomic
 * m_nextPile, so that callers sharing one sorter take different piles. When any headword lacks a
 * quick key, piles are ignored and a single caller sorts all lines as one.
 */
#include "lineorder.h"

#include "dictionary/pages.h"
#include "text/codepage.h"
#include "text/collation.h"
#include "text/collationtable.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <numeric>
#include <optional>

// The header sits at the start of its mapped pages and the data follows it; size counts the
// header, so the data holds size - sizeof(Block) bytes.
struct LineSort::Block
{
    // The first block is small, for the many sorts of a few lines.
    static constexpr size_t kFirst = 64 * 1024;

    Block *next = nullptr;
    size_t size = 0;
    size_t used = 0;
    char *data() { return reinterpret_cast<char *>(this + 1); }
    char *end() { return reinterpret_cast<char *>(this) + size; }
};

namespace {

// What a line takes in a block: its entry's address, its pile and its text.
constexpr size_t kLineHead = sizeof(const CWordData *) + sizeof(uint16_t);

}  // namespace

LineSort::LineSort(const std::vector<const CWordData *> &lines)
{
    for (const CWordData *line : lines)
        add(line);
    deal();
}

LineSort::~LineSort()
{
    freeBlocks();
}

char *LineSort::room(size_t bytes)
{
    // A request that does not fit starts a new block, and the old block's tail stays unused.
    if (!m_last || size_t(m_last->end() - (m_last->data() + m_last->used)) < bytes) {
        // The first block is 64 KiB and later ones Pages::kHuge, or larger when one line needs
        // more, so that any request fits.
        const size_t size = std::max(m_last ? Pages::kHuge : Block::kFirst, sizeof(Block) + bytes);
        auto *block = new (Pages::map(size)) Block;
        block->size = size;
        (m_last ? m_last->next : m_first) = block;
        m_last = block;
    }
    char *at = m_last->data() + m_last->used;
    m_last->used += bytes;
    return at;
}

void LineSort::freeBlocks()
{
    while (m_first) {
        Block *next = m_first->next;
        Pages::unmap(m_first, m_first->size);
        m_first = next;
    }
    m_last = nullptr;
}

void LineSort::add(const CWordData *line)
{
    const std::string &text = line->GetHeadword();
    uint16_t pile = 0;
    // Once one line is unkeyed, no later line is keyed: the lines are then sorted whole, so their
    // piles go unused and stay 0.
    if (m_unkeyed > 0 || !m_facts.keyed(text)) {
        ++m_unkeyed;
    } else {
        thread_local std::string scratch;
        pile = uint16_t(m_facts.pile(text, scratch));
    }
    const size_t packed = CWordData::packedSize(text.size());
    char *at = room(kLineHead + packed);
    // Copied bytewise, because a line's start in a block need not be aligned.
    std::memcpy(at, &line, sizeof line);
    std::memcpy(at + sizeof line, &pile, sizeof pile);
    CWordData::packText(at + kLineHead, text);
    ++m_count;
    ++m_lineStart[pile + 1];
    m_byteStart[pile + 1] += packed;
}

void LineSort::deal()
{
    m_lines.resize(m_count);
    // With a line that has no quick key all go in one sort, in the order added.
    const bool whole = m_unkeyed > 0;
    std::partial_sum(m_lineStart.begin(), m_lineStart.end(), m_lineStart.begin());
    std::partial_sum(m_byteStart.begin(), m_byteStart.end(), m_byteStart.begin());
    // In whole mode no texts are copied, because sortWhole reads headwords from the entries.
    if (!whole)
        m_texts = std::make_unique_for_overwrite<char[]>(m_byteStart[KeyFacts::kPiles]);
    // Write cursors, each starting at its pile's first slot.
    std::array<size_t, KeyFacts::kPiles + 1> lineFill = m_lineStart;
    std::array<size_t, KeyFacts::kPiles + 1> byteFill = m_byteStart;
    size_t added = 0;
    // Each block goes as soon as its lines are dealt, so that the lines are
    // never held twice over.
    while (m_first) {
        Block *b = m_first;
        for (const char *at = b->data(); at < b->data() + b->used;) {
            uint16_t pile;
            std::memcpy(&pile, at + sizeof(const CWordData *), sizeof pile);
            // In whole mode lines keep the order in which they were added.
            std::memcpy(&m_lines[whole ? added++ : lineFill[pile]++], at, sizeof(const CWordData *));
            const char *text = at + kLineHead;
            at = text;
            // unpackText moves at past the packed text, so the distance moved is its packed size.
            CWordData::unpackText(at);
            if (!whole) {
                const auto packed = size_t(at - text);
                std::memcpy(m_texts.get() + byteFill[pile], text, packed);
                byteFill[pile] += packed;
            }
        }
        m_first = b->next;
        Pages::unmap(b, b->size);
    }
    m_last = nullptr;
}

void LineSort::work()
{
    if (m_unkeyed > 0) {
        // Only the caller that draws 0 sorts; the others return at once.
        if (m_nextPile.fetch_add(1) == 0)
            sortWhole();
        return;
    }
    // Reused for each pile this caller takes, which saves allocations.
    std::vector<std::string_view> views;
    std::vector<const CWordData *> sorted;
    for (size_t p = m_nextPile.fetch_add(1); p < KeyFacts::kPiles; p = m_nextPile.fetch_add(1))
        sortPile(p, views, sorted);
}

void LineSort::sortPile(size_t pile, std::vector<std::string_view> &views, std::vector<const CWordData *> &sorted)
{
    const size_t first = m_lineStart[pile];
    const size_t count = m_lineStart[pile + 1] - first;
    // A pile of fewer than two lines is already in order.
    if (count < 2)
        return;
    views.resize(count);
    const char *at = m_texts.get() + m_byteStart[pile];
    for (size_t j = 0; j < count; ++j)
        views[j] = CWordData::unpackText(at);
    // order[j] is the index within the pile of the line that goes to place j.
    const std::vector<size_t> order = Collation::sortOrder(views);
    sorted.resize(count);
    for (size_t j = 0; j < count; ++j)
        sorted[j] = m_lines[first + order[j]];
    std::copy(sorted.begin(), sorted.end(), m_lines.begin() + std::ptrdiff_t(first));
}

void LineSort::sortWhole()
{
    const size_t n = m_lines.size();
    std::vector<std::string_view> texts(n);
    std::transform(m_lines.begin(), m_lines.end(), texts.begin(),
                   [](const CWordData *line) -> std::string_view { return line->GetHeadword(); });
    const std::vector<size_t> order = Collation::sortOrder(texts);
    std::vector<const CWordData *> sorted(n);
    for (size_t i = 0; i < n; ++i)
        sorted[i] = m_lines[order[i]];
    m_lines.swap(sorted);
}

// Runs on the calling thread alone and returns the count of unkeyed lines, which onListSorted
// takes.
size_t LineSort::sort(std::vector<const CWordData *> &lines)
{
    LineSort sorter(lines);
    sorter.work();
    lines = sorter.take();
    return sorter.unkeyed();
}
