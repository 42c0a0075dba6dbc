/*
 * Asks for a search text and keeps it, as code page bytes, in m_strFindText only when the text has
 * no control character and the code page can hold it; otherwise a message explains and the dialog
 * stays open.
 */
#include "finddlg.h"

#include "platform/dialogunits.h"
#include "platform/platform.h"
#include "text/characters.h"
#include "text/codepage.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

CFindDlg::CFindDlg(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("       Zadejte heslo:"));
    setFixedSize(DialogUnits::dialogRect(this, 0, 0, 146, 23).size());

    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("editFind"));
    m_edit->setAccessibleName(QStringLiteral("Zadejte heslo"));
    m_edit->setGeometry(DialogUnits::dialogRect(this, 7, 4, 77, 12));
    m_edit->setMaxLength(kMaxChars);

    auto *find = DialogUnits::addButton(this, QStringLiteral("Najít"), "findButton", 91, 4, 50, 12, true);
    connect(find, &QPushButton::clicked, this, &CFindDlg::accept);

    m_edit->setFocus();
    // Centred on the primary screen's free area; with no screen, Qt's own placement stands.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void CFindDlg::accept()
{
    if (const qsizetype at = Characters::firstControlCharacter(m_edit->text()); at >= 0) {
        Platform::messageBox(
            Characters::controlCharacterMessage(QStringLiteral("Hledaný text"), m_edit->text()[at].unicode()));
        return;
    }
    std::string bytes;
    if (!CodePage::fromUnicode(m_edit->text(), &bytes)) {
        Platform::messageBox(CodePage::unsupportedTextMessage(m_edit->text()));
        return;
    }
    // Reached only after both checks, so a refused text never replaces an earlier result.
    m_strFindText = std::move(bytes);
    QDialog::accept();
}
