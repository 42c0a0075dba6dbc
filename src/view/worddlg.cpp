#include "worddlg.h"

#include "dictionary/codepage.h"
#include "platform/dialogunits.h"
#include "platform/platform.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <limits>

using platform::DialogRect;

CWordDlg::CWordDlg(QWidget *parent)
    : QDialog(parent)
    , m_astrEntryMeanings(10)
{
    setWindowTitle(QStringLiteral("Nove heslo"));
    setFixedSize(DialogRect(this, 0, 0, 183, 148).size());

    // Created in tab order: OK first, so it has the focus when the dialog opens.
    m_btnOk = platform::AddButton(this, QStringLiteral("OK"), "okButton", 120, 16, 50, 14, true);
    connect(m_btnOk, &QPushButton::clicked, this, &CWordDlg::accept);

    auto *cancel = platform::AddButton(this, QStringLiteral("Zrusit"), "cancelButton", 119, 37, 50, 14);
    connect(cancel, &QPushButton::clicked, this, &CWordDlg::reject);

    m_editWord = new QLineEdit(this);
    m_editWord->setObjectName(QStringLiteral("editWord"));
    m_editWord->setMaxLength(std::numeric_limits<int>::max());
    m_editWord->setGeometry(DialogRect(this, 7, 16, 102, 14));

    m_editMeanings = new QPlainTextEdit(this);
    m_editMeanings->setObjectName(QStringLiteral("editMeanings"));
    m_editMeanings->setGeometry(DialogRect(this, 7, 50, 102, 84));
    m_editMeanings->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_editMeanings->setTabChangesFocus(true);

    platform::AddLabel(this, QStringLiteral("Heslo :"), 8, 6, 23, 8)->setBuddy(m_editWord);
    platform::AddLabel(this, QStringLiteral("Vyznamy:"), 7, 38, 31, 8)->setBuddy(m_editMeanings);
    m_editWord->setAccessibleName(QStringLiteral("Heslo"));
    m_editMeanings->setAccessibleName(QStringLiteral("Významy"));
}

void CWordDlg::showEvent(QShowEvent *event)
{
    if (!m_bInitialised) {
        m_bInitialised = true;
        OnInitDialog();
    }
    QDialog::showEvent(event);
}

void CWordDlg::OnInitDialog()
{
    m_editWord->setText(codepage::toUnicode(m_strEntryWord));
    QStringList lines;
    const int n = std::min<int>(m_nEntryMeanings, int(m_astrEntryMeanings.size()));
    for (int i = 0; i < n; ++i)
        lines.push_back(codepage::toUnicode(m_astrEntryMeanings[size_t(i)]));
    m_editMeanings->setPlainText(lines.join(QLatin1Char('\n')));
    // The keyboard starts where the user types first; Enter still means OK.
    m_editWord->setFocus();
}

void CWordDlg::accept()
{
    // Lines are taken whole, as typed; empty lines are skipped.
    QStringList meanings;
    const QStringList lines = m_editMeanings->toPlainText().split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        if (!line.isEmpty())
            meanings.push_back(line);
    }
    const QString word = m_editWord->text();
    if (meanings.isEmpty() || word.isEmpty())
        return;  // incomplete: the dialog stays open and says nothing

    std::string wordBytes;
    CWordData::StringArray meaningBytes;
    bool storable = codepage::fromUnicode(word, &wordBytes);
    for (const QString &m : meanings) {
        std::string bytes;
        storable = storable && codepage::fromUnicode(m, &bytes);
        meaningBytes.push_back(std::move(bytes));
    }
    if (!storable) {
        platform::MessageBox(
            codepage::unsupportedTextMessage(word + QLatin1Char('\n') + meanings.join(QLatin1Char('\n'))));
        return;
    }

    m_nEntryMeanings = int(meaningBytes.size());
    for (size_t i = 0; i < meaningBytes.size(); ++i) {
        if (i < m_astrEntryMeanings.size())
            m_astrEntryMeanings[i] = std::move(meaningBytes[i]);
        else
            m_astrEntryMeanings.push_back(std::move(meaningBytes[i]));
    }
    m_strEntryWord = std::move(wordBytes);
    QDialog::accept();
}
