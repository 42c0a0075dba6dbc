#include "worddata.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

namespace {

size_t UnsignedSize(size_t value)
{
    size_t n = 1;
    for (; value >= 0x80; value >>= 7)
        ++n;
    return n;
}

char *PutUnsigned(char *out, size_t value)
{
    for (; value >= 0x80; value >>= 7)
        *out++ = char(0x80 | (value & 0x7F));
    *out++ = char(value);
    return out;
}

char *PutText(char *out, std::string_view text)
{
    out = PutUnsigned(out, text.size());
    if (!text.empty())
        std::memcpy(out, text.data(), text.size());
    return out + text.size();
}

std::vector<std::string_view> Views(const CWordData::StringArray &meanings, size_t n)
{
    return std::vector<std::string_view>(meanings.begin(), meanings.begin() + std::ptrdiff_t(n));
}

}  // namespace

char *CWordData::Allocate(size_t capacity)
{
    if (capacity > SIZE_MAX - kCapacityField)
        throw std::bad_alloc();
    auto *base = static_cast<char *>(::operator new(kCapacityField + capacity));
    std::memcpy(base, &capacity, kCapacityField);
    return base + kCapacityField;
}

CWordData::CWordData(std::string headword, const StringArray &meanings, int count)
    : m_strHeadword(std::move(headword))
{
    const size_t n = count < 0 ? 0 : std::min(size_t(count), meanings.size());
    if (n == 0)
        return;
    const std::vector<std::string_view> views = Views(meanings, n);
    char *block = Allocate(BlockSize(views));
    WriteBlock(block, views);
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
        const Packed p = other.Read();
        const size_t used = size_t(p.payload - other.Block()) + p.bytes;
        char *block = Allocate(used);
        std::memcpy(block, other.Block(), used);
        m_block = reinterpret_cast<uintptr_t>(block);
    }
}

CWordData &CWordData::operator=(const CWordData &other)
{
    if (this != &other) {
        CWordData copy(other);
        *this = std::move(copy);
    }
    return *this;
}

size_t CWordData::Capacity() const
{
    size_t capacity = 0;
    if (Owned())
        std::memcpy(&capacity, Block() - kCapacityField, kCapacityField);
    return capacity;
}

char *CWordData::PackText(char *out, std::string_view text)
{
    return PutText(out, text);
}

size_t CWordData::PackedSize(size_t length)
{
    return UnsignedSize(length) + length;
}

size_t CWordData::BlockSize(std::span<const std::string_view> meanings)
{
    size_t payload = 0;
    for (std::string_view m : meanings)
        payload += PackedSize(m.size());
    return UnsignedSize(meanings.size()) + UnsignedSize(payload) + payload;
}

void CWordData::WriteBlock(char *out, std::span<const std::string_view> meanings)
{
    size_t payload = 0;
    for (std::string_view m : meanings)
        payload += PackedSize(m.size());
    out = PutUnsigned(out, meanings.size());
    out = PutUnsigned(out, payload);
    for (std::string_view m : meanings)
        out = PutText(out, m);
}

char *CWordData::Own(size_t capacity)
{
    const Packed p = Read();
    const size_t used = p.payload ? size_t(p.payload - Block()) + p.bytes : 0;
    char *block = Allocate(std::max<size_t>(capacity, 2));
    if (used)
        std::memcpy(block, Block(), used);
    else
        block[0] = block[1] = 0;  // no meanings, no bytes
    Free();
    m_block = reinterpret_cast<uintptr_t>(block);
    return block;
}

void CWordData::ReserveMeaningBytes(size_t bytes)
{
    const Packed p = Read();
    const size_t used = p.payload ? size_t(p.payload - Block()) + p.bytes : 0;
    // The counts at the front may grow by a few bytes too.
    const size_t wanted = used + bytes + 2 * UnsignedSize(SIZE_MAX);
    if (Capacity() < wanted)
        Own(wanted);
}

void CWordData::AppendMeaning(std::string_view meaning)
{
    const Packed old = Read();
    const size_t oldHeader = old.payload ? size_t(old.payload - Block()) : 0;
    if (old.bytes && meaning.data() >= old.payload && meaning.data() < old.payload + old.bytes) {
        // A meaning of this very entry: the block may move under it.
        const std::string copy(meaning);
        AppendMeaning(copy);
        return;
    }
    const size_t count = old.count + 1;
    const size_t bytes = old.bytes + PackedSize(meaning.size());
    const size_t header = UnsignedSize(count) + UnsignedSize(bytes);
    if (Capacity() < header + bytes)
        Own(std::max(header + bytes, 2 * Capacity()));
    char *block = const_cast<char *>(Block());
    if (header != oldHeader && old.bytes)
        std::memmove(block + header, block + oldHeader, old.bytes);
    PutUnsigned(PutUnsigned(block, count), bytes);
    PutText(block + header + old.bytes, meaning);
}

void CWordData::SetMeanings(const StringArray &meanings)
{
    CWordData fresh(std::string(), meanings, int(std::min<size_t>(meanings.size(), INT32_MAX)));
    Free();
    m_block = std::exchange(fresh.m_block, 0);
    m_nCursor = 0;
}

void CWordData::GetMeanings(StringArray &meanings, int &count) const
{
    meanings.clear();
    const Packed p = Read();
    meanings.reserve(p.count);
    ForEachMeaning([&meanings](std::string_view m) { meanings.emplace_back(m); });
    count = int(p.count);
}

std::string CWordData::GetFirstMeaning()
{
    m_nCursor = 0;
    const Packed p = Read();
    if (p.count == 0)
        return {};
    const char *at = p.payload;
    const std::string_view first = Unpack(at);
    m_nCursor = size_t(at - p.payload);
    return std::string(first);
}

std::string CWordData::GetNextMeaning()
{
    const Packed p = Read();
    if (m_nCursor == 0 || m_nCursor >= p.bytes)
        return {};
    const char *at = p.payload + m_nCursor;
    const std::string_view next = Unpack(at);
    m_nCursor = size_t(at - p.payload);
    return std::string(next);
}

bool CWordData::IsLastMeaning() const
{
    const Packed p = Read();
    return m_nCursor == 0 ? p.count == 0 : m_nCursor >= p.bytes;
}

bool CWordData::operator==(const CWordData &other) const
{
    if (m_strHeadword != other.m_strHeadword)
        return false;
    const Packed a = Read();
    const Packed b = other.Read();
    return a.count == b.count && a.bytes == b.bytes
           && (a.bytes == 0 || std::memcmp(a.payload, b.payload, a.bytes) == 0);
}
