#pragma once

#include <QRect>
#include <QString>

class QLabel;
class QPushButton;
class QWidget;

// Dialog templates are laid out in dialog units: a horizontal unit is a
// quarter of the dialog font's average character width, a vertical one an
// eighth of its height, so a layout grows with the font it is shown in.
class DialogUnits
{
public:
    DialogUnits() = delete;

    // The rectangle of a template position.
    static QRect dialogRect(const QWidget *dialog, int x, int y, int w, int h);
    // A static text at a template position, widened where the font needs more room.
    static QLabel *addLabel(QWidget *dialog, const QString &text, int x, int y, int w, int h);
    // A push button at a template position; the default one answers Enter.
    static QPushButton *addButton(QWidget *dialog, const QString &text, const char *objectName, int x, int y, int w,
                                  int h, bool isDefault = false);
};
