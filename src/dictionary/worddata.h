#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class WordMap;

// One dictionary entry: a headword and its meanings in the order typed.
// Text is Windows-1250 bytes.
//
// The meanings lie in one block: their count and byte size, then each
// meaning behind its length. An entry read from a file keeps that block in
// its dictionary's own store (WordMap::makeEntry), so that a million entries
// cost no million allocations; every copy gets a block of its own.
class CWordData
{
public:
    using StringArray = std::vector<std::string>;

    CWordData() = default;
    // Takes the first `count` elements of `meanings`.
    CWordData(std::string headword, const StringArray &meanings, int count);
    CWordData(const CWordData &other);
    CWordData(CWordData &&other) noexcept
        : m_strHeadword(std::move(other.m_strHeadword))
        , m_block(std::exchange(other.m_block, 0))
    {}
    CWordData &operator=(const CWordData &other);
    CWordData &operator=(CWordData &&other) noexcept
    {
        if (this != &other) {
            freeBlock();
            m_strHeadword = std::move(other.m_strHeadword);
            m_block = std::exchange(other.m_block, 0);
        }
        m_nCursor = 0;
        return *this;
    }
    ~CWordData() { freeBlock(); }

    const std::string &GetHeadword() const { return m_strHeadword; }
    int GetMeaningCount() const { return int(read().count); }
    void GetMeanings(StringArray &meanings, int &count) const;

    // The walk: GetFirstMeaning, then GetNextMeaning while !IsLastMeaning().
    // An entry without meanings yields one empty text and ends there.
    std::string GetFirstMeaning();
    std::string GetNextMeaning();
    bool IsLastMeaning() const;

    // Visits the meanings in order without copying them.
    template<typename F>
    void forEachMeaning(F &&f) const
    {
        const Packed p = read();
        const char *at = p.payload;
        for (size_t i = 0; i < p.count; ++i)
            f(unpack(at));
    }

    void setHeadword(std::string headword) { m_strHeadword = std::move(headword); }
    void setMeanings(const StringArray &meanings);
    // For readers that know the sizes first: reserve, then append in order.
    void reserveMeaningBytes(size_t bytes);
    void appendMeaning(std::string_view meaning);
    // What one meaning of `length` bytes adds to the block.
    static size_t packedSize(size_t length);
    // One text in the block's own form, its length and then its bytes, for
    // others that keep many texts side by side: writes packedSize bytes and
    // returns where they end; reads one and steps past it.
    static char *packText(char *out, std::string_view text);
    static std::string_view unpackText(const char *&at) { return unpack(at); }

    bool operator==(const CWordData &other) const;
    // A hint for bulk walks: fetch the meanings' bytes ahead of their use.
    void prefetchMeanings() const { __builtin_prefetch(blockAddress()); }

private:
    friend class WordMap;

    // The block: count and payload size as 7-bit groups, then the payload,
    // which is each meaning's length (the same way) and bytes.
    struct Packed
    {
        size_t count = 0;
        size_t bytes = 0;
        const char *payload = nullptr;
    };

    // The size of a block holding these meanings, and the block written.
    static size_t blockSize(std::span<const std::string_view> meanings);
    static void writeBlock(char *out, std::span<const std::string_view> meanings);
    // An entry over a block that someone else keeps (see WordMap::makeEntry).
    CWordData(std::string headword, const char *borrowedBlock);

    static size_t readUnsigned(const char *&at)
    {
        size_t value = 0;
        int shift = 0;
        unsigned char b;
        do {
            b = static_cast<unsigned char>(*at++);
            value |= size_t(b & 0x7F) << shift;
            shift += 7;
        } while (b & 0x80);
        return value;
    }
    static std::string_view unpack(const char *&at)
    {
        const size_t length = readUnsigned(at);
        const std::string_view text(at, length);
        at += length;
        return text;
    }

    const char *blockAddress() const { return reinterpret_cast<const char *>(m_block & ~kBorrowed); }
    bool owned() const { return m_block != 0 && !(m_block & kBorrowed); }
    Packed read() const
    {
        const char *at = blockAddress();
        if (!at)
            return {};
        Packed p;
        p.count = readUnsigned(at);
        p.bytes = readUnsigned(at);
        p.payload = at;
        return p;
    }
    // A block of our own with room for `capacity` bytes; its address.
    static char *allocate(size_t capacity);
    // A block of our own, with room for `capacity` bytes, holding the
    // current meanings; frees the old one if it was ours.
    char *own(size_t capacity);
    size_t capacity() const;
    void freeBlock()
    {
        if (owned())
            ::operator delete(const_cast<char *>(blockAddress()) - kCapacityField);
        m_block = 0;
    }

    static constexpr uintptr_t kBorrowed = 1;
    // An owned block is preceded by its capacity.
    static constexpr size_t kCapacityField = sizeof(size_t);

    std::string m_strHeadword;
    // The block's address; the lowest bit set when the block is borrowed.
    // An owned block is preceded by its capacity.
    uintptr_t m_block = 0;
    // The walk: 0 before it, else where the meaning after the current one
    // starts in the payload (never 0: a meaning takes at least a byte).
    size_t m_nCursor = 0;
};
