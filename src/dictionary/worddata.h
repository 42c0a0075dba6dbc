#pragma once

#include <string>
#include <string_view>
#include <vector>

// One dictionary entry: a headword and its meanings in the order typed.
// Text is Windows-1250 bytes.
//
// The meanings are packed into one string, each behind its length, so that
// a typical entry needs no allocation of its own: this is what keeps a
// dictionary of a million entries small and quick to load.
class CWordData
{
public:
    using StringArray = std::vector<std::string>;

    CWordData() = default;
    // Takes the first `count` elements of `meanings`.
    CWordData(std::string headword, const StringArray &meanings, int count);
    CWordData(const CWordData &other);
    CWordData(CWordData &&other) noexcept;
    CWordData &operator=(const CWordData &other);
    CWordData &operator=(CWordData &&other) noexcept;
    ~CWordData() = default;

    const std::string &GetHeadword() const { return m_strHeadword; }
    int GetMeaningCount() const { return m_nMeanings; }
    void GetMeanings(StringArray &meanings, int &count) const;

    // The walk: GetFirstMeaning, then GetNextMeaning while !IsLastMeaning().
    // An entry without meanings yields one empty text and ends there.
    std::string GetFirstMeaning();
    std::string GetNextMeaning();
    bool IsLastMeaning() const { return m_nCursor == m_nMeanings - 1; }

    // Visits the meanings in order without copying them.
    template<typename F>
    void ForEachMeaning(F &&f) const
    {
        size_t offset = 0;
        for (int i = 0; i < m_nMeanings; ++i)
            f(Unpack(offset));
    }

    void SetHeadword(std::string headword) { m_strHeadword = std::move(headword); }
    void SetMeanings(const StringArray &meanings);
    // For readers that know the sizes first: reserve, then append in order.
    void ReserveMeaningBytes(size_t bytes) { m_astrMeanings.reserve(bytes); }
    void AppendMeaning(std::string_view meaning);
    static size_t PackedSize(size_t length);

    bool operator==(const CWordData &other) const;
    // A hint for bulk walks: fetch the meanings' bytes ahead of their use.
    void PrefetchMeanings() const { __builtin_prefetch(m_astrMeanings.data()); }

private:
    // The meaning at `offset`; moves `offset` past it.
    std::string_view Unpack(size_t &offset) const;

    int m_nCursor = -1;
    int m_nMeanings = 0;
    size_t m_nCursorOffset = 0;  // where the meaning after the cursor starts
    std::string m_strHeadword;
    std::string m_astrMeanings;  // packed: per meaning a 7-bit-group length, then the bytes
};
