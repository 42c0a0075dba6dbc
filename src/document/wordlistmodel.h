#pragma once

#include "dictionary/worddata.h"

#include <QAbstractListModel>

#include <list>
#include <string>
#include <string_view>
#include <vector>

// The word list's lines, kept in Czech alphabetical order. A line shows
// a dictionary entry's headword, the Windows-1250 bytes the model looks up,
// and refers to the entry instead of copying it: the entry must stay where
// it is for as long as its line does, so whoever frees an entry takes its
// line away first. A line added as bare bytes keeps an entry of its own.
class WordListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    // Asked for often, by the view, its selection and a screen reader:
    // answered without the virtual calls of the general check.
    QModelIndex index(int row, int column = 0, const QModelIndex &parent = QModelIndex()) const override
    {
        if (row < 0 || row >= count() || column != 0 || parent.isValid())
            return QModelIndex();
        return createIndex(row, 0);
    }
    QVariant data(const QModelIndex &index, int role) const override;

    int addString(const std::string &bytes);
    // A line for the entry, unless it has one; a line of the same bytes
    // that had no entry takes this one.
    int addEntry(const CWordData &entry);
    void deleteString(int index);
    // Takes away the entry's line, or else a line of its bytes.
    void removeEntry(const CWordData &entry);
    void resetContent();
    // Replaces every line at once: one sort instead of one insertion per line.
    void setEntries(std::vector<const CWordData *> entries);
    // The same with lines already in order, `unkeyed` of them without a
    // quick key (see LineSort).
    void setSortedEntries(std::vector<const CWordData *> entries, size_t unkeyed);
    // Adds many lines at once, merged into the order.
    void addEntries(std::vector<const CWordData *> entries);

    const std::string &text(int index) const { return m_lines[size_t(index)]->GetHeadword(); }
    QString displayText(int index) const;
    int count() const { return int(m_lines.size()); }
    // First line, in list order, that begins with `prefix` in any letter case.
    int findPrefix(std::string_view prefix) const;
    // Whether that search halves the list, as the collation table allows,
    // instead of looking at every line.
    static bool findsByHalving();
    // First line of exactly these bytes, or -1.
    int findExact(std::string_view bytes) const;

private:
    // Where a line of this text goes: after the lines that sort before or
    // equal to it.
    size_t upperBound(std::string_view text) const;
    // The first line that sorts equal to or after the text.
    size_t lowerBound(std::string_view text) const;
    int findPrefixByScan(std::string_view folded) const;
    int lineOf(const CWordData &entry) const;
    void insertLine(size_t row, const CWordData *entry);
    void forgetOwn(const CWordData *entry);

    std::vector<const CWordData *> m_lines;
    std::list<CWordData> m_own;  // the entries of lines added as bytes
    // Lines whose text has no quick collation key: their places come from
    // the collator, so they are searched line by line.
    size_t m_unkeyed = 0;
};
