/*
 * Keeps the open dictionary: its word map, the file name shown in the caption, the modified flag
 * and a short find history, and tells a listener of each change. Open, OpenLastFile and Merge read
 * through Load, which turns the loader's per-record callback into a list of headwords new to the
 * map and passes it on as a reset or as an addition. Open and OpenLastFile empty the map first,
 * while Merge does not. Every change of name or flag goes through SetState, so the listener hears
 * OnStateChanged. The ini file stores the last file name in code-page bytes, with kUntitled
 * meaning none.
 */
#include "dictdocument.h"

#include "codepage.h"
#include "settings/profile.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

// Serves both as the name shown for a dictionary never saved and as the ini value meaning no
// remembered file.
const char *const DictDocument::kUntitled = "Bezjmena";
const char *const DictDocument::kIniFile = "./vokarel.ini";

namespace {

const char kIniSection[] = "Vokarel";
const char kIniKey[] = "LastFile";

} // namespace

DictDocument::DictDocument()
    : m_strFileName(QString::fromLatin1(kUntitled))
{
    m_words.InitHashTable(WordMap::kDictionaryBuckets);
}

QString DictDocument::Caption() const
{
    // With changes to "slova.dct", this gives "Vokarel - slova.dct*".
    return QStringLiteral("Vokarel - ") + m_strFileName + (m_bModified ? QStringLiteral("*") : QString());
}

void DictDocument::SetState(const QString &name, bool hasName, bool modified)
{
    m_strFileName = name;
    m_bHasFileName = hasName;
    m_bModified = modified;
    if (m_listener)
        m_listener->OnStateChanged();
}

void DictDocument::MarkModified()
{
    SetState(m_strFileName, m_bHasFileName, true);
}

QString DictDocument::NameForPath(const QString &path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    const QString relative = QDir::current().relativeFilePath(absolute);
    // A path below the current directory stays relative, so from "/home/u" the path
    // "/home/u/d/a.dct" becomes "d/a.dct". A path that climbs out with ".." or comes back absolute
    // is kept absolute.
    if (relative.startsWith(QLatin1String("../")) || relative == QLatin1String("..") || QDir::isAbsolutePath(relative))
        return absolute;
    return relative;
}

dictfile::Result DictDocument::Load(const QString &name, bool merge)
{
    // One line for each headword new to the dictionary: a headword that the
    // file repeats, or that a merge already has, is listed once.
    std::vector<std::string> added;
    // A record counts as new only when it grows the map. With 10 entries and a file holding "a",
    // "b", "a", the count goes to 11 and then 12, and the repeated "a" leaves it at 12, so only
    // "a" and "b" are listed.
    int known = m_words.GetCount();
    dictfile::Result r = dictfile::LoadDictionary(name, m_words, [&](const std::string &headword) {
        if (m_words.GetCount() > known) {
            known = m_words.GetCount();
            added.push_back(headword);
        }
    });
    if (m_listener) {
        if (merge)
            m_listener->OnHeadwordsAdded(std::move(added));
        else
            m_listener->OnListReset(std::move(added));
    }
    return r;
}

dictfile::Result DictDocument::OpenLastFile(const QString &iniFile)
{
    const std::string last = profile::ReadString(iniFile, kIniSection, kIniKey, kUntitled);
    // With no remembered file the result is Ok and the map is left untouched.
    if (last == kUntitled)
        return {};
    const QString name = codepage::toUnicode(last);
    m_words.RemoveAll();
    const dictfile::Result r = Load(name, false);
    if (r.ok())
        SetState(name, true, false);
    else
        SetState(QString::fromLatin1(kUntitled), false, !m_words.IsEmpty());
    return r;
}

bool DictDocument::WriteLastFile(const QString &iniFile) const
{
    if (m_strFileName == QLatin1String(kUntitled))
        return true;
    std::string bytes;
    // A name the code page cannot hold is not remembered; the file stays.
    if (!codepage::fromUnicode(m_strFileName, &bytes))
        return true;
    return profile::WriteString(iniFile, kIniSection, kIniKey, bytes);
}

void DictDocument::New()
{
    m_words.RemoveAll();
    // Resets the bucket count to the default after emptying.
    m_words.InitHashTable(WordMap::kDictionaryBuckets);
    if (m_listener)
        m_listener->OnListReset({});
    SetState(QString::fromLatin1(kUntitled), false, false);
}

dictfile::Result DictDocument::Open(const QString &path)
{
    const QString name = NameForPath(path);
    m_words.RemoveAll();
    const dictfile::Result r = Load(name, false);
    if (r.ok())
        SetState(name, true, false);
    else
        SetState(QString::fromLatin1(kUntitled), false, !m_words.IsEmpty());
    return r;
}

dictfile::Result DictDocument::Merge(const QString &path)
{
    const dictfile::Result r = Load(NameForPath(path), true);
    // Marked modified even on failure, because records read before an error stay in the map.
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
    if (r.ok())
        SetState(name, true, false);
    return r;
}

void DictDocument::SetWord(CWordData entry)
{
    // Both the lookup and the headword copy happen before `entry` is moved into the map.
    const bool isNew = m_words.Find(entry.GetHeadword()) == nullptr;
    const std::string headword = entry.GetHeadword();
    m_words.SetAt(headword, std::move(entry));
    // Overwriting an existing headword changes no list, so only a new one is announced.
    if (isNew && m_listener)
        m_listener->OnHeadwordsAdded({headword});
    MarkModified();
}

void DictDocument::ReplaceWord(const std::string &oldHeadword, CWordData entry)
{
    // A rename drops the old key first. If the new headword already exists, SetWord overwrites
    // that entry and announces nothing.
    if (entry.GetHeadword() != oldHeadword && m_words.RemoveKey(oldHeadword) && m_listener)
        m_listener->OnHeadwordRemoved(oldHeadword);
    SetWord(std::move(entry));
}

bool DictDocument::RemoveWord(const std::string &headword)
{
    const bool removed = m_words.RemoveKey(headword);
    if (removed && m_listener)
        m_listener->OnHeadwordRemoved(headword);
    // Marked modified even when the headword was absent.
    MarkModified();
    return removed;
}

bool DictDocument::AddFindHistory(const std::string &text)
{
    // A duplicate is refused rather than moved to the end, and the listener is not told.
    if (std::find(m_findHistory.begin(), m_findHistory.end(), text) != m_findHistory.end())
        return false;
    m_findHistory.push_back(text);
    // Once the history passes kMaxFindHistory, the oldest entry leaves first.
    if (int(m_findHistory.size()) > kMaxFindHistory)
        m_findHistory.pop_front();
    if (m_listener)
        m_listener->OnFindHistoryChanged();
    return true;
}
