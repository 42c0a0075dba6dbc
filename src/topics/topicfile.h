#pragma once

#include <QString>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// "temata.txt": topics as lines of Windows-1250 text. A line that starts with
// "[" is a header; its name is the line without its first and last byte. The
// lines after a header, up to the next one, are that topic's words (an empty
// line is an empty word). Lines before the first header belong to no topic.
// Lines end in CR LF when written; CR LF or LF when read.
namespace topics {

// The file name, in the current folder: "temata.txt".
QString TopicFileName();

// The topics editor's copy of the file: names and words in file order.
// Names may repeat; a lookup by name finds the first.
class TopicList
{
public:
    int GetCount() const { return int(m_astrTopics.size()); }
    const std::string &Name(int t) const { return m_astrTopics[size_t(t)]; }
    const std::vector<std::string> &Words(int t) const { return m_aTopicWords[size_t(t)]; }
    void SetName(int t, std::string name) { m_astrTopics[size_t(t)] = std::move(name); }
    void SetWords(int t, std::vector<std::string> words) { m_aTopicWords[size_t(t)] = std::move(words); }

    // Index of the first topic with this name, or GetCount() when there is none.
    int Find(std::string_view name) const;
    // Appends a topic without words and returns its index.
    int AddTopic(std::string name);
    void RemoveTopicAt(int t);
    void Clear();

private:
    std::vector<std::string> m_astrTopics;
    std::vector<std::vector<std::string>> m_aTopicWords;
};

enum class LoadOutcome { Loaded, NoFile, Empty, BadStructure };

// Every reader takes only a regular file and never blocks (see safefile).

// The whole file into `list`; any outcome but Loaded leaves it empty. For
// NoFile, `error` (when given) receives why, in Czech.
LoadOutcome LoadTopicFile(TopicList &list, const QString &path = TopicFileName(), QString *error = nullptr);
// Replaces the file atomically, under the lock that AddWordToTopic takes;
// false when it cannot be written (the old file then stays as it was, and
// `error`, when given, receives why).
bool SaveTopicFile(const TopicList &list, const QString &path = TopicFileName(), QString *error = nullptr);
// Adds the topics of `added` after those of the file, read and replaced under
// the same lock, so that words filed meanwhile are kept; a missing file is
// created. False when it cannot be read or written (the old file then stays
// as it was, and `error`, when given, receives why).
bool AppendTopics(const TopicList &added, const QString &path = TopicFileName(), QString *error = nullptr);
// Every header's name in file order, repeats included; empty when the file
// cannot be read.
std::vector<std::string> ReadTopicNames(const QString &path = TopicFileName());
// The words of every topic with this name, in file order; nothing when the
// file cannot be read.
std::optional<std::vector<std::string>> ReadTopicWords(std::string_view name, const QString &path = TopicFileName());
// Puts `word` first under every header that reads exactly "[name]". The file
// is read and replaced under its lock, so that words filed at the same time
// by other processes are all kept. False, with `error` saying why, when the
// word was not filed: a word the file cannot hold (see UnfitForTopicFile),
// a file that cannot be read or written (it then stays as it was), or no
// such header.
bool AddWordToTopic(std::string_view name, std::string_view word, const QString &path = TopicFileName(),
                    QString *error = nullptr);
// Why a text cannot stand in the topic file as one line: a line end would
// split it, and a word beginning with "[" would read as a header. Nothing
// when it can.
std::optional<QString> UnfitForTopicFile(std::string_view text, bool isWord);

// The same on the text of a file, for callers that hold it in memory.
LoadOutcome ParseTopics(std::string_view text, TopicList &list);
std::string FormatTopics(const TopicList &list);
std::vector<std::string> TopicNamesIn(std::string_view text);
std::vector<std::string> TopicWordsIn(std::string_view text, std::string_view name);
// `inserted`, when given, receives how many headers matched.
std::string InsertWord(std::string_view text, std::string_view name, std::string_view word, int *inserted = nullptr);
std::string AppendTopicsTo(std::string_view text, const TopicList &added);

// The lines of a topic file's text, as its readers take them.
std::vector<std::string> SplitLines(std::string_view text);
bool IsHeader(std::string_view line);
std::string HeaderName(std::string_view line);

}  // namespace topics
