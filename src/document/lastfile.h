#pragma once

#include <QString>

// Which dictionary a start opens, and the names dictionaries are known by in
// the settings file: "LastFile" and the recently used files.

inline constexpr char kUntitled[] = "Bezjmena";
inline constexpr char kIniFile[] = "./vokarel.ini";
inline constexpr char kIniSection[] = "Vokarel";
inline constexpr char kIniKey[] = "LastFile";

// The name a chosen path is known by: bare when the file lies in the current
// folder, else the absolute path.
QString nameForPath(const QString &path);

// The name that start opens: the file's (see nameForPath), else the one
// "LastFile" holds; empty when there is none.
QString startName(const QString &file, const QString &iniFile);
