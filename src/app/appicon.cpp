#include "appicon.h"

#include <QFile>

QIcon applicationIcon()
{
    // Built into the program, so it shows without an installed theme.
    QIcon icon;
    for (const char *size : {"16", "22", "24", "32", "48", "64", "128"}) {
        const QString file = QStringLiteral(":/icons/vokarel-%1.png").arg(QLatin1String(size));
        if (QFile::exists(file))
            icon.addFile(file);
    }
    icon.addFile(QStringLiteral(":/icons/vokarel.png"));
    return icon;
}
