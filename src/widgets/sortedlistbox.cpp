/*
 * A single-selection list view over its own model, `m_model`, that gives every line one fixed
 * height instead of using QListView's own layout. The vertical scroll bar counts whole lines, and
 * `verticalOffset` turns that count into pixels. `rowAtY`, `visualRect`, `indexAt`,
 * `setSelection`, `visualRegionForSelection` and `paintEvent` all work out rows from the cached
 * `lineHeight`. The methods that change the model or the selection set `m_programmatic` around the
 * change, so `selectionChangedByUser` reaches listeners only for what the user did. Screen readers
 * are told of focus and selection by row number.
 */
#include "sortedlistbox.h"

#include <QAccessible>
#include <QCursor>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

SortedListBox::SortedListBox(QWidget *parent)
    : QListView(parent)
{
    // The model is a member, so it lives exactly as long as the view.
    setModel(&m_model);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFrameShape(QFrame::Box);
    // The current row changes before the selection does: follow the selection.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        // `m_programmatic` is true only while the methods below change the model or the selection,
        // so those changes are not reported as the user's.
        if (!m_programmatic)
            emit selectionChangedByUser();
    });
}

int SortedListBox::AddString(const std::string &bytes)
{
    // Returns the model's own result; unlike the calls below it leaves `m_programmatic` as it is.
    return m_model.addString(bytes);
}

void SortedListBox::DeleteString(int index)
{
    m_programmatic = true;
    m_model.deleteString(index);
    // A deleted line leaves no line selected.
    selectionModel()->clear();
    // Reset only after the clear, so the signals from both the removal and the clear are held
    // back.
    m_programmatic = false;
}

void SortedListBox::removeEntry(const CWordData &entry)
{
    m_programmatic = true;
    m_model.removeEntry(entry);
    selectionModel()->clear();
    m_programmatic = false;
}

void SortedListBox::ResetContent()
{
    m_programmatic = true;
    // No explicit selection clear here, unlike `DeleteString` and `removeEntry`.
    m_model.resetContent();
    m_programmatic = false;
}

void SortedListBox::setEntries(std::vector<const CWordData *> entries)
{
    m_programmatic = true;
    m_model.setEntries(std::move(entries));
    m_programmatic = false;
}

void SortedListBox::setSortedEntries(std::vector<const CWordData *> entries, size_t unkeyed)
{
    m_programmatic = true;
    m_model.setSortedEntries(std::move(entries), unkeyed);
    m_programmatic = false;
}

void SortedListBox::addEntries(std::vector<const CWordData *> entries)
{
    m_programmatic = true;
    // One entry goes through `addEntry`, any other number through `addEntries`.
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
    // Only without modifiers, so Shift or Ctrl moves keep QListView's handling. With 50 lines and
    // nothing selected, End selects row 49 and any other moving key selects row 0.
    if (moves && getCurSel() < 0 && m_model.count() > 0 && event->modifiers() == Qt::NoModifier) {
        const QModelIndex i = m_model.index(key == Qt::Key_End ? m_model.count() - 1 : 0);
        selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect);
        scrollTo(i);
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

int SortedListBox::getCurSel() const
{
    const QModelIndexList rows = selectionModel()->selectedRows();
    // Single selection gives at most one row; -1 when none is selected.
    return rows.isEmpty() ? -1 : rows.constFirst().row();
}

void SortedListBox::setCurSel(int index)
{
    m_programmatic = true;
    // Any index outside 0..count-1, -1 included, clears the selection.
    if (index < 0 || index >= m_model.count()) {
        selectionModel()->clear();
    } else {
        const QModelIndex i = m_model.index(index);
        selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect);
        scrollTo(i);
    }
    m_programmatic = false;
}

int SortedListBox::selectString(std::string_view prefix)
{
    const int found = m_model.findPrefix(prefix);
    // A negative result leaves the selection untouched and is passed back to the caller.
    if (found >= 0)
        setCurSel(found);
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
    // With a line height of 18 and scroll value 3 the offset is 54, so row 5 starts at y 90 - 54 =
    // 36.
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
    int top = bar->value();
    switch (hint) {
    case EnsureVisible:
        // With 10 whole lines shown and top 0, row 12 moves top to 3, so rows 3 to 12 are visible.
        if (row < top)
            top = row;
        else if (row >= top + shown)
            top = row - shown + 1;
        break;
    case PositionAtTop: top = row; break;
    case PositionAtBottom: top = row - shown + 1; break;
    case PositionAtCenter: top = row - shown / 2; break;
    }
    // The bar keeps its value inside the range set in `updateGeometries`, so a negative top, such
    // as `PositionAtBottom` for row 2, ends at 0.
    bar->setValue(top);
}

QModelIndex SortedListBox::indexAt(const QPoint &point) const
{
    // Points left or right of the viewport hit no line, even at a valid height.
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
    case MoveLeft:
    case MoveRight: break;
    }
    // The clamp keeps the row inside the list; `MoveLeft` and `MoveRight` keep the current row.
    return m_model.index(std::clamp(to, 0, count - 1));
}

int SortedListBox::horizontalOffset() const
{
    // Lines are as wide as the viewport, so nothing ever scrolls sideways.
    return 0;
}

int SortedListBox::verticalOffset() const
{
    // The scroll bar value is a line number, so multiplying by the line height gives pixels.
    return verticalScrollBar()->value() * lineHeight();
}

void SortedListBox::setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command)
{
    const QRect area = rect.normalized();
    QItemSelection selection;
    if (area.right() >= 0 && area.left() < viewport()->width()) {
        // The rows under the rectangle's top and bottom, cut to the existing rows; a rectangle
        // below the last line leaves `selection` empty, yet `command` is still applied, so a Clear
        // flag still clears.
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
        if (range.isValid() && range.model() == &m_model) {
            const QRect lines(0, range.top() * height - verticalOffset(), viewport()->width(),
                              (range.bottom() - range.top() + 1) * height);
            // Cut to the viewport, so selected rows scrolled out of sight add nothing to the
            // region.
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

void SortedListBox::paintEvent(QPaintEvent *event)
{
    const int count = m_model.count();
    const QRect area = event->rect();
    const int first = std::max(rowAtY(area.top()), 0);
    const int last = std::min(rowAtY(area.bottom()), count - 1);
    // Nothing is painted when the dirty area lies below the last line or the model is empty, since
    // `count - 1` is then -1.
    if (first > last)
        return;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    // Kept so each row starts from the plain state, and flags set for one row do not carry over to
    // the next.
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
        // `setFlag` both sets and clears, so a row the pointer has left loses its hover look.
        option.state.setFlag(QStyle::State_MouseOver, index == under);
        delegate->paint(&painter, option, index);
    }
}

void SortedListBox::changeEvent(QEvent *event)
{
    QListView::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        // Zero makes `lineHeight` measure again with the new font or style before the scroll range
        // is recomputed.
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
        // The child number given to the screen reader is the row.
        focused.setChild(current.row());
        QAccessible::updateAccessibility(&focused);
    }
    QAbstractItemView::currentChanged(current, previous);
}

void SortedListBox::selectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    if (QAccessible::isActive()) {
        // Only the first index on each side is announced; in single selection mode there is at
        // most one.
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
    if (m_lineHeight <= 0) {
        // What the item delegate asks of the style for any line: one line of
        // text in the view's font.
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        option.features |= QStyleOptionViewItem::HasDisplay;
        // A sample holding a letter that reaches above the line and one that reaches below it, so
        // the measured height covers both.
        option.text = QStringLiteral("Žg");
        // At least 1, so the divisions in `wholeLinesShown` and `rowAtY` never divide by zero.
        m_lineHeight = std::max(1, style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), this).height());
    }
    return m_lineHeight;
}

int SortedListBox::wholeLinesShown() const
{
    // At least one line, even when the viewport is shorter than a single line.
    return std::max(1, viewport()->height() / lineHeight());
}

int SortedListBox::rowAtY(int y) const
{
    const int contents = y + verticalOffset();
    // With a line height of 18 and an offset of 54, y 10 gives 64 / 18 = row 3; a point above the
    // contents gives -1.
    return contents < 0 ? -1 : contents / lineHeight();
}
