#pragma once

#include <QString>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Names and words of topics in file order. As read from the file, names are
// unique; a lookup by name finds the first.
class TopicList
{
public:
    int GetCount() const { return int(m_astrTopics.size()); }
    const std::string &name(int t) const { return m_astrTopics[size_t(t)]; }
    const std::vector<std::string> &words(int t) const { return m_aTopicWords[size_t(t)]; }
    void setName(int t, std::string name) { m_astrTopics[size_t(t)] = std::move(name); }
    void setWords(int t, std::vector<std::string> words) { m_aTopicWords[size_t(t)] = std::move(words); }

    // Index of the first topic with this name, or GetCount() when there is none.
    int find(std::string_view name) const;
    // Appends a topic without words and returns its index.
    int addTopic(std::string name);
    void RemoveTopicAt(int t);
    void clear();

private:
    std::vector<std::string> m_astrTopics;
    std::vector<std::vector<std::string>> m_aTopicWords;
};

// The topics editor's work: the topics as read when it opened, and what the
// user made of them, each topic remembering which one it was at opening.
// OK applies the difference onto the file as it is then (TopicFile::applyTopicEdits),
// so that what others wrote meanwhile stays.
class TopicEdits
{
public:
    TopicEdits() = default;
    explicit TopicEdits(TopicList opened);

    // The topics as the user has them now, in file order, added ones last.
    int GetCount() const { return m_current.GetCount(); }
    const std::string &name(int t) const { return m_current.name(t); }
    const std::vector<std::string> &words(int t) const { return m_current.words(t); }
    int find(std::string_view name) const { return m_current.find(name); }
    int addTopic(std::string name);
    void setName(int t, std::string name) { m_current.setName(t, std::move(name)); }
    void setWords(int t, std::vector<std::string> words) { m_current.setWords(t, std::move(words)); }
    void RemoveTopicAt(int t);

    const TopicList &opened() const { return m_opened; }
    // The index in opened() that topic t was at opening; nothing for a topic added since.
    std::optional<int> origin(int t) const { return m_origins[size_t(t)]; }
    // Added, renamed, or its words changed.
    bool isTouched(int t) const;
    // False when OK has nothing to write.
    bool hasEdits() const;

private:
    TopicList m_opened;
    TopicList m_current;
    std::vector<std::optional<int>> m_origins;
};

// "temata.txt": topics as lines of Windows-1250 text. A line that starts with
// "[" is a header; its name is the line without its first byte and without
// its closing "]" and any blanks after it, or, when it has no closing "]",
// without its last byte. The lines after a header, up to the next one, are
// that topic's words (an empty line is an empty word). Lines before the first
// header belong to no topic. Lines end in CR LF when written; CR LF or LF
// when read.
//
// Headers of the same name (an import can make them) are one topic: its
// words are those of all its sections in file order, each once. Whenever the
// file is rewritten, such sections become one at the place of the first.
class TopicFile
{
public:
    TopicFile() = delete;

    // The file name, in the current folder: "temata.txt".
    static QString fileName();

    // An edit that could not apply as made, since another writer changed the
    // same topic meanwhile; both sides' words were kept.
    struct EditConflict
    {
        enum class Kind {
            Recreated,    // renamed or edited here, removed meanwhile: back under `name` with the user's words
            KeptRemoved,  // removed here, new words meanwhile: kept with only those
            Joined,       // named `name` here, a topic of that name created meanwhile: one topic now
        };
        Kind kind;
        std::string name;
        std::string opened;  // the name at opening (Recreated)
    };

    // The one message that tells the user what was kept, naming the topics.
    static QString conflictMessage(const std::vector<EditConflict> &conflicts);

    struct AppliedEdits
    {
        std::string text;
        std::vector<EditConflict> conflicts;
    };

    // The user's words for a topic at OK (`mine`) against those at opening
    // (`base`) and those in the file now (`theirs`): words filed meanwhile come
    // first, words removed meanwhile go, the user's order holds.
    static std::vector<std::string> mergeWords(const std::vector<std::string> &base,
                                               const std::vector<std::string> &mine,
                                               const std::vector<std::string> &theirs);

    // `edits` applied onto the text of the file as it is now. Topics the user
    // did not touch keep their bytes (lines before the first header too).
    static AppliedEdits applyEditsTo(std::string_view text, const TopicEdits &edits);

    struct ApplyResult
    {
        bool ok = true;        // false: nothing was written, `error` says why
        bool written = false;  // false when there was nothing to change
        QString error;
        std::vector<EditConflict> conflicts;
    };

    // The editor's OK: reads the file, applies the edits and replaces it, all
    // under the lock that AddWordToTopic takes. Without edits nothing is read or
    // written; a missing file is created.
    static ApplyResult applyTopicEdits(const TopicEdits &edits, const QString &path = fileName());

    enum class LoadOutcome {
        Loaded,
        NoFile,        // there is no such file
        Empty,         // no line at all
        BadStructure,  // the first line is no header
        Unreadable,    // the file is there but cannot be read
    };

    // Adds the topics of `added` after those of the file, read and replaced under
    // the same lock as AddWordToTopic's, so that words filed meanwhile are kept; a
    // missing file is created. False when it cannot be read or written (the old
    // file then stays as it was, and `error`, when given, receives why).
    static bool appendTopics(const TopicList &added, const QString &path = fileName(), QString *error = nullptr);
    // Why a text cannot stand in the topic file as one line: a line end would
    // split it, and a word beginning with "[" would read as a header. Nothing
    // when it can.
    static std::optional<QString> unfitForTopicFile(std::string_view text, bool isWord);

    // The same on the text of a file, for callers that hold it in memory.
    static LoadOutcome parseTopics(std::string_view text, TopicList &list);
    static std::string formatTopics(const TopicList &list);
    static std::vector<std::string> topicNamesIn(std::string_view text);
    static std::vector<std::string> topicWordsIn(std::string_view text, std::string_view name);
    // `inserted`, when given, receives whether the topic was found. Every line
    // is written back with CR LF.
    static std::string insertWord(std::string_view text, std::string_view name, std::string_view word,
                                  int *inserted = nullptr);
    static std::string appendTopicsTo(std::string_view text, const TopicList &added);

    // What a line of a topic file is, as its readers take it.
    static bool isHeader(std::string_view line);
    static std::string headerName(std::string_view line);
};

// Every reader takes only a regular file and never blocks (see SafeFile).

// The whole file into `list`, one topic per name; any outcome but Loaded
// leaves it empty. For NoFile and Unreadable, `error` (when given) receives
// why, in Czech.
TopicFile::LoadOutcome LoadTopicFile(TopicList &list, const QString &path = TopicFile::fileName(),
                                     QString *error = nullptr);
// Replaces the file atomically, under the lock that AddWordToTopic takes;
// false when it cannot be written (the old file then stays as it was, and
// `error`, when given, receives why).
bool SaveTopicFile(const TopicList &list, const QString &path = TopicFile::fileName(), QString *error = nullptr);
// Every topic's name once, in the order of first appearance; empty when the
// file cannot be read.
std::vector<std::string> ReadTopicNames(const QString &path = TopicFile::fileName());
// The words of the topic with this name (of all its sections, each once when
// there are several), in file order; nothing when the file cannot be read.
std::optional<std::vector<std::string>> ReadTopicWords(std::string_view name,
                                                       const QString &path = TopicFile::fileName());
// Puts `word` first under the first header of the topic `name`; sections of
// one name are joined. The file is read and replaced under its lock, so that
// words filed at the same time by other processes are all kept. False, with
// `error` saying why, when the word was not filed: a word the file cannot
// hold (see TopicFile::unfitForTopicFile), a file that cannot be read or
// written (it then stays as it was), or no such topic.
bool AddWordToTopic(std::string_view name, std::string_view word, const QString &path = TopicFile::fileName(),
                    QString *error = nullptr);
