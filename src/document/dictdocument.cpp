/*
 * Keeps the open dictionary's entries in a WordMap, together with its file name, modified flag,
 * recent files and find history, and reports every change in the word list to one listener. Code
 * that frees entries tells the listener first, so that its lines do not point at freed entries;
 * code that adds entries hands over pointers to the stored ones. File operations end in setState,
 * which stats the file again when the name changes or a named dictionary becomes unmodified;
 * changedOnDisk compares against that record. Recent files and the last file are kept in the
 * settings file through Profile and CodePage.
 */
#include "dictdocument.h"

#include "exchange/importer.h"
#include "settings/profile.h"
#include "text/codepage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include <sys/stat.h>

namespace {

// Keys are numbered from one: index 0 gives "Recent1".
std::string recentKey(int i)
{
    return "Recent" + std::to_string(i + 1);
}

}  // namespace

DictDocument::DictDocument()
    : m_strFileName(QString::fromLatin1(kUntitled))
{
    m_words.InitHashTable(WordMap::kDictionaryBuckets);
}

void DictDocument::setListener(DictDocumentListener *listener)
{
    // Setting the same listener again tells it nothing; a new listener hears nothing of the
    // entries already stored, only of later changes.
    if (m_listener && m_listener != listener)
        m_listener->onListReset({});
    m_listener = listener;
}

void DictDocument::removeAllWords()
{
    // Told before RemoveAll, because RemoveAll frees the entries the lines point at.
    if (m_listener)
        m_listener->onListReset({});
    m_words.RemoveAll();
}

bool DictDocument::removeEntry(const std::string &headword)
{
    const CWordData *entry = m_words.find(headword);
    if (!entry)
        return false;
    // The listener gets the entry while it is still stored; RemoveKey frees it just after.
    if (m_listener)
        m_listener->onHeadwordRemoving(*entry);
    m_words.RemoveKey(headword);
    return true;
}

QString DictDocument::caption() const
{
    return QStringLiteral("Vokarel - ") + m_strFileName + (m_bModified ? QStringLiteral("*") : QString());
}

void DictDocument::setState(const QString &name, bool hasName, bool modified)
{
    // Example: markModified keeps the name and hasName, so fileChanged is false and, being
    // modified, it causes no new stat; the disk state stays that of the last load or save, which
    // changedOnDisk needs.
    const bool fileChanged = name != m_strFileName || hasName != m_bHasFileName;
    m_strFileName = name;
    m_bHasFileName = hasName;
    m_bModified = modified;
    // A load or save makes the file and the dictionary agree.
    if (fileChanged || (hasName && !modified))
        rememberDiskState();
    // The listener hears of every call, even one that changes nothing.
    if (m_listener)
        m_listener->onStateChanged();
}

void DictDocument::markModified()
{
    setState(m_strFileName, m_bHasFileName, true);
}

DictionaryFile::Result DictDocument::load(const QString &name, bool merge)
{
    // One line for each headword new to the dictionary: a headword that the
    // file repeats, or that a merge already has, is listed once.
    std::vector<const CWordData *> added;
    DictionaryFile::Result r = LoadDictionary(
        name, m_words,
        DictionaryFile::newEntriesOnly(m_words, [&added](const CWordData &entry) { added.push_back(&entry); }));
    // The listener is told even when the load failed, because the entries read so far stay in the
    // dictionary.
    if (m_listener) {
        if (merge)
            m_listener->onHeadwordsAdded(std::move(added));
        else
            m_listener->onListReset(std::move(added));
    }
    return r;
}

void DictDocument::noteRecentFile(const QString &name)
{
    // Removing first moves a name already listed to the front. Example: noting E in C, A, B, D
    // gives E, C, A, B, with the oldest dropped.
    forgetRecentFile(name);
    m_recentFiles.push_front(name);
    if (int(m_recentFiles.size()) > kMaxRecentFiles)
        m_recentFiles.pop_back();
}

void DictDocument::forgetRecentFile(const QString &name)
{
    m_recentFiles.erase(std::remove(m_recentFiles.begin(), m_recentFiles.end(), name), m_recentFiles.end());
}

void DictDocument::readRecentFiles(const QString &iniFile)
{
    m_recentFiles.clear();
    for (int i = 0; i < kMaxRecentFiles; ++i) {
        const std::string name = Profile::readString(iniFile, kIniSection, recentKey(i), "");
        const QString unicode = CodePage::toUnicode(name);
        // Slots are read from Recent1 up, so the newest comes first; an empty or missing slot is
        // skipped and later names close the gap.
        if (!name.empty() && std::find(m_recentFiles.begin(), m_recentFiles.end(), unicode) == m_recentFiles.end())
            m_recentFiles.push_back(unicode);
    }
}

DictionaryFile::Result DictDocument::openAtStart(StartLoad &load, const QString &iniFile)
{
    readRecentFiles(iniFile);
    // Waits for the load, so its words and lines are complete before they are taken.
    load.finish();
    if (!load.hasName())
        return {};
    // The lines of the current entries go before the swap, which would move those entries into the
    // load's map, to be freed with it.
    removeAllWords();
    // Entries keep their addresses across the swap, so the lines the load sorted now point into
    // m_words; the bucket count becomes the load's.
    m_words.swap(load.words());
    if (m_listener)
        m_listener->onListSorted(load.takeLines(), load.unkeyed());
    return opened(load.name(), load.result());
}

bool DictDocument::writeLastFile(const QString &iniFile) const
{
    // ok stays true when nothing is written: an untitled dictionary, or a name the code page
    // cannot hold, leaves LastFile as it was.
    bool ok = true;
    std::string bytes;
    // A name the code page cannot hold is not remembered; the file stays.
    if (m_strFileName != QLatin1String(kUntitled) && CodePage::fromUnicode(m_strFileName, &bytes))
        ok = Profile::writeString(iniFile, kIniSection, kIniKey, bytes);
    if (m_recentFiles.empty())
        return ok;
    // i counts only names that were written, so later names move up past one that cannot be
    // encoded.
    int i = 0;
    for (const QString &name : m_recentFiles) {
        if (CodePage::fromUnicode(name, &bytes))
            ok = Profile::writeString(iniFile, kIniSection, recentKey(i++), bytes) && ok;
    }
    // Places the list no longer fills are emptied, where they were written before.
    const char kAbsent[] = "\x01";
    for (; i < kMaxRecentFiles; ++i) {
        // kAbsent comes back only for a missing slot, so a slot never written gains no empty key.
        if (Profile::readString(iniFile, kIniSection, recentKey(i), kAbsent) != kAbsent)
            ok = Profile::writeString(iniFile, kIniSection, recentKey(i), "") && ok;
    }
    return ok;
}

void DictDocument::newDictionary()
{
    removeAllWords();
    // Restores 1701 buckets after a file sized the table from its count; the map is empty, so
    // nothing moves.
    m_words.InitHashTable(WordMap::kDictionaryBuckets);
    setState(QString::fromLatin1(kUntitled), false, false);
}

DictionaryFile::Result DictDocument::open(const QString &path)
{
    return openName(nameForPath(path));
}

DictionaryFile::Result DictDocument::openName(const QString &name)
{
    removeAllWords();
    return opened(name, load(name, false));
}

DictionaryFile::Result DictDocument::opened(const QString &name, const DictionaryFile::Result &r)
{
    if (r.ok()) {
        noteRecentFile(name);
        setState(name, true, false);
    } else {
        // On failure the map is marked modified only when it still holds entries that the failed
        // load left.
        setState(QString::fromLatin1(kUntitled), false, !m_words.isEmpty());
    }
    return r;
}

std::optional<QString> DictDocument::import(const QString &path)
{
    // A separate map, so that a failing import leaves the dictionary and its lines untouched.
    WordMap imported;
    if (const std::optional<ImportError> error = Importer::importFile(path, imported))
        return error->message();
    removeAllWords();
    // Example: 1000 entries give the smallest prime not below 1000 + 200 + 500 = 1700, which is
    // 1709.
    m_words.InitHashTable(WordMap::bucketCountFor(imported.GetCount()));
    std::vector<const CWordData *> lines;
    lines.reserve(size_t(imported.GetCount()));
    // Each line points at the copy in m_words, because imported and its store are freed on return.
    imported.forEach([&](const CWordData &entry) { lines.push_back(&m_words.SetAt(entry.GetHeadword(), entry)); });
    if (m_listener)
        m_listener->onListReset(std::move(lines));
    setState(QString::fromLatin1(kUntitled), false, true);
    return std::nullopt;
}

DictionaryFile::Result DictDocument::merge(const QString &path)
{
    const DictionaryFile::Result r = load(nameForPath(path), true);
    markModified();
    return r;
}

DictionaryFile::Result DictDocument::save()
{
    // The current name goes through nameForPath again, relative to the current folder.
    return saveAs(m_strFileName);
}

DictionaryFile::Result DictDocument::saveAs(const QString &path)
{
    const QString name = nameForPath(path);
    const DictionaryFile::Result r = SaveDictionary(name, m_words);
    if (r.ok()) {
        noteRecentFile(name);
        setState(name, true, false);
    }
    return r;
}

void DictDocument::setWord(CWordData entry)
{
    // Asked before SetAt, after which the headword is present.
    const bool isNew = m_words.find(entry.GetHeadword()) == nullptr;
    // Copied, because the next line moves from entry.
    const std::string headword = entry.GetHeadword();
    const CWordData &stored = m_words.SetAt(headword, std::move(entry));
    // A replaced headword keeps its line; the listener hears nothing of the new value.
    if (isNew && m_listener)
        m_listener->onHeadwordsAdded({&stored});
    markModified();
}

void DictDocument::replaceWord(const std::string &oldHeadword, CWordData entry)
{
    if (entry.GetHeadword() != oldHeadword)
        removeEntry(oldHeadword);
    setWord(std::move(entry));
}

bool DictDocument::removeWord(const std::string &headword)
{
    const bool removed = removeEntry(headword);
    markModified();
    return removed;
}

bool DictDocument::addFindHistory(const std::string &text)
{
    // A text already held is not moved to the end and no notice goes out.
    if (std::find(m_findHistory.begin(), m_findHistory.end(), text) != m_findHistory.end())
        return false;
    m_findHistory.push_back(text);
    if (int(m_findHistory.size()) > kMaxFindHistory)
        m_findHistory.pop_front();
    if (m_listener)
        m_listener->onFindHistoryChanged();
    return true;
}

DictDocument::DiskState DictDocument::diskStateOf(const QString &name)
{
    // A missing file, or one that is not regular, gives the default state with size -1.
    struct stat st = {};
    // Only a file that can be read counts; anything else fails to save anyway.
    if (::stat(QFile::encodeName(name).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    // Time in nanoseconds: tv_sec 5 and tv_nsec 20 give 5000000020.
    return {st.st_dev, st.st_ino, st.st_size, st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec};
}

bool DictDocument::changedOnDisk() const
{
    if (!m_bHasFileName)
        return false;
    const DiskState now = diskStateOf(m_strFileName);
    // A file gone meanwhile is simply written again.
    return now.size >= 0 && !(now == m_diskState);
}
