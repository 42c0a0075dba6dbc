#include "topicfile.h"

#include <QFile>
#include <QSaveFile>

#include <cstdio>
#include <unistd.h>

namespace topics {
namespace {

constexpr char kEol[] = "\r\n";

std::optional<std::string> readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return data.toStdString();
}

void appendLine(std::string &out, std::string_view line)
{
    out.append(line);
    out.append(kEol);
}

} // namespace

QString TopicFileName()
{
    return QStringLiteral("temata.txt");
}

QString ScratchFileName()
{
    return QStringLiteral("wrk.txt");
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

std::string InsertWord(std::string_view text, std::string_view name, std::string_view word)
{
    const std::string header = "[" + std::string(name) + "]";
    std::string out;
    for (const std::string &line : SplitLines(text)) {
        appendLine(out, line);
        if (line == header)
            appendLine(out, word);
    }
    return out;
}

LoadOutcome LoadTopicFile(TopicList &list, const QString &path)
{
    list.Clear();
    const std::optional<std::string> text = readAll(path);
    if (!text)
        return LoadOutcome::NoFile;
    return ParseTopics(*text, list);
}

bool SaveTopicFile(const TopicList &list, const QString &path)
{
    const QByteArray out = QByteArray::fromStdString(FormatTopics(list));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(out) != out.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

std::vector<std::string> ReadTopicNames(const QString &path)
{
    const std::optional<std::string> text = readAll(path);
    return text ? TopicNamesIn(*text) : std::vector<std::string>();
}

std::optional<std::vector<std::string>> ReadTopicWords(std::string_view name, const QString &path)
{
    const std::optional<std::string> text = readAll(path);
    if (!text)
        return std::nullopt;
    return TopicWordsIn(*text, name);
}

bool AddWordToTopic(std::string_view name, std::string_view word, const QString &path, const QString &scratch)
{
    const std::optional<std::string> text = readAll(path);
    if (!text)
        return false;
    const QByteArray out = QByteArray::fromStdString(InsertWord(*text, name, word));
    QFile wrk(scratch);
    if (!wrk.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const bool written = wrk.write(out) == out.size() && wrk.flush() && ::fsync(wrk.handle()) == 0;
    wrk.close();
    // The rename replaces the topic file in one step; on any failure the
    // old file stays and the scratch file goes.
    if (!written || std::rename(QFile::encodeName(scratch).constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(scratch);
        return false;
    }
    return true;
}

} // namespace topics
