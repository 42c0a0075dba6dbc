#include "findcombo.h"

#include "dictionary/collation.h"

#include <QKeyEvent>
#include <QLineEdit>

CFindCombo::CFindCombo(QWidget *parent)
    : QComboBox(parent)
{
    setObjectName(QStringLiteral("findCombo"));
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    // The box adds nothing itself on Enter: the history is the view's.
    setDuplicatesEnabled(true);
    // What is typed is what is searched for: no completion from the history.
    setCompleter(nullptr);
    setFixedWidth(kWidth);
    setMaxVisibleItems(8);
    lineEdit()->setMaxLength(kMaxChars);
    lineEdit()->installEventFilter(this);
    connect(this, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!m_bRefreshing && index >= 0)
            emit findRequested(itemText(index));
    });
}

bool CFindCombo::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lineEdit() && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            emit findRequested(lineEdit()->text());
    }
    return QComboBox::eventFilter(watched, event);
}

void CFindCombo::SetHistoryLines(QStringList lines)
{
    const QString typed = currentText();
    m_bRefreshing = true;
    clear();
    collation::sort(lines);
    addItems(lines);
    setCurrentIndex(-1);
    setEditText(typed);
    lineEdit()->selectAll();
    m_bRefreshing = false;
}
