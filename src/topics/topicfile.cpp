#include "topicfile.h"

#include "dictionary/codepage.h"
#include "fileio/fileerror.h"
#include "fileio/safefile.h"

#include <cerrno>

namespace topics {
namespace {

constexpr char kEol[] = "\r\n";

std::string_view view(const QByteArray &bytes)
{
    return std::string_view(bytes.constData(), size_t(bytes.size()));
}

std::optional<QByteArray> readAll(const QString &path, QString *error = nullptr)
{
    QByteArray data;
    if (const int cause = safefile::ReadWhole(path, data)) {
        if (error)
            *error = fileerror::ReadFailed(path, cause);
        return std::nullopt;
    }
    return data;
}

// Writes the topic file under its lock, so that no word being filed at the
// same moment by another process is lost in between.
bool writeLocked(const QString &path, std::string_view text, QString *error)
{
    const safefile::Lock lock(path);
    int cause = lock.Error();
    if (cause == ENOENT)
        cause = 0;  // nothing to lock yet: the file is created
    if (!cause)
        cause = safefile::WriteWhole(path, text);
    if (cause && error)
        *error = fileerror::WriteFailed(path, cause);
    return !cause;
}

void appendLine(std::string &out, std::string_view line)
{
    out.append(line);
    out.append(kEol);
}

}  // namespace

QString TopicFileName()
{
    return QStringLiteral("temata.txt");
}

int TopicList::Find(std::string_view name) const
{
    for (size_t t = 0; t < m_astrTopics.size(); ++t) {
        if (m_astrTopics[t] == name)
            return int(t);
    }
    return GetCount();
}

int TopicList::AddTopic(std::string name)
{
    m_astrTopics.push_back(std::move(name));
    m_aTopicWords.emplace_back();
    return GetCount() - 1;
}

void TopicList::RemoveTopicAt(int t)
{
    if (t < 0 || t >= GetCount())
        return;
    m_astrTopics.erase(m_astrTopics.begin() + t);
    m_aTopicWords.erase(m_aTopicWords.begin() + t);
}

void TopicList::Clear()
{
    m_astrTopics.clear();
    m_aTopicWords.clear();
}

std::vector<std::string> SplitLines(std::string_view text)
{
    // Lines of any length are taken whole; the CR of a CR LF is no part of a line.
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t nl = text.find('\n', start);
        size_t end = nl == std::string_view::npos ? text.size() : nl;
        if (nl != std::string_view::npos && end > start && text[end - 1] == '\r')
            --end;
        lines.emplace_back(text.substr(start, end - start));
        if (nl == std::string_view::npos)
            break;
        start = nl + 1;
    }
    return lines;
}

bool IsHeader(std::string_view line)
{
    return !line.empty() && line.front() == '[';
}

std::string HeaderName(std::string_view line)
{
    // The last byte is dropped whatever it is; "]" is not checked.
    return line.size() < 2 ? std::string() : std::string(line.substr(1, line.size() - 2));
}

LoadOutcome ParseTopics(std::string_view text, TopicList &list)
{
    list.Clear();
    const std::vector<std::string> lines = SplitLines(text);
    if (lines.empty())
        return LoadOutcome::Empty;
    if (!IsHeader(lines.front()))
        return LoadOutcome::BadStructure;
    std::vector<std::string> words;
    int current = -1;
    for (const std::string &line : lines) {
        if (IsHeader(line)) {
            if (current >= 0)
                list.SetWords(current, std::move(words));
            words.clear();
            current = list.AddTopic(HeaderName(line));
        } else {
            words.push_back(line);
        }
    }
    list.SetWords(current, std::move(words));
    return LoadOutcome::Loaded;
}

std::string FormatTopics(const TopicList &list)
{
    std::string out;
    for (int t = 0; t < list.GetCount(); ++t) {
        appendLine(out, "[" + list.Name(t) + "]");
        for (const std::string &w : list.Words(t))
            appendLine(out, w);
    }
    return out;
}

std::vector<std::string> TopicNamesIn(std::string_view text)
{
    std::vector<std::string> names;
    for (const std::string &line : SplitLines(text)) {
        if (IsHeader(line))
            names.push_back(HeaderName(line));
    }
    return names;
}

std::vector<std::string> TopicWordsIn(std::string_view text, std::string_view name)
{
    std::vector<std::string> words;
    bool inside = false;
    for (const std::string &line : SplitLines(text)) {
        if (IsHeader(line))
            inside = HeaderName(line) == name;
        else if (inside)
            words.push_back(line);
    }
    return words;
}

std::string InsertWord(std::string_view text, std::string_view name, std::string_view word, int *inserted)
{
    const std::string header = "[" + std::string(name) + "]";
    std::string out;
    int count = 0;
    for (const std::string &line : SplitLines(text)) {
        appendLine(out, line);
        if (line == header) {
            appendLine(out, word);
            ++count;
        }
    }
    if (inserted)
        *inserted = count;
    return out;
}

std::optional<QString> UnfitForTopicFile(std::string_view text, bool isWord)
{
    if (text.find_first_of("\r\n") != std::string_view::npos)
        return QStringLiteral("text s koncem řádku nelze zapsat do souboru témat");
    if (isWord && !text.empty() && text.front() == '[')
        return QStringLiteral("slovo začínající „[“ by v souboru témat bylo názvem tématu");
    return std::nullopt;
}

std::string AppendTopicsTo(std::string_view text, const TopicList &added)
{
    std::string out(text);
    if (!out.empty() && out.back() != '\n')
        out += kEol;  // the last line keeps its own end
    out += FormatTopics(added);
    return out;
}

LoadOutcome LoadTopicFile(TopicList &list, const QString &path, QString *error)
{
    list.Clear();
    const std::optional<QByteArray> text = readAll(path, error);
    if (!text)
        return LoadOutcome::NoFile;
    return ParseTopics(view(*text), list);
}

bool SaveTopicFile(const TopicList &list, const QString &path, QString *error)
{
    return writeLocked(path, FormatTopics(list), error);
}

bool AppendTopics(const TopicList &added, const QString &path, QString *error)
{
    const safefile::Lock lock(path);
    QByteArray text;
    int cause = lock.Error();
    if (cause == ENOENT) {
        cause = 0;  // nothing to add to: the file is created
    } else if (!cause && (cause = lock.Read(text)) != 0) {
        if (error)
            *error = fileerror::ReadFailed(path, cause);
        return false;
    }
    if (!cause)
        cause = safefile::WriteWhole(path, AppendTopicsTo(view(text), added));
    if (cause && error)
        *error = fileerror::WriteFailed(path, cause);
    return !cause;
}

std::vector<std::string> ReadTopicNames(const QString &path)
{
    const std::optional<QByteArray> text = readAll(path);
    return text ? TopicNamesIn(view(*text)) : std::vector<std::string>();
}

std::optional<std::vector<std::string>> ReadTopicWords(std::string_view name, const QString &path)
{
    const std::optional<QByteArray> text = readAll(path);
    if (!text)
        return std::nullopt;
    return TopicWordsIn(view(*text), name);
}

bool AddWordToTopic(std::string_view name, std::string_view word, const QString &path, QString *error)
{
    const auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    // A word the file cannot hold as one word line would read back as a
    // topic of its own, or as several words.
    if (const std::optional<QString> why = UnfitForTopicFile(word, true))
        return fail(QStringLiteral("Heslo nelze zařadit pod téma: ") + *why + QLatin1Char('.'));
    // Read, insert and write under one lock: two programs filing words at
    // once each see the other's word.
    const safefile::Lock lock(path);
    QByteArray text;
    int cause = lock.Error();
    if (cause || (cause = lock.Read(text)) != 0)
        return fail(fileerror::ReadFailed(path, cause));
    int inserted = 0;
    cause = safefile::WriteWhole(path, InsertWord(view(text), name, word, &inserted));
    if (cause)
        return fail(fileerror::WriteFailed(path, cause));
    if (inserted == 0) {
        return fail(QStringLiteral("Téma %1 v souboru %2 není, heslo nebylo zařazeno.")
                        .arg(codepage::toUnicode(std::string(name)), fileerror::Quoted(path)));
    }
    return true;
}

}  // namespace topics
