/*
 * Builds the testing dialog around a TestingRun. Besides the shared lists from RunDlg, it has an
 * answer box, two lines for the explanation and the missed words, the answer buttons, the score
 * and a retry button. Each handler forwards to the run, then selects the answer box's text and
 * gives it the focus. The run reports changes through the shared view, whose controls callback
 * re-reads every button, the score, the meaning list's visibility and both lines. OnTry first
 * converts the typed text to the code page and stops with a message when that fails.
 */
#include "testdlg.h"

#include "platform/dialogunits.h"
#include "platform/platform.h"
#include "text/codepage.h"
#include "view/drill/runlistsview.h"
#include "widgets/widelistbox.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>

// One row more than the classic layout: the line under the answer box.
CTestDlg::CTestDlg(DrillList words, DrillSettings settings, DrillTimer *timer, const DrillClock &clock, QWidget *parent)
    : RunDlg(QStringLiteral("Zkoušení"), 187, 84, timer, parent)
    , m_run(std::make_unique<TestingRun>(std::move(words), settings, drillTimer(), clock))
{
    // Created in the order of the layout, which is the tab order.

    QLabel *label = DialogUnits::addLabel(this, QStringLiteral("Zk&ouška:"), 122, 105, 31, 8);
    m_wndAnswer = new QLineEdit(this);
    m_wndAnswer->setObjectName(QStringLiteral("answer"));
    m_wndAnswer->setAccessibleName(QStringLiteral("Zkouška"));
    m_wndAnswer->setGeometry(DialogUnits::dialogRect(this, 122, 115, 86, 14));
    // Alt+O on the label moves the focus to the answer box.
    label->setBuddy(m_wndAnswer);

    // Why an answer was wrong, and at the end which words were: one at a
    // time, on the same line.
    auto addLine = [this](const char *name) {
        QLabel *line = DialogUnits::addLabel(this, QString(), 7, 132, 215, 8);
        line->setObjectName(QString::fromLatin1(name));
        line->setGeometry(DialogUnits::dialogRect(this, 7, 132, 215, 8));
        return line;
    };
    // Both labels share one place; showLine hides whichever is empty, so only the one with text is
    // seen.
    m_explanationLabel = addLine("explanation");
    m_missedLabel = addLine("missedWords");

    // The buttons start without text; showControls gives each its text and state from the run.
    m_btnKnow = DialogUnits::addButton(this, QString(), "knowButton", 7, 147, 50, 14);
    m_btnDontKnow = DialogUnits::addButton(this, QString(), "dontKnowButton", 60, 147, 50, 14);
    m_btnShow = DialogUnits::addButton(this, QString(), "showButton", 115, 147, 50, 14);
    m_btnTry = DialogUnits::addButton(this, QString(), "tryButton", 168, 147, 50, 14);
    m_wndScore = DialogUnits::addLabel(this, QString(), 7, 168, 86, 8);
    m_wndScore->setObjectName(QStringLiteral("score"));
    m_retryButton = DialogUnits::addButton(this, QString(), "retryButton", 100, 166, 62, 14);
    QPushButton *end = DialogUnits::addButton(this, QStringLiteral("&Konec"), "endButton", 168, 166, 50, 14);
    end->setAccessibleName(QStringLiteral("Konec"));
    // No default button: Enter in the answer box tries the answer.
    for (QPushButton *b : findChildren<QPushButton *>())
        b->setAutoDefault(false);
    connect(m_btnKnow, &QPushButton::clicked, this, &CTestDlg::OnKnow);
    connect(m_btnDontKnow, &QPushButton::clicked, this, &CTestDlg::OnDontKnow);
    connect(m_btnShow, &QPushButton::clicked, this, &CTestDlg::OnShow);
    connect(m_btnTry, &QPushButton::clicked, this, &CTestDlg::OnTry);
    connect(m_retryButton, &QPushButton::clicked, this, &CTestDlg::onRetry);
    connect(m_wndAnswer, &QLineEdit::returnPressed, this, &CTestDlg::OnTry);
    connect(end, &QPushButton::clicked, this, &QDialog::accept);

    // Unlike learning, the picked line's number goes to the run, and -1 when the selection was
    // emptied.
    showLists(*m_run, [this](int line) { m_run->OnSelchangeWordList(line); });
    showControls();
}

CTestDlg::~CTestDlg() = default;

void CTestDlg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The focus is set after the base show, so the answer box has the keyboard when the dialog
    // opens.
    m_wndAnswer->setFocus();
}

void CTestDlg::showControls()
{
    showButton(m_btnKnow, m_run->knowButton(), u'v');
    showButton(m_btnDontKnow, m_run->dontKnowButton(), u'n');
    showButton(m_btnShow, m_run->showButton(), u'z');
    showButton(m_btnTry, m_run->tryButton(), u'u');
    const ButtonState retry = m_run->retryButton();
    showButton(m_retryButton, retry, u'c');
    // The retry button is hidden, not only disabled, whenever the run does not offer it.
    m_retryButton->setVisible(retry.enabled);
    const QString score = m_run->scoreText();
    m_wndScore->setText(score);
    m_wndScore->setAccessibleName(score);
    // The run decides whether the meanings may be seen; while a headword is asked, the list can be
    // hidden.
    m_wndMeanings->setVisible(m_run->meaningsVisible());
    showLine(m_explanationLabel, m_run->explanationText());
    showLine(m_missedLabel, m_run->missedText());
}

void CTestDlg::readyForAnswer()
{
    m_wndAnswer->selectAll();
    m_wndAnswer->setFocus();
}

void CTestDlg::OnKnow()
{
    m_run->OnKnow();
    readyForAnswer();
}

void CTestDlg::OnDontKnow()
{
    m_run->OnDontKnow();
    readyForAnswer();
}

void CTestDlg::OnShow()
{
    m_run->OnShow();
    readyForAnswer();
}

void CTestDlg::OnTry()
{
    std::string answer;
    // Text the code page cannot hold is not tried; the box keeps its text unselected and keeps the
    // focus so it can be corrected.
    if (!CodePage::fromUnicode(m_wndAnswer->text(), &answer)) {
        Platform::messageBox(CodePage::unsupportedTextMessage(m_wndAnswer->text()));
        m_wndAnswer->setFocus();
        return;
    }
    // The run gets the answer as code-page bytes, the same encoding as the dictionary's words.
    m_run->OnTry(answer);
    readyForAnswer();
}

void CTestDlg::onRetry()
{
    m_run->onRetry();
    readyForAnswer();
}

void CTestDlg::OnTimer()
{
    // Called by the dialog's own timer when no timer was passed in, otherwise by the caller's.
    m_run->OnTimer();
}
