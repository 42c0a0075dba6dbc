/*
 * A fixed-size dialog that files the caller's `m_strWord` under a topic chosen from a combo box.
 * The caller sets `m_strTitle` and `m_strWord` before running it. On first show the combo is
 * filled with the topic file's names in Czech collation order, each item carrying the name's
 * original bytes. OK hands those bytes to AddWordToTopic and closes whether or not the word was
 * filed.
 */
#include "assigntopicdlg.h"

#include "platform/dialogunits.h"
#include "platform/platform.h"
#include "text/codepage.h"
#include "text/collation.h"
#include "topics/topicfile.h"

#include <QComboBox>
#include <QPushButton>

CAssignTopicDlg::CAssignTopicDlg(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Zařad heslo"));
    setFixedSize(DialogUnits::dialogRect(this, 0, 0, 186, 44).size());

    auto *ok = DialogUnits::addButton(this, QStringLiteral("OK"), "okButton", 129, 0, 50, 14, true);
    connect(ok, &QPushButton::clicked, this, &CAssignTopicDlg::accept);

    auto *cancel = DialogUnits::addButton(this, QStringLiteral("Cancel"), "cancelButton", 129, 18, 50, 14);
    connect(cancel, &QPushButton::clicked, this, &CAssignTopicDlg::reject);

    m_wndTopics = new QComboBox(this);
    m_wndTopics->setObjectName(QStringLiteral("topicCombo"));
    m_wndTopics->setAccessibleName(QStringLiteral("Téma"));
    m_wndTopics->setGeometry(DialogUnits::dialogRect(this, 7, 13, 105, 14));

    DialogUnits::addLabel(this, QStringLiteral("Téma:"), 7, 3, 21, 8);
}

void CAssignTopicDlg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // showEvent runs again whenever the dialog is shown again; without this guard the names would
    // be added a second time.
    if (m_initialised)
        return;
    m_initialised = true;
    // The title is set here rather than in the constructor because `m_strTitle` is assigned only
    // after construction.
    setWindowTitle(m_strTitle);
    // Sorted as a Czech reader expects; each line keeps the exact bytes.
    const std::vector<std::string> names = ReadTopicNames();
    const std::vector<std::string_view> texts(names.begin(), names.end());
    for (size_t i : Collation::sortOrder(texts))
        m_wndTopics->addItem(CodePage::toUnicode(names[i]), QByteArray::fromStdString(names[i]));
    // No topic is preselected. An OK with nothing chosen leaves `index` at -1, and accept then
    // files nothing.
    m_wndTopics->setCurrentIndex(-1);
    m_wndTopics->setFocus();
}

void CAssignTopicDlg::accept()
{
    const int index = m_wndTopics->currentIndex();
    QString error;
    // The dialog closes either way; a word that was not filed is said so.
    if (index >= 0
        && !AddWordToTopic(m_wndTopics->itemData(index).toByteArray().toStdString(), m_strWord, TopicFile::fileName(),
                           &error))
        Platform::messageBox(error);
    QDialog::accept();
}
