#include "findcombo.h"

#include "text/collation.h"

#include <QLineEdit>

CFindCombo::CFindCombo(QWidget *parent)
    : QComboBox(parent)
{
    setObjectName(QStringLiteral("findCombo"));
    setAccessibleName(QStringLiteral("Najdi heslo"));
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    // The box adds nothing itself on Enter: the history is the view's.
    setDuplicatesEnabled(true);
    // What is typed is what is searched for: no completion from the history.
    setCompleter(nullptr);
    setFixedWidth(kWidth);
    setMaxVisibleItems(8);
    lineEdit()->setMaxLength(kMaxChars);
    lineEdit()->setAccessibleName(QStringLiteral("Najdi heslo"));
    // The box passes its keys to the line edit itself, past any event
    // filter; the line edit's own signal sees every Enter.
    connect(lineEdit(), &QLineEdit::returnPressed, this, [this] {
        emit findRequested(lineEdit()->text());
        // Typing starts a new search.
        lineEdit()->selectAll();
    });
    connect(this, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!m_refreshing && index >= 0)
            emit findRequested(itemText(index));
    });
}

void CFindCombo::setHistoryLines(QStringList lines)
{
    const QString typed = currentText();
    m_refreshing = true;
    clear();
    Collation::sort(lines);
    addItems(lines);
    setCurrentIndex(-1);
    setEditText(typed);
    lineEdit()->selectAll();
    m_refreshing = false;
}
