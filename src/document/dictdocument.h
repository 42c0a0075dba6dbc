#pragma once

#include "dictionary/dictionaryfile.h"
#include "dictionary/wordmap.h"
#include "document/lastfile.h"
#include "document/startload.h"

#include <QString>

#include <deque>
#include <optional>
#include <string>
#include <vector>

// What a window over the document follows. The word list has one line per
// headword, which refers to the stored entry instead of copying it; the
// document says which lines come and go, and it always says so before it
// frees an entry, while the entry is still there.
class DictDocumentListener
{
public:
    virtual ~DictDocumentListener() = default;
    // The name or a flag changed, so the caption may have.
    virtual void onStateChanged() {}
    // Every line is replaced by lines of these entries (in no order); none
    // at all before the entries go.
    virtual void onListReset(std::vector<const CWordData *> entries) = 0;
    // The same with the lines in list order already, `unkeyed` of them
    // without a quick key (see LineSort).
    virtual void onListSorted(std::vector<const CWordData *> lines, size_t unkeyed)
    {
        (void)unkeyed;
        onListReset(std::move(lines));
    }
    // Entries that gained a line (in no order).
    virtual void onHeadwordsAdded(std::vector<const CWordData *> entries) = 0;
    // This entry is about to leave the dictionary: its line goes now.
    virtual void onHeadwordRemoving(const CWordData &entry) = 0;
    virtual void onFindHistoryChanged() {}
};

// The open dictionary: its entries, its file name and flags, and the find
// history. Knows nothing of windows: every question to the user is asked by
// the caller before it calls in, every message is returned to it.
class DictDocument
{
public:
    static constexpr int kMaxFindHistory = 50;
    static constexpr int kMaxRecentFiles = 4;

    DictDocument();
    DictDocument(const DictDocument &) = delete;
    DictDocument &operator=(const DictDocument &) = delete;

    // A listener that leaves is told to let go of every entry first, since
    // it will hear of no removal any more.
    void setListener(DictDocumentListener *listener);

    const WordMap &words() const { return m_words; }
    const QString &fileName() const { return m_strFileName; }
    bool hasFileName() const { return m_bHasFileName; }
    bool isModified() const { return m_bModified; }
    // "Vokarel - " + name, and "*" while there are unsaved changes.
    QString caption() const;

    // The entry stored under exactly this headword, or null.
    const CWordData *find(std::string_view headword) const { return m_words.find(headword); }

    // Start-up: takes over what the load read (the file given, else the
    // one "LastFile" names), waiting for it to finish. A failure leaves it
    // untitled (see open()). The recently used files are read too.
    DictionaryFile::Result openAtStart(StartLoad &load, const QString &iniFile = QString::fromLatin1(kIniFile));
    // Remembers a named dictionary and the recently used ones for the next
    // start. True when there was nothing to write or it was written.
    bool writeLastFile(const QString &iniFile = QString::fromLatin1(kIniFile)) const;

    // The dictionaries opened or saved last, newest first.
    const std::deque<QString> &recentFiles() const { return m_recentFiles; }
    void forgetRecentFile(const QString &name);

    // An empty, untitled, unchanged dictionary.
    void newDictionary();
    // Replaces the dictionary with a file. On failure what was read stays,
    // untitled, and marked changed when it holds anything, so that a save
    // asks for a name instead of overwriting the damaged file with part of it.
    DictionaryFile::Result open(const QString &path);
    // Replaces the dictionary with another program's words (see Importer),
    // untitled and changed, so that a save asks for a name. A file that fails
    // to import changes nothing; its error is returned.
    std::optional<QString> import(const QString &path);
    // Adds a file's entries; the dictionary counts as changed either way.
    DictionaryFile::Result merge(const QString &path);
    // Writes to the current name (which must exist) or a new one. Only a
    // save that worked changes the name and the flags.
    DictionaryFile::Result save();
    DictionaryFile::Result saveAs(const QString &path);

    // True when the named file is no longer what was loaded or saved last:
    // another program wrote it meanwhile, and a save would lose its work.
    bool changedOnDisk() const;

    // Adds an entry or replaces the one with its headword.
    void setWord(CWordData entry);
    // Stores `entry` in place of `oldHeadword`: the old key and its line go
    // when the headword changed; an entry already under the new one is replaced.
    void replaceWord(const std::string &oldHeadword, CWordData entry);
    // False when there was no such headword (the dictionary is still marked changed).
    bool removeWord(const std::string &headword);

    const std::deque<std::string> &findHistory() const { return m_findHistory; }
    // Appends a text not yet in the history, dropping the oldest beyond 50.
    // False when it was there already.
    bool addFindHistory(const std::string &text);

private:
    DictionaryFile::Result load(const QString &name, bool merge);
    // Replaces the dictionary by the file known as name; on failure the
    // words read so far stay, untitled.
    DictionaryFile::Result openName(const QString &name);
    // The name and flags once the file known as name was read into the
    // dictionary with the result given.
    DictionaryFile::Result opened(const QString &name, const DictionaryFile::Result &r);
    // Empties the dictionary; the lines go first.
    void removeAllWords();
    // Removes one entry after its line; false when there is none.
    bool removeEntry(const std::string &headword);
    void setState(const QString &name, bool hasName, bool modified);
    void noteRecentFile(const QString &name);
    void readRecentFiles(const QString &iniFile);
    void markModified();

    WordMap m_words;
    QString m_strFileName;
    bool m_bHasFileName = false;
    bool m_bModified = false;
    std::deque<std::string> m_findHistory;  // oldest first
    std::deque<QString> m_recentFiles;      // newest first
    DictDocumentListener *m_listener = nullptr;

    // What the file was when it was loaded or saved last.
    struct DiskState
    {
        unsigned long long device = 0, inode = 0;
        long long size = -1, modifiedNs = 0;
        bool operator==(const DiskState &) const = default;
    };
    static DiskState diskStateOf(const QString &name);
    void rememberDiskState() { m_diskState = diskStateOf(m_strFileName); }
    DiskState m_diskState;
};
