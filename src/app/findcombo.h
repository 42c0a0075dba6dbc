#pragma once

#include <QComboBox>

// The find box: an editable drop-down of earlier finds, kept in alphabetical
// order. Enter, or a choice from the list, asks for a find.
class CFindCombo : public QComboBox
{
    Q_OBJECT

public:
    explicit CFindCombo(QWidget *parent = nullptr);
    static constexpr int kMaxChars = 70;
    static constexpr int kWidth = 190;

    // Replaces the drop-down lines (sorted here), keeping the typed text
    // and selecting it, so that typing replaces it.
    void setHistoryLines(QStringList lines);

signals:
    void findRequested(const QString &text);

private:
    bool m_refreshing = false;
};
