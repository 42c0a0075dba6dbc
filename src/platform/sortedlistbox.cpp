/*
 * Keeps a sorted list of dictionary entries for a list view and draws it as a fixed-height,
 * one-column list. SortedListModel holds pointers to entries in collation order, owning only the
 * lines made by addString; its searches compare quick keys through Probe and halve the list, but
 * fall back to scanning while any line is unkeyed (m_unkeyed). SortedListBox is a QListView that
 * lays out rows itself, with the scroll bar counting lines, and mirrors list-box calls such as
 * AddString and GetCurSel; its mutators set m_programmatic so that only a person's changes emit
 * selectionChangedByUser.
 */
#include "sortedlistbox.h"

#include "dictionary/codepage.h"
#include "dictionary/collation.h"
#include "dictionary/lineorder.h"

#include <QAccessible>
#include <QCursor>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace {

using lineorder::facts;
using lineorder::KeyFacts;

// A text and its quick key, compared with line after line.
class Probe
{
public:
    // The key is built once; m_key is declared before m_keyed, as this initialiser writes into it.
    explicit Probe(std::string_view text)
        : m_text(text)
        , m_keyed(collation::appendQuickKey(text, m_key))
    {}

    // <0, 0, >0 as `line` sorts before, with or after the text.
    int compare(std::string_view line)
    {
        m_scratch.clear();
        // When both sides have quick keys their bytes decide the order; otherwise the full text
        // comparison does. The sign is line minus text, which is what the binary searches ask.
        if (m_keyed && collation::appendQuickKey(line, m_scratch))
            return m_scratch.compare(m_key);
        // Line first, text second, for the same sign as the key branch.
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
    // Keeps a reference, so the vector must outlive the walk and stay unchanged during it.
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
        // Both keyed: the key bytes decide, and a tie is not "before", which addEntries relies on.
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

// `folded` must already be case-folded; each byte of the line is folded as it is compared, and a
// line shorter than the prefix never matches.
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
    // The returned view points into `key`, so it is valid only until that buffer is reused; a key
    // without a zero is its own letter level.
    key.clear();
    collation::appendQuickKey(text, key);
    return std::string_view(key).substr(0, key.find('\0'));
}

}  // namespace

// A flat list: only the invisible root has rows.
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

// The first row that sorts after `text`: with "a", "b", "b", "c" and text "b" it is 3.
// partition_point needs the lines sorted in the order Probe compares.
size_t SortedListModel::upperBound(std::string_view text) const
{
    Probe probe(text);
    return size_t(std::partition_point(m_lines.begin(), m_lines.end(),
                                       [&](const CWordData *line) { return probe.compare(line->GetHeadword()) <= 0; })
                  - m_lines.begin());
}

// The first row that does not sort before `text`: 1 in the same example.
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
    // m_unkeyed counts lines that facts() does not report as keyed; while it is above 0, lineOf,
    // findExact and findPrefix scan instead of halving.
    if (!facts().keyed(entry->GetHeadword()))
        ++m_unkeyed;
}

// Frees a line made by addString by matching its address; entries owned elsewhere are not found
// and are left alone.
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
    // A bare entry holding only the bytes, owned here; m_lines points to it until deleteString,
    // addEntry or a reset forgets it.
    m_own.emplace_back(bytes, CWordData::StringArray(), 0);
    // After any equal lines, as a sorted list box adds them.
    const size_t row = upperBound(bytes);
    // If the row cannot be inserted, the new entry is dropped again before rethrowing, so m_own
    // holds no line that is not listed.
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
    // An entry whose headword is already listed takes that row in place of the old line and
    // returns its index.
    const int same = findExact(entry.GetHeadword());
    if (same >= 0) {
        const CWordData *old = m_lines[size_t(same)];
        m_lines[size_t(same)] = &entry;
        // Adding the same entry again must not free it; a replaced addString line is freed.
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
    // Out of range, including the -1 of a failed lookup, does nothing.
    if (index < 0 || index >= count())
        return;
    const CWordData *entry = m_lines[size_t(index)];
    beginRemoveRows(QModelIndex(), index, index);
    m_lines.erase(m_lines.begin() + index);
    endRemoveRows();
    if (!facts().keyed(entry->GetHeadword()))
        --m_unkeyed;
    // The pointer is only matched by address here, after its row is gone.
    forgetOwn(entry);
}

int SortedListModel::lineOf(const CWordData &entry) const
{
    // Equal headwords stand together, so from the lower bound the search can stop at the first
    // line that no longer compares equal.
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
    // With unkeyed lines present, every row is checked by address.
    const auto it = std::find(m_lines.begin(), m_lines.end(), &entry);
    return it == m_lines.end() ? -1 : int(it - m_lines.begin());
}

void SortedListModel::removeEntry(const CWordData &entry)
{
    // Not listed by address: the line with the same headword bytes goes instead; -1 from both
    // leaves the list as it is.
    int row = lineOf(entry);
    if (row < 0)
        row = findExact(entry.GetHeadword());
    deleteString(row);
}

void SortedListModel::resetContent()
{
    beginResetModel();
    // Swapping with an empty vector frees its memory, which clear() would keep.
    std::vector<const CWordData *>().swap(m_lines);
    m_own.clear();
    m_unkeyed = 0;
    endResetModel();
}

void SortedListModel::setEntries(std::vector<const CWordData *> entries)
{
    const size_t unkeyed = lineorder::Sort(entries);
    setSortedEntries(std::move(entries), unkeyed);
}

void SortedListModel::setSortedEntries(std::vector<const CWordData *> entries, size_t unkeyed)
{
    // The caller vouches that the entries are sorted and that `unkeyed` is right; nothing is
    // checked. Lines made by addString are dropped.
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
    const size_t unkeyed = lineorder::Sort(entries);
    std::vector<const CWordData *> merged;
    merged.reserve(m_lines.size() + entries.size());
    // Lines already there go first among equals.
    Run old(m_lines);
    Run added(entries);
    while (!old.done() || !added.done()) {
        // The added run is taken only when its line sorts strictly before the old one: old "b" and
        // added "b" give the old one, then the added one.
        Run &from = old.done() || (!added.done() && added.before(old)) ? added : old;
        merged.push_back(from.line());
        from.next();
    }
    beginResetModel();
    m_lines.swap(merged);
    // Duplicates are kept, unlike addEntry; m_own is untouched, as old lines may still point into
    // it.
    m_unkeyed += unkeyed;
    endResetModel();
}

int SortedListModel::findExact(std::string_view bytes) const
{
    // Any unkeyed line: a plain byte-for-byte scan from the top.
    if (m_unkeyed > 0) {
        const auto it = std::find_if(m_lines.begin(), m_lines.end(),
                                     [bytes](const CWordData *line) { return line->GetHeadword() == bytes; });
        return it == m_lines.end() ? -1 : int(it - m_lines.begin());
    }
    Probe probe(bytes);
    // Keyed: from the first line not before `bytes`, through the run that compares equal, for a
    // line with identical bytes.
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
    // The first row, in list order, whose headword starts with the folded prefix.
    for (size_t i = 0; i < m_lines.size(); ++i) {
        if (beginsWithFolded(m_lines[i]->GetHeadword(), folded))
            return int(i);
    }
    return -1;
}

bool SortedListModel::findsByHalving()
{
    // The same test findPrefix makes before it searches by halving.
    return facts().prefixSearch();
}

int SortedListModel::findPrefix(std::string_view prefix) const
{
    // Letters compare in either case; the code page has both forms of each.
    std::string folded(prefix);
    for (char &c : folded)
        c = char(codepage::foldCase(static_cast<unsigned char>(c)));
    const KeyFacts &f = facts();
    // Any unkeyed line, or facts that rule out halving, and the search scans.
    if (m_unkeyed > 0 || !f.prefixSearch())
        return findPrefixByScan(folded);

    // The lines that begin with the prefix in any case have its letters at
    // the front of their keys' letter levels, and those lines stand together.
    // So do those where the prefix's last byte makes one letter with the
    // next, as "c" with "h".
    std::vector<std::string> texts{folded};
    if (!folded.empty()) {
        // Each byte pairSeconds gives for the last one is tried as a further text, since the two
        // may make one letter.
        for (unsigned char second : f.pairSeconds(static_cast<unsigned char>(folded.back())))
            texts.push_back(folded + char(second));
    }
    // Starts past the end; each text can only move it to an earlier row.
    size_t found = m_lines.size();
    std::string key;
    std::string scratch;
    for (const std::string &text : texts) {
        const std::string letters(letterLevel(text, key));
        // Lines whose letter level sorts before the text's come first.
        const auto first = std::partition_point(m_lines.begin(), m_lines.end(), [&](const CWordData *line) {
            return letterLevel(line->GetHeadword(), scratch) < letters;
        });
        // Then the block whose letter levels begin with the text's letters; it is contiguous, so
        // the search continues from first.
        const auto last = std::partition_point(first, m_lines.end(), [&](const CWordData *line) {
            return letterLevel(line->GetHeadword(), scratch).substr(0, letters.size()) == letters;
        });
        for (auto it = first; it != last && size_t(it - m_lines.begin()) < found; ++it) {
            // Same letters at the letter level do not prove the same folded bytes, so each
            // candidate is checked, and the first that begins with them wins.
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
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFrameShape(QFrame::Box);
    // The current row changes before the selection does: follow the selection.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        // m_programmatic is set by each mutator below, so only selection changes a person makes
        // emit the signal.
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

void SortedListBox::SetSortedEntries(std::vector<const CWordData *> entries, size_t unkeyed)
{
    m_programmatic = true;
    m_model.setSortedEntries(std::move(entries), unkeyed);
    m_programmatic = false;
}

void SortedListBox::AddEntries(std::vector<const CWordData *> entries)
{
    m_programmatic = true;
    // One entry goes through addEntry, which replaces a line with the same headword; several are
    // merged and duplicates stay.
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
    // Only unmodified keys, so Shift or Ctrl with them keeps QListView's handling.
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
    // Single selection: at most one row, or -1 for none.
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.constFirst().row();
}

void SortedListBox::SetCurSel(int index)
{
    m_programmatic = true;
    // Any out-of-range index, -1 included, clears the selection.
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
    // Nothing found leaves the selection as it was and returns -1.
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

QRect SortedListBox::visualRect(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != &m_model || index.row() >= m_model.count())
        return {};
    const int height = lineHeight();
    return {0, index.row() * height - verticalOffset(), viewport()->width(), height};
}

void SortedListBox::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    if (!index.isValid() || index.model() != &m_model || index.row() >= m_model.count())
        return;
    // The lines may have changed since the scroll bar last learnt their number.
    updateGeometries();
    const int row = index.row();
    const int shown = wholeLinesShown();
    QScrollBar *bar = verticalScrollBar();
    // The scroll bar's value is the top row.
    int top = bar->value();
    switch (hint) {
    case EnsureVisible:
        // With top 0 and 10 whole lines shown, row 12 gives top 3, so row 12 is the last line
        // shown.
        if (row < top)
            top = row;
        else if (row >= top + shown)
            top = row - shown + 1;
        break;
    case PositionAtTop: top = row; break;
    case PositionAtBottom: top = row - shown + 1; break;
    case PositionAtCenter: top = row - shown / 2; break;
    }
    // setValue clamps to the range updateGeometries set, so a top past the end or below 0 is
    // pulled back.
    bar->setValue(top);
}

QModelIndex SortedListBox::indexAt(const QPoint &point) const
{
    if (point.x() < 0 || point.x() >= viewport()->width())
        return {};
    const int row = rowAtY(point.y());
    return row >= 0 && row < m_model.count() ? m_model.index(row) : QModelIndex();
}

void SortedListBox::doItemsLayout()
{
    // Past QListView's own layout, which this view does not use.
    QAbstractItemView::doItemsLayout();
}

QModelIndex SortedListBox::moveCursor(CursorAction action, Qt::KeyboardModifiers)
{
    const int count = m_model.count();
    if (count == 0)
        return {};
    const QModelIndex current = currentIndex();
    // No current row: any move lands on the first.
    if (!current.isValid())
        return m_model.index(0);
    const int row = current.row();
    // A page keeps one line of the last page in sight.
    const int page = std::max(1, wholeLinesShown() - 1);
    int to = row;
    switch (action) {
    case MoveUp:
    case MovePrevious: to = row - 1; break;
    case MoveDown:
    case MoveNext: to = row + 1; break;
    case MovePageUp: to = row - page; break;
    case MovePageDown: to = row + page; break;
    case MoveHome: to = 0; break;
    case MoveEnd: to = count - 1; break;
    // Left and right keep the current row.
    case MoveLeft:
    case MoveRight: break;
    }
    // Moves past either end stop at the first or last row.
    return m_model.index(std::clamp(to, 0, count - 1));
}

int SortedListBox::horizontalOffset() const
{
    return 0;
}

int SortedListBox::verticalOffset() const
{
    // In pixels, from the scroll bar's value in lines.
    return verticalScrollBar()->value() * lineHeight();
}

void SortedListBox::setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command)
{
    // The rectangle's top and bottom rows, clamped to the list; a rectangle wholly beside the
    // viewport selects nothing, and the empty selection still applies `command`.
    const QRect area = rect.normalized();
    QItemSelection selection;
    if (area.right() >= 0 && area.left() < viewport()->width()) {
        const int first = std::max(rowAtY(area.top()), 0);
        const int last = std::min(rowAtY(area.bottom()), m_model.count() - 1);
        if (first <= last)
            selection.select(m_model.index(first), m_model.index(last));
    }
    selectionModel()->select(selection, command);
}

QRegion SortedListBox::visualRegionForSelection(const QItemSelection &selection) const
{
    QRegion region;
    const int height = lineHeight();
    for (const QItemSelectionRange &range : selection) {
        // Each range becomes one band across the view, clipped to the viewport.
        if (range.isValid() && range.model() == &m_model) {
            const QRect lines(0, range.top() * height - verticalOffset(), viewport()->width(),
                              (range.bottom() - range.top() + 1) * height);
            region += lines.intersected(viewport()->rect());
        }
    }
    return region;
}

void SortedListBox::updateGeometries()
{
    const int shown = wholeLinesShown();
    QScrollBar *bar = verticalScrollBar();
    bar->setSingleStep(1);
    bar->setPageStep(shown);
    // The last page fills the view: 100 lines with 10 shown give values 0 to 90; fewer lines than
    // fit give 0 to 0.
    bar->setRange(0, std::max(0, m_model.count() - shown));
    // Lines are as wide as the view.
    horizontalScrollBar()->setRange(0, 0);
    QAbstractItemView::updateGeometries();
}

void SortedListBox::scrollContentsBy(int, int dy)
{
    // The scroll bar counts lines.
    QAbstractItemView::scrollContentsBy(0, dy * lineHeight());
}

void SortedListBox::resizeEvent(QResizeEvent *event)
{
    // At once, instead of QListView's layout a tenth of a second later.
    QAbstractItemView::resizeEvent(event);
}

// Paints only the rows that meet the exposed rectangle, each through the item delegate with its
// own state.
void SortedListBox::paintEvent(QPaintEvent *event)
{
    const int count = m_model.count();
    const QRect area = event->rect();
    const int first = std::max(rowAtY(area.top()), 0);
    const int last = std::min(rowAtY(area.bottom()), count - 1);
    // An exposed area below the last line paints nothing.
    if (first > last)
        return;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    // The base state, restored for each row so selection and focus flags do not carry over to the
    // next.
    const QStyle::State state = option.state;
    const QModelIndex current = currentIndex();
    const bool focus = (hasFocus() || viewport()->hasFocus()) && current.isValid();
    // Under the pointer as it is now, also after the lines scrolled beneath it.
    const QModelIndex under =
        viewport()->underMouse() ? indexAt(viewport()->mapFromGlobal(QCursor::pos())) : QModelIndex();
    QAbstractItemDelegate *delegate = itemDelegate();
    QPainter painter(viewport());
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = m_model.index(row);
        option.rect = visualRect(index);
        option.state = state;
        if (selectionModel()->isSelected(index))
            option.state |= QStyle::State_Selected;
        if (focus && index == current)
            option.state |= QStyle::State_HasFocus;
        option.state.setFlag(QStyle::State_MouseOver, index == under);
        delegate->paint(&painter, option, index);
    }
}

void SortedListBox::changeEvent(QEvent *event)
{
    QListView::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        // A zero height makes lineHeight measure again in the new font or style.
        m_lineHeight = 0;
        updateGeometries();
        viewport()->update();
    }
}

void SortedListBox::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    // What QListView tells a screen reader, by row, as its layout is not there
    // to tell it.
    if (QAccessible::isActive() && current.isValid() && hasFocus()) {
        QAccessibleEvent focused(this, QAccessible::Focus);
        focused.setChild(current.row());
        QAccessible::updateAccessibility(&focused);
    }
    QAbstractItemView::currentChanged(current, previous);
}

void SortedListBox::selectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    if (QAccessible::isActive()) {
        // Single selection: only the first index on each side is announced.
        if (const QModelIndex added = selected.indexes().value(0); added.isValid()) {
            QAccessibleEvent event(this, QAccessible::SelectionAdd);
            event.setChild(added.row());
            QAccessible::updateAccessibility(&event);
        }
        if (const QModelIndex removed = deselected.indexes().value(0); removed.isValid()) {
            QAccessibleEvent event(this, QAccessible::SelectionRemove);
            event.setChild(removed.row());
            QAccessible::updateAccessibility(&event);
        }
    }
    QAbstractItemView::selectionChanged(selected, deselected);
}

int SortedListBox::lineHeight() const
{
    // Measured once and cached until a font or style change resets it.
    if (m_lineHeight <= 0) {
        // What the item delegate asks of the style for any line: one line of
        // text in the view's font.
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        option.features |= QStyleOptionViewItem::HasDisplay;
        // A sample with an accent above and a descender below, for the full height of a line.
        option.text = QStringLiteral("Žg");
        // Never below 1, so divisions by the line height cannot divide by zero.
        m_lineHeight = std::max(1, style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), this).height());
    }
    return m_lineHeight;
}

int SortedListBox::wholeLinesShown() const
{
    // At least 1, even in a viewport shorter than a line, so paging and scrolling always move.
    return std::max(1, viewport()->height() / lineHeight());
}

int SortedListBox::rowAtY(int y) const
{
    const int contents = y + verticalOffset();
    // Above the first line gives -1; rows past the last are not checked here, and callers clamp.
    return contents < 0 ? -1 : contents / lineHeight();
}
