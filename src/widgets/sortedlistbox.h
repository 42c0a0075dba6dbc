#pragma once

#include "document/wordlistmodel.h"

#include <QListView>

#include <list>
#include <string>
#include <string_view>
#include <vector>

// A list box that keeps its lines in Czech alphabetical order (see
// WordListModel), placed by their row alone.
class SortedListBox : public QListView
{
    Q_OBJECT

public:
    explicit SortedListBox(QWidget *parent = nullptr);

    int AddString(const std::string &bytes);
    void DeleteString(int index);
    void ResetContent();
    void setEntries(std::vector<const CWordData *> entries);
    void setSortedEntries(std::vector<const CWordData *> entries, size_t unkeyed);
    void addEntries(std::vector<const CWordData *> entries);
    // The entry is about to go: its line goes first, and with it the selection.
    void removeEntry(const CWordData &entry);
    int GetCount() const { return m_model.count(); }
    // -1 when nothing is selected.
    int getCurSel() const;
    // Selects without a selection-change notification; -1 clears.
    void setCurSel(int index);
    std::string getText(int index) const { return m_model.text(index); }
    QString getDisplayText(int index) const { return m_model.displayText(index); }
    // Selects the first line beginning with `prefix` (any case) and scrolls to
    // it, without a notification. Returns its index, or -1 (selection kept).
    int selectString(std::string_view prefix);
    // Index of the line with exactly these bytes, or -1.
    int findStringExact(const std::string &bytes) const { return m_model.findExact(bytes); }
    QStringList displayTexts() const;

signals:
    // The user changed the selection (a click or a key), never the program.
    void selectionChangedByUser();

public:
    // Every line has the same height, so a line's place is its row times that
    // height: the view keeps no per-line layout, which QListView builds by
    // visiting every line whenever the lines change.
    QRect visualRect(const QModelIndex &index) const override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint &point) const override;
    void doItemsLayout() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    void setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection &selection) const override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void selectionChanged(const QItemSelection &selected, const QItemSelection &deselected) override;

private:
    int lineHeight() const;
    // Lines that fit whole in the viewport, at least one.
    int wholeLinesShown() const;
    // The row at this viewport height, which may lie outside the lines.
    int rowAtY(int y) const;

    WordListModel m_model;
    bool m_programmatic = false;
    mutable int m_lineHeight = 0;  // 0 until the font and style are known
};
