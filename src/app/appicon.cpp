#include "appicon.h"

#include <QApplication>
#include <QStyle>

QIcon applicationIcon()
{
    // The installed icon, else the theme's dictionary icon it was taken from.
    QIcon icon = QIcon::fromTheme(QStringLiteral("vokarel"));
    if (icon.isNull())
        icon = QIcon::fromTheme(QStringLiteral("accessories-dictionary"));
    return icon.isNull() ? QApplication::style()->standardIcon(QStyle::SP_FileDialogContentsView) : icon;
}
