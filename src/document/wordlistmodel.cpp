/*
 * Keeps the word list's entry pointers in collation order and finds places in it by halving,
 * comparing quick collation keys where both texts have one and asking the collator otherwise.
 * Probe fixes one text's key for many comparisons; Run walks a sorted vector for merging.
 * m_unkeyed counts lines without a quick key, and while it is above zero exact, entry and prefix
 * searches look at every line. m_own holds the entries of lines added as bytes; each goes when its
 * line is deleted or taken by a real entry, and all go on a reset.
 */
#include "wordlistmodel.h"

#include "document/lineorder.h"
#include "text/codepage.h"
#include "text/collation.h"

#include <algorithm>

namespace {

// A text and its quick key, compared with line after line.
class Probe
{
public:
    // The text's key is built once; when it has none, every compare() goes to the collator.
    explicit Probe(std::string_view text)
        : m_text(text)
        , m_keyed(Collation::appendQuickKey(text, m_key))
    {}

    // <0, 0, >0 as `line` sorts before, with or after the text.
    int compare(std::string_view line)
    {
        m_scratch.clear();
        // Keys decide only when both texts have one; a keyed and an unkeyed text are compared by
        // the collator.
        if (m_keyed && Collation::appendQuickKey(line, m_scratch))
            return m_scratch.compare(m_key);
        return Collation::compareTexts(line, m_text);
    }

private:
    std::string_view m_text;
    std::string m_key;
    bool m_keyed;
    std::string m_scratch;
};

// A sorted run of lines, walked with the key of the line at hand.
class Run
{
public:
    // Holds a reference: the vector must outlive the Run and stay unchanged while it is walked.
    explicit Run(const std::vector<const CWordData *> &lines)
        : m_lines(lines)
    {
        load();
    }

    bool done() const { return m_at == m_lines.size(); }
    const CWordData *line() const { return m_lines[m_at]; }
    void next()
    {
        ++m_at;
        load();
    }
    // Whether this run's line sorts before the other's.
    bool before(const Run &other) const
    {
        // Keys compare bytewise; with either key missing the headwords go to the collator.
        if (m_keyed && other.m_keyed)
            return m_key < other.m_key;
        return Collation::compareTexts(line()->GetHeadword(), other.line()->GetHeadword()) < 0;
    }

private:
    void load()
    {
        m_key.clear();
        // At the end the key stays cleared; before() is only called while both runs have lines.
        if (!done())
            m_keyed = Collation::appendQuickKey(line()->GetHeadword(), m_key);
    }

    const std::vector<const CWordData *> &m_lines;
    size_t m_at = 0;
    std::string m_key;
    bool m_keyed = false;
};

// Only the line's bytes are folded here, so the caller passes a prefix already folded.
bool beginsWithFolded(std::string_view line, std::string_view folded)
{
    if (line.size() < folded.size())
        return false;
    for (size_t k = 0; k < folded.size(); ++k) {
        if (char(CodePage::foldCase(static_cast<unsigned char>(line[k]))) != folded[k])
            return false;
    }
    return true;
}

// The letter level of a text's quick key: the key up to its first zero.
std::string_view letterLevel(std::string_view text, std::string &key)
{
    key.clear();
    Collation::appendQuickKey(text, key);
    // The view points into `key` and is valid until `key` changes; a key without a zero is taken
    // whole.
    return std::string_view(key).substr(0, key.find('\0'));
}

}  // namespace

int WordListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: any valid parent has no rows.
    return parent.isValid() ? 0 : count();
}

QVariant WordListModel::data(const QModelIndex &index, int role) const
{
    // Rows outside the list, as after a removal, give an empty value.
    if (!index.isValid() || index.row() >= count())
        return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return displayText(index.row());
    return {};
}

QString WordListModel::displayText(int index) const
{
    return CodePage::toUnicode(text(index));
}

size_t WordListModel::upperBound(std::string_view text) const
{
    Probe probe(text);
    // partition_point needs the lines that sort before or equal to the text to come first, which
    // holds while m_lines is sorted; lines "a","b","b","c" and text "b" give 3.
    return size_t(std::partition_point(m_lines.begin(), m_lines.end(),
                                       [&](const CWordData *line) { return probe.compare(line->GetHeadword()) <= 0; })
                  - m_lines.begin());
}

size_t WordListModel::lowerBound(std::string_view text) const
{
    Probe probe(text);
    // The same lines and text "b" give 1, the first "b".
    return size_t(std::partition_point(m_lines.begin(), m_lines.end(),
                                       [&](const CWordData *line) { return probe.compare(line->GetHeadword()) < 0; })
                  - m_lines.begin());
}

void WordListModel::insertLine(size_t row, const CWordData *entry)
{
    // The begin/end pair around the insertion tells attached views which row appeared.
    beginInsertRows(QModelIndex(), int(row), int(row));
    m_lines.insert(m_lines.begin() + std::ptrdiff_t(row), entry);
    endInsertRows();
    // Counted with the same test LineSort uses, so m_unkeyed stays in step with the lines.
    if (!KeyFacts::instance().keyed(entry->GetHeadword()))
        ++m_unkeyed;
}

void WordListModel::forgetOwn(const CWordData *entry)
{
    for (auto it = m_own.begin(); it != m_own.end(); ++it) {
        // Matched by address; an entry not in m_own leaves the list unchanged.
        if (&*it == entry) {
            m_own.erase(it);
            return;
        }
    }
}

int WordListModel::addString(const std::string &bytes)
{
    // std::list keeps each own entry at its address while others are added or erased, so the
    // pointer in m_lines stays good.
    m_own.emplace_back(bytes, CWordData::StringArray(), 0);
    // After any equal lines, as a sorted list box adds them.
    const size_t row = upperBound(bytes);
    try {
        insertLine(row, &m_own.back());
    } catch (...) {
        // Drops the entry the failed insertion would have referred to, so m_own holds only entries
        // that have lines.
        m_own.pop_back();
        throw;
    }
    return int(row);
}

int WordListModel::addEntry(const CWordData &entry)
{
    const int same = findExact(entry.GetHeadword());
    if (same >= 0) {
        const CWordData *old = m_lines[size_t(same)];
        // The line keeps its row: its bytes equal the new headword, so its place in the order is
        // the same.
        m_lines[size_t(same)] = &entry;
        if (old != &entry)
            forgetOwn(old);
        return same;
    }
    const size_t row = upperBound(entry.GetHeadword());
    insertLine(row, &entry);
    return int(row);
}

void WordListModel::deleteString(int index)
{
    if (index < 0 || index >= count())
        return;
    // Taken before the erase; the keyed test reads the headword before forgetOwn() may free the
    // entry.
    const CWordData *entry = m_lines[size_t(index)];
    beginRemoveRows(QModelIndex(), index, index);
    m_lines.erase(m_lines.begin() + index);
    endRemoveRows();
    if (!KeyFacts::instance().keyed(entry->GetHeadword()))
        --m_unkeyed;
    forgetOwn(entry);
}

int WordListModel::lineOf(const CWordData &entry) const
{
    // With every line keyed, the entry can only stand among the lines that sort equal to its
    // headword, which begin at lowerBound(); the first line that sorts differently ends the
    // search.
    if (m_unkeyed == 0) {
        Probe probe(entry.GetHeadword());
        for (size_t i = lowerBound(entry.GetHeadword()); i < m_lines.size(); ++i) {
            if (m_lines[i] == &entry)
                return int(i);
            if (probe.compare(m_lines[i]->GetHeadword()) != 0)
                return -1;
        }
        return -1;
    }
    const auto it = std::find(m_lines.begin(), m_lines.end(), &entry);
    return it == m_lines.end() ? -1 : int(it - m_lines.begin());
}

void WordListModel::removeEntry(const CWordData &entry)
{
    int row = lineOf(entry);
    // The entry has no line of its own: a line of its bytes, if any, goes instead; deleteString()
    // ignores -1.
    if (row < 0)
        row = findExact(entry.GetHeadword());
    deleteString(row);
}

void WordListModel::resetContent()
{
    beginResetModel();
    // Swapping with an empty vector also frees the capacity, which clear() would keep.
    std::vector<const CWordData *>().swap(m_lines);
    m_own.clear();
    m_unkeyed = 0;
    endResetModel();
}

void WordListModel::setEntries(std::vector<const CWordData *> entries)
{
    const size_t unkeyed = LineSort::sort(entries);
    setSortedEntries(std::move(entries), unkeyed);
}

void WordListModel::setSortedEntries(std::vector<const CWordData *> entries, size_t unkeyed)
{
    beginResetModel();
    // The old lines leave with `entries` when it is destroyed on return.
    m_lines.swap(entries);
    // The old lines' own entries have no line left to show them.
    m_own.clear();
    m_unkeyed = unkeyed;
    endResetModel();
}

void WordListModel::addEntries(std::vector<const CWordData *> entries)
{
    if (entries.empty())
        return;
    // The new lines are sorted alone and merged in one pass, instead of one halving search per
    // line.
    const size_t unkeyed = LineSort::sort(entries);
    std::vector<const CWordData *> merged;
    merged.reserve(m_lines.size() + entries.size());
    // Lines already there go first among equals.
    Run old(m_lines);
    Run added(entries);
    while (!old.done() || !added.done()) {
        // The added run's line is taken only when it sorts strictly before the old one: old "b"
        // and added "b" give the old line first.
        Run &from = old.done() || (!added.done() && added.before(old)) ? added : old;
        merged.push_back(from.line());
        from.next();
    }
    beginResetModel();
    m_lines.swap(merged);
    // Merging changes no line's key, so the two counts add up.
    m_unkeyed += unkeyed;
    endResetModel();
}

int WordListModel::findExact(std::string_view bytes) const
{
    // Without every key, the order cannot be halved reliably, so each line's bytes are compared.
    if (m_unkeyed > 0) {
        const auto it = std::find_if(m_lines.begin(), m_lines.end(),
                                     [bytes](const CWordData *line) { return line->GetHeadword() == bytes; });
        return it == m_lines.end() ? -1 : int(it - m_lines.begin());
    }
    Probe probe(bytes);
    // Lines that sort equal to the bytes may still differ in them, so each is checked until the
    // collation differs.
    for (size_t i = lowerBound(bytes); i < m_lines.size(); ++i) {
        const std::string &line = m_lines[i]->GetHeadword();
        if (line == bytes)
            return int(i);
        if (probe.compare(line) != 0)
            break;
    }
    return -1;
}

int WordListModel::findPrefixByScan(std::string_view folded) const
{
    for (size_t i = 0; i < m_lines.size(); ++i) {
        if (beginsWithFolded(m_lines[i]->GetHeadword(), folded))
            return int(i);
    }
    return -1;
}

bool WordListModel::findsByHalving()
{
    return KeyFacts::instance().prefixSearch();
}

int WordListModel::findPrefix(std::string_view prefix) const
{
    // Letters compare in either case; the code page has both forms of each.
    std::string folded(prefix);
    // Every byte is folded, so beginsWithFolded() compares like with like.
    for (char &c : folded)
        c = char(CodePage::foldCase(static_cast<unsigned char>(c)));
    const KeyFacts &f = KeyFacts::instance();
    if (m_unkeyed > 0 || !f.prefixSearch())
        return findPrefixByScan(folded);

    // The lines that begin with the prefix in any case have its letters at
    // the front of their keys' letter levels, and those lines stand together.
    // So do those where the prefix's last byte makes one letter with the
    // next, as "c" with "h".
    std::vector<std::string> texts{folded};
    if (!folded.empty()) {
        // For a prefix ending in "c", "ch" is searched as well; an empty prefix has no last byte
        // and needs no pair.
        for (unsigned char second : f.pairSeconds(static_cast<unsigned char>(folded.back())))
            texts.push_back(folded + char(second));
    }
    // found begins past the end, meaning none; each text may only lower it.
    size_t found = m_lines.size();
    std::string key;
    std::string scratch;
    for (const std::string &text : texts) {
        // A copy, so that the bound below does not read a key that the next call of letterLevel()
        // could overwrite.
        const std::string letters(letterLevel(text, key));
        const auto first = std::partition_point(m_lines.begin(), m_lines.end(), [&](const CWordData *line) {
            return letterLevel(line->GetHeadword(), scratch) < letters;
        });
        // Relies on the lines whose letter level begins with these letters standing together right
        // after `first`.
        const auto last = std::partition_point(first, m_lines.end(), [&](const CWordData *line) {
            return letterLevel(line->GetHeadword(), scratch).substr(0, letters.size()) == letters;
        });
        for (auto it = first; it != last && size_t(it - m_lines.begin()) < found; ++it) {
            // Matching letters need not mean matching bytes, so each line is checked against the
            // folded prefix; an empty prefix matches the first line.
            if (beginsWithFolded((*it)->GetHeadword(), folded)) {
                found = size_t(it - m_lines.begin());
                break;
            }
        }
    }
    return found < m_lines.size() ? int(found) : -1;
}
