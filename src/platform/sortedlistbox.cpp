#include "sortedlistbox.h"

#include "dictionary/codepage.h"
#include "dictionary/collation.h"
#include "dictionary/collationtable.h"

#include <QItemSelectionModel>
#include <QKeyEvent>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <numeric>
#include <optional>

namespace {

// What the order of the lines rests on, read once from the table that the
// quick collation keys are made from.
class KeyFacts
{
public:
    KeyFacts()
    {
        const collation::Table &table = collation::kCzechTable;
        m_allKeyed = true;
        for (size_t b = 0; b < 256; ++b) {
            const collation::Unit &u = table.bytes[b];
            m_keyed[b] = u.count != collation::kNoKey;
            m_allKeyed = m_allKeyed && m_keyed[b];
            m_firstLetter[b] = m_keyed[b] && u.count > 0 ? u.weights[0].primary : 0;
        }
        for (const collation::Contraction &c : table.contractions) {
            if (c.first != 0 || c.second != 0)
                m_startsPair[c.first] = true;
        }
        m_prefixSearch = m_allKeyed && caseKeepsLetters(table);
    }

    bool allKeyed() const { return m_allKeyed; }
    bool keyed(std::string_view text) const
    {
        if (m_allKeyed)
            return true;
        return std::all_of(text.begin(), text.end(), [this](char c) { return m_keyed[static_cast<unsigned char>(c)]; });
    }

    // Piles that keyed texts are dealt into, in the order of the lines: 0 for
    // the empty text, else 1 + the first byte of the text's key, which is
    // the letter weight its first letter has.
    unsigned pile(std::string_view text, std::string &scratch) const
    {
        if (text.empty())
            return 0;
        const auto first = static_cast<unsigned char>(text[0]);
        if (m_firstLetter[first] != 0 && !m_startsPair[first])
            return 1u + m_firstLetter[first];
        // "ch" or a byte the collator ignores: the key tells.
        scratch.clear();
        collation::appendQuickKey(text.substr(0, m_firstLetter[first] != 0 ? 2 : text.size()), scratch);
        return 1u + static_cast<unsigned char>(scratch[0]);
    }

    // Whether a prefix can be found by halving: it needs keys for every
    // byte, letter weights that letter case never changes (nor whether two
    // bytes make one letter), and no letter weight 0, so that a key's letter
    // level ends at its first zero byte.
    bool prefixSearch() const { return m_prefixSearch; }

    // The bytes that may follow `last` to make one letter with it, as "h"
    // follows "c", in lower case.
    std::vector<unsigned char> pairSeconds(unsigned char last) const
    {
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

private:
    static std::string letters(const collation::Unit &u)
    {
        std::string out;
        for (size_t e = 0; e < u.count && e < u.weights.size(); ++e)
            out.push_back(char(u.weights[e].primary));
        return out;
    }

    // The bytes that are `byte` in one case or the other.
    static std::vector<unsigned> caseForms(unsigned byte)
    {
        std::vector<unsigned> forms;
        for (unsigned b = 0; b < 256; ++b) {
            if (codepage::foldCase(b) == codepage::foldCase(byte))
                forms.push_back(b);
        }
        return forms;
    }

    static bool caseKeepsLetters(const collation::Table &table)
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
                    if (pairLetters(a, s) != own)
                        return false;
                }
            }
        }
        return true;
    }

    std::array<bool, 256> m_keyed{};
    std::array<uint8_t, 256> m_firstLetter{};
    std::array<bool, 256> m_startsPair{};
    bool m_allKeyed = false;
    bool m_prefixSearch = false;
};

const KeyFacts &facts()
{
    static const KeyFacts f;
    return f;
}

// A text and its quick key, compared with line after line.
class Probe
{
public:
    explicit Probe(std::string_view text)
        : m_text(text)
        , m_keyed(collation::appendQuickKey(text, m_key))
    {}

    // <0, 0, >0 as `line` sorts before, with or after the text.
    int compare(std::string_view line)
    {
        m_scratch.clear();
        if (m_keyed && collation::appendQuickKey(line, m_scratch))
            return m_scratch.compare(m_key);
        return collation::compareTexts(line, m_text);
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
        if (m_keyed && other.m_keyed)
            return m_key < other.m_key;
        return collation::compareTexts(line()->GetHeadword(), other.line()->GetHeadword()) < 0;
    }

private:
    void load()
    {
        m_key.clear();
        if (!done())
            m_keyed = collation::appendQuickKey(line()->GetHeadword(), m_key);
    }

    const std::vector<const CWordData *> &m_lines;
    size_t m_at = 0;
    std::string m_key;
    bool m_keyed = false;
};

std::string_view headword(const CWordData *entry)
{
    return entry->GetHeadword();
}

// Sorts lines by their headwords, equal ones in their given order; returns
// how many have no quick key. The lines are dealt into piles by their first
// letter and each pile is sorted on its own, so that the keys of a million
// lines never take memory all at once; the texts of a pile are copied side
// by side first, so that its sort reads them from one piece of memory
// instead of from all over the dictionary.
size_t sortLines(std::vector<const CWordData *> &lines)
{
    const KeyFacts &f = facts();
    const size_t n = lines.size();
    size_t unkeyed = 0;
    if (!f.allKeyed()) {
        for (const CWordData *line : lines)
            unkeyed += f.keyed(line->GetHeadword()) ? 0 : 1;
    }
    if (unkeyed > 0) {
        // The collator places those among the others: all in one sort.
        std::vector<std::string_view> texts(n);
        std::transform(lines.begin(), lines.end(), texts.begin(), headword);
        const std::vector<size_t> order = collation::sortOrder(texts);
        std::vector<const CWordData *> sorted(n);
        for (size_t i = 0; i < n; ++i)
            sorted[i] = lines[order[i]];
        lines.swap(sorted);
        return unkeyed;
    }

    constexpr size_t kPiles = 257;
    std::vector<uint16_t> pileOf(n);
    std::array<size_t, kPiles + 1> lineStart{};
    std::array<size_t, kPiles + 1> byteStart{};
    std::string scratch;
    for (size_t i = 0; i < n; ++i) {
        const std::string &text = lines[i]->GetHeadword();
        pileOf[i] = uint16_t(f.pile(text, scratch));
        ++lineStart[pileOf[i] + 1];
        byteStart[pileOf[i] + 1] += text.size();
    }
    std::partial_sum(lineStart.begin(), lineStart.end(), lineStart.begin());
    std::partial_sum(byteStart.begin(), byteStart.end(), byteStart.begin());
    std::vector<uint32_t> lengths(n);  // a file's texts are shorter than 4 GiB
    const auto texts = std::make_unique_for_overwrite<char[]>(byteStart[kPiles]);
    {
        std::vector<const CWordData *> dealt(n);
        std::array<size_t, kPiles + 1> lineFill = lineStart;
        std::array<size_t, kPiles + 1> byteFill = byteStart;
        for (size_t i = 0; i < n; ++i) {
            const std::string &text = lines[i]->GetHeadword();
            const size_t slot = lineFill[pileOf[i]]++;
            dealt[slot] = lines[i];
            lengths[slot] = uint32_t(text.size());
            std::memcpy(texts.get() + byteFill[pileOf[i]], text.data(), text.size());
            byteFill[pileOf[i]] += text.size();
        }
        pileOf = {};
        lines.swap(dealt);
    }

    std::vector<std::string_view> views;
    std::vector<const CWordData *> sorted;
    for (size_t p = 0; p < kPiles; ++p) {
        const size_t first = lineStart[p];
        const size_t count = lineStart[p + 1] - first;
        if (count < 2)
            continue;
        views.resize(count);
        const char *at = texts.get() + byteStart[p];
        for (size_t j = 0; j < count; ++j) {
            views[j] = std::string_view(at, lengths[first + j]);
            at += lengths[first + j];
        }
        const std::vector<size_t> order = collation::sortOrder(views);
        sorted.resize(count);
        for (size_t j = 0; j < count; ++j)
            sorted[j] = lines[first + order[j]];
        std::copy(sorted.begin(), sorted.end(), lines.begin() + std::ptrdiff_t(first));
    }
    return 0;
}

bool beginsWithFolded(std::string_view line, std::string_view folded)
{
    if (line.size() < folded.size())
        return false;
    for (size_t k = 0; k < folded.size(); ++k) {
        if (char(codepage::foldCase(static_cast<unsigned char>(line[k]))) != folded[k])
            return false;
    }
    return true;
}

// The letter level of a text's quick key: the key up to its first zero.
std::string_view letterLevel(std::string_view text, std::string &key)
{
    key.clear();
    collation::appendQuickKey(text, key);
    return std::string_view(key).substr(0, key.find('\0'));
}

}  // namespace

int SortedListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant SortedListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= count())
        return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return displayText(index.row());
    return {};
}

QString SortedListModel::displayText(int index) const
{
    return codepage::toUnicode(text(index));
}

size_t SortedListModel::upperBound(std::string_view text) const
{
    Probe probe(text);
    return size_t(std::partition_point(m_lines.begin(), m_lines.end(),
                                       [&](const CWordData *line) { return probe.compare(line->GetHeadword()) <= 0; })
                  - m_lines.begin());
}

size_t SortedListModel::lowerBound(std::string_view text) const
{
    Probe probe(text);
    return size_t(std::partition_point(m_lines.begin(), m_lines.end(),
                                       [&](const CWordData *line) { return probe.compare(line->GetHeadword()) < 0; })
                  - m_lines.begin());
}

void SortedListModel::insertLine(size_t row, const CWordData *entry)
{
    beginInsertRows(QModelIndex(), int(row), int(row));
    m_lines.insert(m_lines.begin() + std::ptrdiff_t(row), entry);
    endInsertRows();
    if (!facts().keyed(entry->GetHeadword()))
        ++m_unkeyed;
}

void SortedListModel::forgetOwn(const CWordData *entry)
{
    for (auto it = m_own.begin(); it != m_own.end(); ++it) {
        if (&*it == entry) {
            m_own.erase(it);
            return;
        }
    }
}

int SortedListModel::addString(const std::string &bytes)
{
    m_own.emplace_back(bytes, CWordData::StringArray(), 0);
    // After any equal lines, as a sorted list box adds them.
    const size_t row = upperBound(bytes);
    try {
        insertLine(row, &m_own.back());
    } catch (...) {
        m_own.pop_back();
        throw;
    }
    return int(row);
}

int SortedListModel::addEntry(const CWordData &entry)
{
    const int same = findExact(entry.GetHeadword());
    if (same >= 0) {
        const CWordData *old = m_lines[size_t(same)];
        m_lines[size_t(same)] = &entry;
        if (old != &entry)
            forgetOwn(old);
        return same;
    }
    const size_t row = upperBound(entry.GetHeadword());
    insertLine(row, &entry);
    return int(row);
}

void SortedListModel::deleteString(int index)
{
    if (index < 0 || index >= count())
        return;
    const CWordData *entry = m_lines[size_t(index)];
    beginRemoveRows(QModelIndex(), index, index);
    m_lines.erase(m_lines.begin() + index);
    endRemoveRows();
    if (!facts().keyed(entry->GetHeadword()))
        --m_unkeyed;
    forgetOwn(entry);
}

int SortedListModel::lineOf(const CWordData &entry) const
{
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

void SortedListModel::removeEntry(const CWordData &entry)
{
    int row = lineOf(entry);
    if (row < 0)
        row = findExact(entry.GetHeadword());
    deleteString(row);
}

void SortedListModel::resetContent()
{
    beginResetModel();
    std::vector<const CWordData *>().swap(m_lines);
    m_own.clear();
    m_unkeyed = 0;
    endResetModel();
}

void SortedListModel::setEntries(std::vector<const CWordData *> entries)
{
    const size_t unkeyed = sortLines(entries);
    beginResetModel();
    m_lines.swap(entries);
    m_own.clear();
    m_unkeyed = unkeyed;
    endResetModel();
}

void SortedListModel::addEntries(std::vector<const CWordData *> entries)
{
    if (entries.empty())
        return;
    const size_t unkeyed = sortLines(entries);
    std::vector<const CWordData *> merged;
    merged.reserve(m_lines.size() + entries.size());
    // Lines already there go first among equals.
    Run old(m_lines);
    Run added(entries);
    while (!old.done() || !added.done()) {
        Run &from = old.done() || (!added.done() && added.before(old)) ? added : old;
        merged.push_back(from.line());
        from.next();
    }
    beginResetModel();
    m_lines.swap(merged);
    m_unkeyed += unkeyed;
    endResetModel();
}

int SortedListModel::findExact(std::string_view bytes) const
{
    if (m_unkeyed > 0) {
        const auto it = std::find_if(m_lines.begin(), m_lines.end(),
                                     [bytes](const CWordData *line) { return line->GetHeadword() == bytes; });
        return it == m_lines.end() ? -1 : int(it - m_lines.begin());
    }
    Probe probe(bytes);
    for (size_t i = lowerBound(bytes); i < m_lines.size(); ++i) {
        const std::string &line = m_lines[i]->GetHeadword();
        if (line == bytes)
            return int(i);
        if (probe.compare(line) != 0)
            break;
    }
    return -1;
}

int SortedListModel::findPrefixByScan(std::string_view folded) const
{
    for (size_t i = 0; i < m_lines.size(); ++i) {
        if (beginsWithFolded(m_lines[i]->GetHeadword(), folded))
            return int(i);
    }
    return -1;
}

bool SortedListModel::findsByHalving()
{
    return facts().prefixSearch();
}

int SortedListModel::findPrefix(std::string_view prefix) const
{
    // Letters compare in either case; the code page has both forms of each.
    std::string folded(prefix);
    for (char &c : folded)
        c = char(codepage::foldCase(static_cast<unsigned char>(c)));
    const KeyFacts &f = facts();
    if (m_unkeyed > 0 || !f.prefixSearch())
        return findPrefixByScan(folded);

    // The lines that begin with the prefix in any case have its letters at
    // the front of their keys' letter levels, and those lines stand together.
    // So do those where the prefix's last byte makes one letter with the
    // next, as "c" with "h".
    std::vector<std::string> texts{folded};
    if (!folded.empty()) {
        for (unsigned char second : f.pairSeconds(static_cast<unsigned char>(folded.back())))
            texts.push_back(folded + char(second));
    }
    size_t found = m_lines.size();
    std::string key;
    std::string scratch;
    for (const std::string &text : texts) {
        const std::string letters(letterLevel(text, key));
        const auto first = std::partition_point(m_lines.begin(), m_lines.end(), [&](const CWordData *line) {
            return letterLevel(line->GetHeadword(), scratch) < letters;
        });
        const auto last = std::partition_point(first, m_lines.end(), [&](const CWordData *line) {
            return letterLevel(line->GetHeadword(), scratch).substr(0, letters.size()) == letters;
        });
        for (auto it = first; it != last && size_t(it - m_lines.begin()) < found; ++it) {
            if (beginsWithFolded((*it)->GetHeadword(), folded)) {
                found = size_t(it - m_lines.begin());
                break;
            }
        }
    }
    return found < m_lines.size() ? int(found) : -1;
}

SortedListBox::SortedListBox(QWidget *parent)
    : QListView(parent)
{
    setModel(&m_model);
    setUniformItemSizes(true);  // keeps a list of 100,000 lines quick
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFrameShape(QFrame::Box);
    // The current row changes before the selection does: follow the selection.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!m_programmatic)
            emit selectionChangedByUser();
    });
}

int SortedListBox::AddString(const std::string &bytes)
{
    return m_model.addString(bytes);
}

void SortedListBox::DeleteString(int index)
{
    m_programmatic = true;
    m_model.deleteString(index);
    // A deleted line leaves no line selected.
    selectionModel()->clear();
    m_programmatic = false;
}

void SortedListBox::RemoveEntry(const CWordData &entry)
{
    m_programmatic = true;
    m_model.removeEntry(entry);
    selectionModel()->clear();
    m_programmatic = false;
}

void SortedListBox::ResetContent()
{
    m_programmatic = true;
    m_model.resetContent();
    m_programmatic = false;
}

void SortedListBox::SetEntries(std::vector<const CWordData *> entries)
{
    m_programmatic = true;
    m_model.setEntries(std::move(entries));
    m_programmatic = false;
}

void SortedListBox::AddEntries(std::vector<const CWordData *> entries)
{
    m_programmatic = true;
    if (entries.size() == 1)
        m_model.addEntry(*entries.front());
    else
        m_model.addEntries(std::move(entries));
    m_programmatic = false;
}

void SortedListBox::keyPressEvent(QKeyEvent *event)
{
    // With nothing selected the first key that moves selects the first line
    // (the last for End), instead of stepping past a line nobody chose.
    const int key = event->key();
    const bool moves = key == Qt::Key_Down || key == Qt::Key_Up || key == Qt::Key_PageDown || key == Qt::Key_PageUp
                       || key == Qt::Key_Home || key == Qt::Key_End;
    if (moves && GetCurSel() < 0 && m_model.count() > 0 && event->modifiers() == Qt::NoModifier) {
        const QModelIndex i = m_model.index(key == Qt::Key_End ? m_model.count() - 1 : 0);
        selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect);
        scrollTo(i);
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

int SortedListBox::GetCurSel() const
{
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.constFirst().row();
}

void SortedListBox::SetCurSel(int index)
{
    m_programmatic = true;
    if (index < 0 || index >= m_model.count()) {
        selectionModel()->clear();
    } else {
        const QModelIndex i = m_model.index(index);
        selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect);
        scrollTo(i);
    }
    m_programmatic = false;
}

int SortedListBox::SelectString(std::string_view prefix)
{
    const int found = m_model.findPrefix(prefix);
    if (found >= 0)
        SetCurSel(found);
    return found;
}

QStringList SortedListBox::displayTexts() const
{
    QStringList texts;
    for (int i = 0; i < m_model.count(); ++i)
        texts.push_back(m_model.displayText(i));
    return texts;
}
