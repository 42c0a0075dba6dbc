#include "lastfile.h"

#include "settings/profile.h"
#include "text/codepage.h"

#include <QDir>
#include <QFileInfo>

QString NameForPath(const QString &path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    const QString relative = QDir::current().relativeFilePath(absolute);
    if (relative.startsWith(QLatin1String("../")) || relative == QLatin1String("..") || QDir::isAbsolutePath(relative))
        return absolute;
    return relative;
}

QString StartName(const QString &file, const QString &iniFile)
{
    if (!file.isEmpty())
        return NameForPath(file);
    const std::string last = profile::ReadString(iniFile, kIniSection, kIniKey, kUntitled);
    return last == kUntitled ? QString() : codepage::toUnicode(last);
}
