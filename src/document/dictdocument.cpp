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

std::string RecentKey(int i)
{
    return "Recent" + std::to_string(i + 1);
}

}  // namespace

DictDocument::DictDocument()
    : m_strFileName(QString::fromLatin1(kUntitled))
{
    m_words.InitHashTable(WordMap::kDictionaryBuckets);
}

void DictDocument::SetListener(DictDocumentListener *listener)
{
    if (m_listener && m_listener != listener)
        m_listener->OnListReset({});
    m_listener = listener;
}

void DictDocument::RemoveAllWords()
{
    if (m_listener)
        m_listener->OnListReset({});
    m_words.RemoveAll();
}

bool DictDocument::RemoveEntry(const std::string &headword)
{
    const CWordData *entry = m_words.Find(headword);
    if (!entry)
        return false;
    if (m_listener)
        m_listener->OnHeadwordRemoving(*entry);
    m_words.RemoveKey(headword);
    return true;
}

QString DictDocument::Caption() const
{
    return QStringLiteral("Vokarel - ") + m_strFileName + (m_bModified ? QStringLiteral("*") : QString());
}

void DictDocument::SetState(const QString &name, bool hasName, bool modified)
{
    const bool fileChanged = name != m_strFileName || hasName != m_bHasFileName;
    m_strFileName = name;
    m_bHasFileName = hasName;
    m_bModified = modified;
    // A load or save makes the file and the dictionary agree.
    if (fileChanged || (hasName && !modified))
        RememberDiskState();
    if (m_listener)
        m_listener->OnStateChanged();
}

void DictDocument::MarkModified()
{
    SetState(m_strFileName, m_bHasFileName, true);
}

dictfile::Result DictDocument::Load(const QString &name, bool merge)
{
    // One line for each headword new to the dictionary: a headword that the
    // file repeats, or that a merge already has, is listed once.
    std::vector<const CWordData *> added;
    dictfile::Result r = dictfile::LoadDictionary(
        name, m_words,
        dictfile::NewEntriesOnly(m_words, [&added](const CWordData &entry) { added.push_back(&entry); }));
    if (m_listener) {
        if (merge)
            m_listener->OnHeadwordsAdded(std::move(added));
        else
            m_listener->OnListReset(std::move(added));
    }
    return r;
}

void DictDocument::NoteRecentFile(const QString &name)
{
    ForgetRecentFile(name);
    m_recentFiles.push_front(name);
    if (int(m_recentFiles.size()) > kMaxRecentFiles)
        m_recentFiles.pop_back();
}

void DictDocument::ForgetRecentFile(const QString &name)
{
    m_recentFiles.erase(std::remove(m_recentFiles.begin(), m_recentFiles.end(), name), m_recentFiles.end());
}

void DictDocument::ReadRecentFiles(const QString &iniFile)
{
    m_recentFiles.clear();
    for (int i = 0; i < kMaxRecentFiles; ++i) {
        const std::string name = profile::ReadString(iniFile, kIniSection, RecentKey(i), "");
        const QString unicode = codepage::toUnicode(name);
        if (!name.empty() && std::find(m_recentFiles.begin(), m_recentFiles.end(), unicode) == m_recentFiles.end())
            m_recentFiles.push_back(unicode);
    }
}

dictfile::Result DictDocument::OpenAtStart(StartLoad &load, const QString &iniFile)
{
    ReadRecentFiles(iniFile);
    load.Finish();
    if (!load.HasName())
        return {};
    RemoveAllWords();
    m_words.Swap(load.Words());
    if (m_listener)
        m_listener->OnListSorted(load.TakeLines(), load.Unkeyed());
    return Opened(load.Name(), load.Result());
}

bool DictDocument::WriteLastFile(const QString &iniFile) const
{
    bool ok = true;
    std::string bytes;
    // A name the code page cannot hold is not remembered; the file stays.
    if (m_strFileName != QLatin1String(kUntitled) && codepage::fromUnicode(m_strFileName, &bytes))
        ok = profile::WriteString(iniFile, kIniSection, kIniKey, bytes);
    if (m_recentFiles.empty())
        return ok;
    int i = 0;
    for (const QString &name : m_recentFiles) {
        if (codepage::fromUnicode(name, &bytes))
            ok = profile::WriteString(iniFile, kIniSection, RecentKey(i++), bytes) && ok;
    }
    // Places the list no longer fills are emptied, where they were written before.
    const char kAbsent[] = "\x01";
    for (; i < kMaxRecentFiles; ++i) {
        if (profile::ReadString(iniFile, kIniSection, RecentKey(i), kAbsent) != kAbsent)
            ok = profile::WriteString(iniFile, kIniSection, RecentKey(i), "") && ok;
    }
    return ok;
}

void DictDocument::New()
{
    RemoveAllWords();
    m_words.InitHashTable(WordMap::kDictionaryBuckets);
    SetState(QString::fromLatin1(kUntitled), false, false);
}

dictfile::Result DictDocument::Open(const QString &path)
{
    return OpenName(NameForPath(path));
}

dictfile::Result DictDocument::OpenName(const QString &name)
{
    RemoveAllWords();
    return Opened(name, Load(name, false));
}

dictfile::Result DictDocument::Opened(const QString &name, const dictfile::Result &r)
{
    if (r.ok()) {
        NoteRecentFile(name);
        SetState(name, true, false);
    } else {
        SetState(QString::fromLatin1(kUntitled), false, !m_words.IsEmpty());
    }
    return r;
}

std::optional<QString> DictDocument::Import(const QString &path)
{
    WordMap imported;
    if (const std::optional<exchange::ImportError> error = exchange::ImportFile(path, imported))
        return error->Message();
    RemoveAllWords();
    m_words.InitHashTable(WordMap::BucketCountFor(imported.GetCount()));
    std::vector<const CWordData *> lines;
    lines.reserve(size_t(imported.GetCount()));
    imported.ForEach([&](const CWordData &entry) { lines.push_back(&m_words.SetAt(entry.GetHeadword(), entry)); });
    if (m_listener)
        m_listener->OnListReset(std::move(lines));
    SetState(QString::fromLatin1(kUntitled), false, true);
    return std::nullopt;
}

dictfile::Result DictDocument::Merge(const QString &path)
{
    const dictfile::Result r = Load(NameForPath(path), true);
    MarkModified();
    return r;
}

dictfile::Result DictDocument::Save()
{
    return SaveAs(m_strFileName);
}

dictfile::Result DictDocument::SaveAs(const QString &path)
{
    const QString name = NameForPath(path);
    const dictfile::Result r = dictfile::SaveDictionary(name, m_words);
    if (r.ok()) {
        NoteRecentFile(name);
        SetState(name, true, false);
    }
    return r;
}

void DictDocument::SetWord(CWordData entry)
{
    const bool isNew = m_words.Find(entry.GetHeadword()) == nullptr;
    const std::string headword = entry.GetHeadword();
    const CWordData &stored = m_words.SetAt(headword, std::move(entry));
    if (isNew && m_listener)
        m_listener->OnHeadwordsAdded({&stored});
    MarkModified();
}

void DictDocument::ReplaceWord(const std::string &oldHeadword, CWordData entry)
{
    if (entry.GetHeadword() != oldHeadword)
        RemoveEntry(oldHeadword);
    SetWord(std::move(entry));
}

bool DictDocument::RemoveWord(const std::string &headword)
{
    const bool removed = RemoveEntry(headword);
    MarkModified();
    return removed;
}

bool DictDocument::AddFindHistory(const std::string &text)
{
    if (std::find(m_findHistory.begin(), m_findHistory.end(), text) != m_findHistory.end())
        return false;
    m_findHistory.push_back(text);
    if (int(m_findHistory.size()) > kMaxFindHistory)
        m_findHistory.pop_front();
    if (m_listener)
        m_listener->OnFindHistoryChanged();
    return true;
}

DictDocument::DiskState DictDocument::DiskStateOf(const QString &name)
{
    struct stat st = {};
    // Only a file that can be read counts; anything else fails to save anyway.
    if (::stat(QFile::encodeName(name).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    return {st.st_dev, st.st_ino, st.st_size, st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec};
}

bool DictDocument::ChangedOnDisk() const
{
    if (!m_bHasFileName)
        return false;
    const DiskState now = DiskStateOf(m_strFileName);
    // A file gone meanwhile is simply written again.
    return now.size >= 0 && !(now == m_diskState);
}
