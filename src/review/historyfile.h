#pragma once

#include <QString>

// What is at a history's path, judged from the file system and the SQLite
// header alone, so that a file that is not ours is never opened by SQLite
// (which could write to it).
struct HistoryFileCheck
{
    enum Kind {
        Missing,     // nothing there yet
        Empty,       // a file of no bytes, as SQLite leaves one it just created
        Database,    // an SQLite database this program may read
        Damaged,     // not an SQLite database, or one cut short
        Newer,       // a newer schema than this program knows
        Unreadable,  // see error
    };
    Kind kind = Missing;
    int error = 0;        // the cause for Unreadable, in FileError's terms
    int userVersion = 0;  // the schema version in the header
};

// Where a dictionary's review history lives, and what is found there before
// any database code touches it.
class HistoryFile
{
public:
    HistoryFile() = delete;

    // The history file of a dictionary: the same folder and base name, with
    // ".pokrok" instead of ".dct" (appended to a name without ".dct").
    static QString pathFor(const QString &dictionaryPath);

    static HistoryFileCheck inspect(const QString &path, int knownVersion);
};

// The Czech words for what is wrong with a history.
class HistoryText
{
public:
    HistoryText() = delete;

    static QString damaged();      // "soubor je poškozený"
    static QString notAHistory();  // "soubor není historie odpovědí"
    static QString newer();        // "uložila ji novější verze programu"

    // "Historii odpovědí „path“ nelze číst: cause. Odpovědi se neukládají." and
    // the same for writing, creating and copying to a file.
    static QString cannotRead(const QString &path, const QString &cause);
    static QString cannotWrite(const QString &path, const QString &cause);
    static QString cannotCreate(const QString &path, const QString &cause);
    static QString cannotCopy(const QString &path, const QString &cause);
};
