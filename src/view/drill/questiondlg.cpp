/*
 * Lays out the question about adding a word: a plain-text label and four buttons, each of which
 * closes the dialog with its Result value as the exec code. The caller sets m_strWord before
 * showing. Each show rebuilds the label text from it through DrillListBuilder::questionText and
 * widens the dialog when the text would not fit.
 */
#include "questiondlg.h"

#include "drill/drilllist.h"
#include "platform/dialogunits.h"

#include <QLabel>
#include <QPushButton>

CQuestionDlg::CQuestionDlg(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Otázka"));
    setFixedSize(DialogUnits::dialogRect(this, 0, 0, 245, 38).size());
    m_wndText = DialogUnits::addLabel(this, QString(), 13, 6, 204, 8);
    m_wndText->setObjectName(QStringLiteral("questionText"));
    // A word from the topic file is text, never markup.
    m_wndText->setTextFormat(Qt::PlainText);

    struct Choice
    {
        const char *text;
        const char *name;
        int x;
        int result;
    };
    const Choice choices[] = {{"Ano", "yesButton", 7, Yes},
                              {"Ne", "noButton", 64, No},
                              {"Ano všem", "yesToAllButton", 119, YesToAll},
                              {"Ne všem", "noToAllButton", 177, NoToAll}};
    for (const Choice &c : choices) {
        QPushButton *b =
            DialogUnits::addButton(this, QString::fromUtf8(c.text), c.name, c.x, 17, 50, 14, c.result == Yes);
        // The result is captured by value because the Choice array ends with the constructor, so
        // exec returns 6, 7, 1023 or 1024.
        connect(b, &QPushButton::clicked, this, [this, result = c.result] { done(result); });
    }
}

void CQuestionDlg::showEvent(QShowEvent *event)
{
    m_wndText->setText(DrillListBuilder::questionText(m_strWord));
    // The text is read whole, however long the word.
    m_wndText->adjustSize();
    // When the label reaches the dialog's edge, the dialog becomes the label's right edge plus its
    // left margin wide; a label at x 20 ending at 500 makes it 520.
    if (m_wndText->geometry().right() >= width())
        setFixedWidth(m_wndText->geometry().right() + m_wndText->x());
    QDialog::showEvent(event);
}
