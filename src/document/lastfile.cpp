/*
 * Turns chosen paths into the names that dictionaries are stored under, and picks the dictionary a
 * start opens.
 */
#include "lastfile.h"

#include "settings/profile.h"
#include "text/codepage.h"

#include <QDir>
#include <QFileInfo>

QString nameForPath(const QString &path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    const QString relative = QDir::current().relativeFilePath(absolute);
    // Example: in /home/u, "/tmp/a.vok" gives "../tmp/a.vok", so the absolute path is returned.
    if (relative.startsWith(QLatin1String("../")) || relative == QLatin1String("..") || QDir::isAbsolutePath(relative))
        return absolute;
    return relative;
}

QString startName(const QString &file, const QString &iniFile)
{
    if (!file.isEmpty())
        return nameForPath(file);
    // A missing key and a stored untitled name both give an empty result.
    const std::string last = Profile::readString(iniFile, kIniSection, kIniKey, kUntitled);
    return last == kUntitled ? QString() : CodePage::toUnicode(last);
}
