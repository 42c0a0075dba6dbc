#include "worddata.h"

#include <algorithm>
#include <utility>

CWordData::CWordData(std::string headword, const StringArray &meanings, int count)
    : m_strHeadword(std::move(headword))
{
    const size_t n = count < 0 ? 0 : std::min(size_t(count), meanings.size());
    size_t bytes = 0;
    for (size_t i = 0; i < n; ++i)
        bytes += PackedSize(meanings[i].size());
    m_astrMeanings.reserve(bytes);
    for (size_t i = 0; i < n; ++i)
        AppendMeaning(meanings[i]);
}

// The cursor belongs to the walk of one object and is not copied.
CWordData::CWordData(const CWordData &other)
    : m_nMeanings(other.m_nMeanings)
    , m_strHeadword(other.m_strHeadword)
    , m_astrMeanings(other.m_astrMeanings)
{
}

CWordData::CWordData(CWordData &&other) noexcept
    : m_nMeanings(std::exchange(other.m_nMeanings, 0))
    , m_strHeadword(std::move(other.m_strHeadword))
    , m_astrMeanings(std::move(other.m_astrMeanings))
{
}

CWordData &CWordData::operator=(const CWordData &other)
{
    if (this != &other) {
        m_strHeadword = other.m_strHeadword;
        m_astrMeanings = other.m_astrMeanings;
        m_nMeanings = other.m_nMeanings;
        m_nCursor = -1;
    }
    return *this;
}

CWordData &CWordData::operator=(CWordData &&other) noexcept
{
    m_strHeadword = std::move(other.m_strHeadword);
    m_astrMeanings = std::move(other.m_astrMeanings);
    m_nMeanings = std::exchange(other.m_nMeanings, 0);
    m_nCursor = -1;
    return *this;
}

size_t CWordData::PackedSize(size_t length)
{
    size_t prefix = 1;
    for (size_t l = length; l >= 0x80; l >>= 7)
        ++prefix;
    return prefix + length;
}

void CWordData::AppendMeaning(std::string_view meaning)
{
    size_t l = meaning.size();
    while (l >= 0x80) {
        m_astrMeanings.push_back(char(0x80 | (l & 0x7F)));
        l >>= 7;
    }
    m_astrMeanings.push_back(char(l));
    m_astrMeanings.append(meaning);
    ++m_nMeanings;
}

std::string_view CWordData::Unpack(size_t &offset) const
{
    size_t length = 0;
    int shift = 0;
    unsigned char b;
    do {
        b = static_cast<unsigned char>(m_astrMeanings[offset++]);
        length |= size_t(b & 0x7F) << shift;
        shift += 7;
    } while (b & 0x80);
    const std::string_view text(m_astrMeanings.data() + offset, length);
    offset += length;
    return text;
}

void CWordData::GetMeanings(StringArray &meanings, int &count) const
{
    meanings.clear();
    meanings.reserve(size_t(m_nMeanings));
    ForEachMeaning([&meanings](std::string_view m) { meanings.emplace_back(m); });
    count = m_nMeanings;
}

std::string CWordData::GetFirstMeaning()
{
    if (m_nMeanings <= 0) {
        // Stand on "the last meaning" at once so that the walk ends.
        m_nCursor = -1;
        return {};
    }
    m_nCursor = 0;
    m_nCursorOffset = 0;
    return std::string(Unpack(m_nCursorOffset));
}

std::string CWordData::GetNextMeaning()
{
    if (m_nCursor >= 0 && m_nCursor + 1 < m_nMeanings) {
        ++m_nCursor;
        return std::string(Unpack(m_nCursorOffset));
    }
    return {};
}

void CWordData::SetMeanings(const StringArray &meanings)
{
    m_astrMeanings.clear();
    m_nMeanings = 0;
    for (const std::string &m : meanings)
        AppendMeaning(m);
}

bool CWordData::operator==(const CWordData &other) const
{
    return m_strHeadword == other.m_strHeadword && m_nMeanings == other.m_nMeanings
           && m_astrMeanings == other.m_astrMeanings;
}
