/*
 * Builds a fixed toolbar that holds the find box. It refills the box's drop-down from the history
 * deque, read from back to front, turning each stored code-page string into Unicode first.
 */
#include "findtoolbar.h"

#include "app/findcombo.h"
#include "text/codepage.h"

CFindToolBar::CFindToolBar(QWidget *parent)
    : QToolBar(parent)
{
    setObjectName(QStringLiteral("findToolBar"));
    setMovable(false);
    setFloatable(false);
    setIconSize(QSize(16, 16));
    m_wndCombo = new CFindCombo(this);
    addWidget(m_wndCombo);
}

void CFindToolBar::RefreshHistory(const std::deque<std::string> &history)
{
    QStringList lines;
    for (auto it = history.rbegin(); it != history.rend(); ++it)
        lines.push_back(CodePage::toUnicode(*it));
    m_wndCombo->setHistoryLines(std::move(lines));
}
