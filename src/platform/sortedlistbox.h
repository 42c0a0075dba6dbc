#pragma once

#include <QAbstractListModel>
#include <QListView>

#include <string>
#include <vector>

// A list box that keeps its lines in Czech alphabetical order. Each line
// keeps the Windows-1250 bytes it was added with, so that what the model
// looks up is exactly what was stored, whatever the screen can show.
class SortedListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    int addString(const std::string &bytes);
    void deleteString(int index);
    void resetContent();
    // Replaces every line at once: one sort instead of one insertion per line.
    void setStrings(std::vector<std::string> lines);
    // Adds many lines at once, merged into the order.
    void addStrings(std::vector<std::string> lines);
    const std::string &text(int index) const { return m_lines[size_t(index)]; }
    QString displayText(int index) const;
    int count() const { return int(m_lines.size()); }
    // First line, in list order, that begins with `prefix` in any letter case.
    int findPrefix(std::string_view prefix) const;

private:
    static void sortLines(std::vector<std::string> &lines);
    // The lines as stored; the text shown is made from them when asked for.
    std::vector<std::string> m_lines;
};

class SortedListBox : public QListView
{
    Q_OBJECT

public:
    explicit SortedListBox(QWidget *parent = nullptr);

    int AddString(const std::string &bytes);
    void DeleteString(int index);
    void ResetContent();
    void SetStrings(std::vector<std::string> lines) { m_model.setStrings(std::move(lines)); }
    void AddStrings(std::vector<std::string> lines) { m_model.addStrings(std::move(lines)); }
    int GetCount() const { return m_model.count(); }
    // -1 when nothing is selected.
    int GetCurSel() const;
    // Selects without a selection-change notification; -1 clears.
    void SetCurSel(int index);
    std::string GetText(int index) const { return m_model.text(index); }
    QString GetDisplayText(int index) const { return m_model.displayText(index); }
    // Selects the first line beginning with `prefix` (any case) and scrolls to
    // it, without a notification. Returns its index, or -1 (selection kept).
    int SelectString(std::string_view prefix);
    // Index of the line with exactly these bytes, or -1.
    int FindStringExact(const std::string &bytes) const;
    QStringList displayTexts() const;

signals:
    // The user changed the selection (a click or a key), never the program.
    void selectionChangedByUser();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    SortedListModel m_model;
    bool m_programmatic = false;
};
