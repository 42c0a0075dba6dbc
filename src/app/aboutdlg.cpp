/*
 * Builds the About box at a fixed size and places the application icon, the version text and an OK
 * button in dialog units, so the layout follows the dialog's font; OK closes it.
 */
#include "aboutdlg.h"

#include "app/appicon.h"
#include "platform/dialogunits.h"
#include "version.h"

#include <QLabel>
#include <QPushButton>

CAboutDlg::CAboutDlg(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("About vokarel"));
    setFixedSize(DialogUnits::dialogRect(this, 0, 0, 235, 55).size());
    auto *icon = new QLabel(this);
    icon->setPixmap(applicationIcon().pixmap(32, 32));
    icon->setGeometry(DialogUnits::dialogRect(this, 11, 17, 20, 20));
    QLabel *text = DialogUnits::addLabel(this, QStringLiteral("Vokarel verze " VOKAREL_VERSION), 40, 10, 119, 8);
    text->setObjectName(QStringLiteral("aboutText"));
    auto *ok = DialogUnits::addButton(this, QStringLiteral("OK"), "okButton", 178, 7, 50, 14, true);
    // Closing through accept() makes exec() return QDialog::Accepted.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}
