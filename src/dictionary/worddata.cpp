#include "worddata.h"

#include <algorithm>
#include <utility>

CWordData::CWordData(std::string headword, const StringArray &meanings, int count)
    : m_strHeadword(std::move(headword))
    , m_astrMeanings(meanings)
    , m_nMeanings(std::clamp(count, 0, static_cast<int>(meanings.size())))
{
}

CWordData::CWordData(const CWordData &other)
    : m_strHeadword(other.m_strHeadword)
    , m_astrMeanings(other.m_astrMeanings)
    , m_nMeanings(other.m_nMeanings)
{
}

CWordData::CWordData(CWordData &&other) noexcept
    : m_strHeadword(std::move(other.m_strHeadword))
    , m_astrMeanings(std::move(other.m_astrMeanings))
    , m_nMeanings(std::exchange(other.m_nMeanings, 0))
{
}

CWordData &CWordData::operator=(const CWordData &other)
{
    if (this != &other) {
        m_strHeadword = other.m_strHeadword;
        m_astrMeanings = other.m_astrMeanings;
        m_nMeanings = other.m_nMeanings;
    }
    return *this;
}

CWordData &CWordData::operator=(CWordData &&other) noexcept
{
    m_strHeadword = std::move(other.m_strHeadword);
    m_astrMeanings = std::move(other.m_astrMeanings);
    m_nMeanings = std::exchange(other.m_nMeanings, 0);
    return *this;
}

void CWordData::GetMeanings(StringArray &meanings, int &count) const
{
    meanings = m_astrMeanings;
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
    return m_astrMeanings[0];
}

std::string CWordData::GetNextMeaning()
{
    if (m_nCursor + 1 < m_nMeanings) {
        ++m_nCursor;
        return m_astrMeanings[static_cast<size_t>(m_nCursor)];
    }
    return {};
}

void CWordData::SetMeanings(StringArray meanings)
{
    m_astrMeanings = std::move(meanings);
    m_nMeanings = static_cast<int>(m_astrMeanings.size());
}

bool CWordData::operator==(const CWordData &other) const
{
    if (m_strHeadword != other.m_strHeadword || m_nMeanings != other.m_nMeanings)
        return false;
    return std::equal(m_astrMeanings.begin(), m_astrMeanings.begin() + m_nMeanings,
                      other.m_astrMeanings.begin());
}
