#include "sortedlistbox.h"

#include "dictionary/codepage.h"
#include "dictionary/collation.h"

#include <QItemSelectionModel>

#include <algorithm>
#include <numeric>

int SortedListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant SortedListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= count())
        return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return m_lines[size_t(index.row())].display;
    return {};
}

int SortedListModel::addString(const std::string &bytes)
{
    Line line{bytes, codepage::toUnicode(bytes)};
    // After any equal lines, as a sorted list box adds them.
    const auto pos = std::upper_bound(m_lines.begin(), m_lines.end(), line, [](const Line &a, const Line &b) {
        return collation::compare(a.display, b.display) < 0;
    });
    const int row = int(pos - m_lines.begin());
    beginInsertRows(QModelIndex(), row, row);
    m_lines.insert(pos, std::move(line));
    endInsertRows();
    return row;
}

void SortedListModel::deleteString(int index)
{
    if (index < 0 || index >= count())
        return;
    beginRemoveRows(QModelIndex(), index, index);
    m_lines.erase(m_lines.begin() + index);
    endRemoveRows();
}

void SortedListModel::resetContent()
{
    beginResetModel();
    m_lines.clear();
    endResetModel();
}

void SortedListModel::sortLines(std::vector<Line> &lines)
{
    const QCollator &c = collation::czech();
    std::vector<QCollatorSortKey> keys;
    keys.reserve(lines.size());
    for (const Line &l : lines)
        keys.push_back(c.sortKey(l.display));
    std::vector<size_t> order(lines.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(),
                     [&keys](size_t a, size_t b) { return keys[a].compare(keys[b]) < 0; });
    std::vector<Line> sorted;
    sorted.reserve(lines.size());
    for (size_t i : order)
        sorted.push_back(std::move(lines[i]));
    lines = std::move(sorted);
}

void SortedListModel::setStrings(std::vector<std::string> lines)
{
    std::vector<Line> converted;
    converted.reserve(lines.size());
    for (std::string &b : lines) {
        QString display = codepage::toUnicode(b);
        converted.push_back(Line{std::move(b), std::move(display)});
    }
    sortLines(converted);
    beginResetModel();
    m_lines = std::move(converted);
    endResetModel();
}

void SortedListModel::addStrings(std::vector<std::string> lines)
{
    if (lines.empty())
        return;
    std::vector<Line> added;
    added.reserve(lines.size());
    for (std::string &b : lines) {
        QString display = codepage::toUnicode(b);
        added.push_back(Line{std::move(b), std::move(display)});
    }
    sortLines(added);
    std::vector<Line> merged;
    merged.reserve(m_lines.size() + added.size());
    std::merge(std::make_move_iterator(m_lines.begin()), std::make_move_iterator(m_lines.end()),
               std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()),
               std::back_inserter(merged),
               [](const Line &a, const Line &b) { return collation::compare(a.display, b.display) < 0; });
    beginResetModel();
    m_lines = std::move(merged);
    endResetModel();
}

int SortedListModel::findPrefix(const QString &prefix) const
{
    for (size_t i = 0; i < m_lines.size(); ++i) {
        if (m_lines[i].display.startsWith(prefix, Qt::CaseInsensitive))
            return int(i);
    }
    return -1;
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

void SortedListBox::ResetContent()
{
    m_programmatic = true;
    m_model.resetContent();
    m_programmatic = false;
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

int SortedListBox::SelectString(const QString &prefix)
{
    const int found = m_model.findPrefix(prefix);
    if (found >= 0)
        SetCurSel(found);
    return found;
}

int SortedListBox::FindStringExact(const std::string &bytes) const
{
    for (int i = 0; i < m_model.count(); ++i) {
        if (m_model.text(i) == bytes)
            return i;
    }
    return -1;
}

QStringList SortedListBox::displayTexts() const
{
    QStringList texts;
    for (int i = 0; i < m_model.count(); ++i)
        texts.push_back(m_model.displayText(i));
    return texts;
}
