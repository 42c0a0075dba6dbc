#pragma once

#include <QToolBar>

#include <deque>
#include <string>

class CFindCombo;

// The toolbar: the find box first, then the command buttons.
class CFindToolBar : public QToolBar
{
    Q_OBJECT

public:
    explicit CFindToolBar(QWidget *parent = nullptr);
    // Refills the drop-down from the history, keeping and selecting the typed text.
    void RefreshHistory(const std::deque<std::string> &history);
    CFindCombo *m_wndCombo;
};
