/*
 * Packs an entry's meanings into one block: a count and a payload size in 7-bit groups, then each
 * meaning as its length and bytes. Blocks of the entry's own come from allocate with their
 * capacity stored just before them, and borrowed ones carry the low tag bit and are never freed
 * here. Every reader goes through read(), which decodes the two counts. The meaning walk keeps a
 * byte offset into the payload, and appending grows the block by doubling.
 */
#include "worddata.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

namespace {

// Counts the 7-bit groups: values below 128 take 1 byte, and 300 takes 2, since 300 >> 7 is 2.
size_t unsignedSize(size_t value)
{
    size_t n = 1;
    for (; value >= 0x80; value >>= 7)
        ++n;
    return n;
}

// Low group first, with the high bit set on every byte but the last, so 300 becomes 0xAC 0x02, as
// readUnsigned in the header expects.
char *putUnsigned(char *out, size_t value)
{
    for (; value >= 0x80; value >>= 7)
        *out++ = char(0x80 | (value & 0x7F));
    *out++ = char(value);
    return out;
}

char *putText(char *out, std::string_view text)
{
    out = putUnsigned(out, text.size());
    // An empty view may carry a null data pointer, which memcpy must not get even for zero bytes.
    if (!text.empty())
        std::memcpy(out, text.data(), text.size());
    return out + text.size();
}

std::vector<std::string_view> viewsOf(const CWordData::StringArray &meanings, size_t n)
{
    return std::vector<std::string_view>(meanings.begin(), meanings.begin() + std::ptrdiff_t(n));
}

}  // namespace

char *CWordData::allocate(size_t capacity)
{
    // Keeps the addition below from wrapping round to a too-small allocation.
    if (capacity > SIZE_MAX - kCapacityField)
        throw std::bad_alloc();
    auto *base = static_cast<char *>(::operator new(kCapacityField + capacity));
    // capacity() reads this back kCapacityField bytes before the returned address, and freeBlock
    // steps back by the same amount.
    std::memcpy(base, &capacity, kCapacityField);
    return base + kCapacityField;
}

CWordData::CWordData(std::string headword, const StringArray &meanings, int count)
    : m_strHeadword(std::move(headword))
{
    // A negative count means no meanings, and a count past the array is clipped; with n == 0,
    // m_block stays 0, which read() takes as zero meanings.
    const size_t n = count < 0 ? 0 : std::min(size_t(count), meanings.size());
    if (n == 0)
        return;
    const std::vector<std::string_view> views = viewsOf(meanings, n);
    char *block = allocate(blockSize(views));
    writeBlock(block, views);
    m_block = reinterpret_cast<uintptr_t>(block);
}

CWordData::CWordData(std::string headword, const char *borrowedBlock)
    : m_strHeadword(std::move(headword))
    , m_block(borrowedBlock ? reinterpret_cast<uintptr_t>(borrowedBlock) | kBorrowed : 0)
{}

// The cursor belongs to the walk of one object and is not copied.
CWordData::CWordData(const CWordData &other)
    : m_strHeadword(other.m_strHeadword)
{
    if (other.m_block) {
        const Packed p = other.read();
        // Only header plus payload is copied, so the copy's capacity is exactly its use, and a
        // borrowed block becomes one of the copy's own.
        const size_t used = size_t(p.payload - other.blockAddress()) + p.bytes;
        char *block = allocate(used);
        std::memcpy(block, other.blockAddress(), used);
        m_block = reinterpret_cast<uintptr_t>(block);
    }
}

CWordData &CWordData::operator=(const CWordData &other)
{
    if (this != &other) {
        // If copying throws, *this is untouched; the move assignment also resets the cursor.
        CWordData copy(other);
        *this = std::move(copy);
    }
    return *this;
}

size_t CWordData::capacity() const
{
    // Absent or borrowed blocks report 0, so appendMeaning and reserveMeaningBytes always take a
    // block of their own before writing.
    size_t capacity = 0;
    if (owned())
        std::memcpy(&capacity, blockAddress() - kCapacityField, kCapacityField);
    return capacity;
}

char *CWordData::packText(char *out, std::string_view text)
{
    return putText(out, text);
}

size_t CWordData::packedSize(size_t length)
{
    return unsignedSize(length) + length;
}

size_t CWordData::blockSize(std::span<const std::string_view> meanings)
{
    size_t payload = 0;
    for (std::string_view m : meanings)
        payload += packedSize(m.size());
    return unsignedSize(meanings.size()) + unsignedSize(payload) + payload;
}

void CWordData::writeBlock(char *out, std::span<const std::string_view> meanings)
{
    size_t payload = 0;
    for (std::string_view m : meanings)
        payload += packedSize(m.size());
    out = putUnsigned(out, meanings.size());
    out = putUnsigned(out, payload);
    for (std::string_view m : meanings)
        out = putText(out, m);
}

char *CWordData::own(size_t capacity)
{
    const Packed p = read();
    const size_t used = p.payload ? size_t(p.payload - blockAddress()) + p.bytes : 0;
    // At least 2, so that the two zero bytes below fit; read() decodes them as count 0 and size 0.
    char *block = allocate(std::max<size_t>(capacity, 2));
    if (used)
        std::memcpy(block, blockAddress(), used);
    else
        block[0] = block[1] = 0;  // no meanings, no bytes
    // Freed only after copying, since the copy's source is the old block.
    freeBlock();
    m_block = reinterpret_cast<uintptr_t>(block);
    return block;
}

void CWordData::reserveMeaningBytes(size_t bytes)
{
    const Packed p = read();
    const size_t used = p.payload ? size_t(p.payload - blockAddress()) + p.bytes : 0;
    // The counts at the front may grow by a few bytes too.
    const size_t wanted = used + bytes + 2 * unsignedSize(SIZE_MAX);
    if (capacity() < wanted)
        own(wanted);
}

void CWordData::appendMeaning(std::string_view meaning)
{
    const Packed old = read();
    const size_t oldHeader = old.payload ? size_t(old.payload - blockAddress()) : 0;
    // A view into this entry's payload would be moved or freed by the growth below, so it is
    // copied first.
    if (old.bytes && meaning.data() >= old.payload && meaning.data() < old.payload + old.bytes) {
        // A meaning of this very entry: the block may move under it.
        const std::string copy(meaning);
        appendMeaning(copy);
        return;
    }
    const size_t count = old.count + 1;
    const size_t bytes = old.bytes + packedSize(meaning.size());
    // The header may grow: a count going from 127 to 128 needs 2 bytes instead of 1, and the
    // payload then shifts one byte right.
    const size_t header = unsignedSize(count) + unsignedSize(bytes);
    if (capacity() < header + bytes)
        own(std::max(header + bytes, 2 * capacity()));
    char *block = const_cast<char *>(blockAddress());
    if (header != oldHeader && old.bytes)
        std::memmove(block + header, block + oldHeader, old.bytes);
    putUnsigned(putUnsigned(block, count), bytes);
    putText(block + header + old.bytes, meaning);
}

void CWordData::setMeanings(const StringArray &meanings)
{
    // The new block is built before the old one is freed, so a throw leaves the meanings as they
    // were; the count is clipped to fit the constructor's int.
    CWordData fresh(std::string(), meanings, int(std::min<size_t>(meanings.size(), INT32_MAX)));
    freeBlock();
    m_block = std::exchange(fresh.m_block, 0);
    // Old offsets mean nothing in the new block.
    m_nCursor = 0;
}

void CWordData::GetMeanings(StringArray &meanings, int &count) const
{
    meanings.clear();
    const Packed p = read();
    meanings.reserve(p.count);
    forEachMeaning([&meanings](std::string_view m) { meanings.emplace_back(m); });
    count = int(p.count);
}

std::string CWordData::GetFirstMeaning()
{
    m_nCursor = 0;
    const Packed p = read();
    if (p.count == 0)
        return {};
    const char *at = p.payload;
    const std::string_view first = unpack(at);
    // At least one length byte precedes any text, so the cursor is never 0 here, which marks the
    // walk as started.
    m_nCursor = size_t(at - p.payload);
    return std::string(first);
}

std::string CWordData::GetNextMeaning()
{
    const Packed p = read();
    // A cursor of 0 means GetFirstMeaning has not run, and one at the payload's end means the walk
    // is over; both yield empty text.
    if (m_nCursor == 0 || m_nCursor >= p.bytes)
        return {};
    const char *at = p.payload + m_nCursor;
    const std::string_view next = unpack(at);
    m_nCursor = size_t(at - p.payload);
    return std::string(next);
}

bool CWordData::IsLastMeaning() const
{
    const Packed p = read();
    // With one meaning of 3 bytes the payload is 4 bytes; after GetFirstMeaning the cursor is 4,
    // so this is the last.
    return m_nCursor == 0 ? p.count == 0 : m_nCursor >= p.bytes;
}

bool CWordData::operator==(const CWordData &other) const
{
    if (m_strHeadword != other.m_strHeadword)
        return false;
    const Packed a = read();
    const Packed b = other.read();
    // Only the packed meanings are compared, so capacity and whether a block is borrowed do not
    // matter.
    return a.count == b.count && a.bytes == b.bytes
           && (a.bytes == 0 || std::memcmp(a.payload, b.payload, a.bytes) == 0);
}
