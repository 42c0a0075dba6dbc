#pragma once

#include <string>
#include <vector>

// One dictionary entry: a headword and its meanings in the order typed.
// Text is Windows-1250 bytes.
class CWordData
{
public:
    using StringArray = std::vector<std::string>;

    CWordData() = default;
    // Copies every element of `meanings`, also those beyond `count`; only the
    // first `count` are meanings.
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

    // Direct read access for code that only looks (painting, export).
    const std::string &Meaning(int index) const { return m_astrMeanings[static_cast<size_t>(index)]; }

    // Used by the file reader and the map.
    void SetHeadword(std::string headword) { m_strHeadword = std::move(headword); }
    void SetMeanings(StringArray meanings);
    bool operator==(const CWordData &other) const;

private:
    int m_nCursor = -1;
    std::string m_strHeadword;
    StringArray m_astrMeanings;
    int m_nMeanings = 0;
};
