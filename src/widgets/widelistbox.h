#pragma once

#include <QListWidget>

// A list box whose horizontal scroll extent is its widest line plus three
// border widths, so that a long meaning can be scrolled into view. Adding a
// line measures only that line; a deletion measures them all again.
class CWideListBox : public QListWidget
{
    Q_OBJECT

public:
    explicit CWideListBox(QWidget *parent = nullptr);

    int AddString(const QString &text);
    int DeleteString(int index);
    void ResetContent();
    int GetCount() const { return count(); }
    QString getText(int index) const;
    QStringList texts() const;
    int maxExtent() const { return m_nMaxExtent; }

private:
    int measure(const QString &text) const;
    void UpdateExtent(const QString &text);
    void applyExtent();

    int m_nMaxExtent = 0;
};
