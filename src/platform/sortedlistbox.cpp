#include "sortedlistbox.h"

#include "dictionary/codepage.h"
#include "dictionary/collation.h"

#include <QItemSelectionModel>
#include <QKeyEvent>

#include <algorithm>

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
    return codepage::toUnicode(m_lines[size_t(index)]);
}

int SortedListModel::addString(const std::string &bytes)
{
    // After any equal lines, as a sorted list box adds them.
    const auto pos = std::upper_bound(m_lines.begin(), m_lines.end(), bytes, [](const std::string &a, const std::string &b) {
        return collation::compareTexts(a, b) < 0;
    });
    const int row = int(pos - m_lines.begin());
    beginInsertRows(QModelIndex(), row, row);
    m_lines.insert(pos, bytes);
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

void SortedListModel::sortLines(std::vector<std::string> &lines)
{
    const std::vector<std::string_view> texts(lines.begin(), lines.end());
    std::vector<std::string> sorted;
    sorted.reserve(lines.size());
    for (size_t i : collation::sortOrder(texts))
        sorted.push_back(std::move(lines[i]));
    lines = std::move(sorted);
}

void SortedListModel::setStrings(std::vector<std::string> lines)
{
    sortLines(lines);
    beginResetModel();
    m_lines = std::move(lines);
    endResetModel();
}

void SortedListModel::addStrings(std::vector<std::string> lines)
{
    if (lines.empty())
        return;
    sortLines(lines);
    std::vector<std::string> merged;
    merged.reserve(m_lines.size() + lines.size());
    std::merge(std::make_move_iterator(m_lines.begin()), std::make_move_iterator(m_lines.end()),
               std::make_move_iterator(lines.begin()), std::make_move_iterator(lines.end()),
               std::back_inserter(merged),
               [](const std::string &a, const std::string &b) { return collation::compareTexts(a, b) < 0; });
    beginResetModel();
    m_lines = std::move(merged);
    endResetModel();
}

int SortedListModel::findPrefix(std::string_view prefix) const
{
    // Letters compare in either case; the code page has both forms of each.
    std::string folded(prefix);
    for (char &c : folded)
        c = char(codepage::foldCase(static_cast<unsigned char>(c)));
    for (size_t i = 0; i < m_lines.size(); ++i) {
        const std::string &line = m_lines[i];
        if (line.size() < folded.size())
            continue;
        size_t k = 0;
        while (k < folded.size() && char(codepage::foldCase(static_cast<unsigned char>(line[k]))) == folded[k])
            ++k;
        if (k == folded.size())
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
