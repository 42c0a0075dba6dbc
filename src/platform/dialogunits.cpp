/*
 * Turns dialog-unit positions into pixel rectangles measured from the dialog's font, and places
 * labels and push buttons there as children of the dialog; only a label grows to fit its text.
 */
#include "dialogunits.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

QRect DialogUnits::dialogRect(const QWidget *dialog, int x, int y, int w, int h)
{
    const QFontMetrics fm(dialog->font());
    static const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // Half the width of two letters, rounded: if the 52 letters span 390 pixels, 390 / 26 = 15 and
    // (15 + 1) / 2 = 8, so x = 4 units is 4 * 8 / 4 = 8 pixels.
    const int baseX = (fm.horizontalAdvance(alphabet) / 26 + 1) / 2;
    const int baseY = fm.height();
    return QRect(x * baseX / 4, y * baseY / 8, w * baseX / 4, h * baseY / 8);
}

QLabel *DialogUnits::addLabel(QWidget *dialog, const QString &text, int x, int y, int w, int h)
{
    auto *label = new QLabel(text, dialog);
    QRect r = dialogRect(dialog, x, y, w, h);
    r.setWidth(std::max(r.width(), label->sizeHint().width()));
    r.setHeight(std::max(r.height(), label->sizeHint().height()));
    label->setGeometry(r);
    return label;
}

QPushButton *DialogUnits::addButton(QWidget *dialog, const QString &text, const char *objectName, int x, int y, int w,
                                    int h, bool isDefault)
{
    auto *button = new QPushButton(text, dialog);
    button->setObjectName(QString::fromLatin1(objectName));
    button->setGeometry(dialogRect(dialog, x, y, w, h));
    button->setDefault(isDefault);
    return button;
}
