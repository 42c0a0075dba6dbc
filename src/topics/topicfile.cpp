/*
 * Works on the topic file, where a line starting with [ heads a topic and the lines under it are
 * its words. parse cuts the bytes into lines and sections and joins the sections of one name into
 * one topic; the TopicFile functions build new text from that, ending each line they create with
 * CR LF. Each writing function holds a SafeFile::Lock on the path across any read and its
 * SafeFile::writeWhole. TopicList keeps names and word lists in two parallel vectors; TopicEdits
 * pairs the list as opened with the edited one and records the opened index each edited topic came
 * from, which applyEditsTo uses to merge the edits into the file as it now is.
 */
#include "topicfile.h"

#include "fileio/fileerror.h"
#include "fileio/safefile.h"
#include "text/codepage.h"

#include <algorithm>
#include <cerrno>
#include <new>
#include <unordered_map>
#include <unordered_set>

namespace {

using LoadOutcome = TopicFile::LoadOutcome;
using EditConflict = TopicFile::EditConflict;

constexpr char kEol[] = "\r\n";

std::string_view view(const QByteArray &bytes)
{
    return std::string_view(bytes.constData(), size_t(bytes.size()));
}

LoadOutcome readAll(const QString &path, QByteArray &data, QString *error = nullptr)
{
    // A missing file (ENOENT) gives NoFile, and any other failure gives Unreadable; the message is
    // filled in only when error is non-null.
    if (const int cause = SafeFile::readWhole(path, data)) {
        if (error)
            *error = FileError::readFailed(path, cause);
        return cause == ENOENT ? LoadOutcome::NoFile : LoadOutcome::Unreadable;
    }
    return LoadOutcome::Loaded;
}

std::optional<QByteArray> readAll(const QString &path)
{
    QByteArray data;
    if (readAll(path, data) != LoadOutcome::Loaded)
        return std::nullopt;
    return data;
}

// Writes the topic file under its lock, so that no word being filed at the
// same moment by another process is lost in between.
bool writeLocked(const QString &path, std::string_view text, QString *error)
{
    const SafeFile::Lock lock(path);
    int cause = lock.error();
    if (cause == ENOENT)
        cause = 0;  // nothing to lock yet: the file is created
    // Any lock error other than ENOENT skips the write and is reported as a write failure.
    if (!cause)
        cause = SafeFile::writeWhole(path, text);
    if (cause && error)
        *error = FileError::writeFailed(path, cause);
    return !cause;
}

void appendLine(std::string &out, std::string_view line)
{
    out.append(line);
    out.append(kEol);
}

bool contains(const std::vector<std::string> &words, const std::string &word)
{
    return std::find(words.begin(), words.end(), word) != words.end();
}

// Each word once, in the order of its first appearance.
std::vector<std::string> eachOnce(std::vector<std::string> words)
{
    std::vector<std::string> out;
    out.reserve(words.size());  // never moves, so the views in `seen` hold
    std::unordered_set<std::string_view> seen;
    for (std::string &w : words) {
        // Example: a, b, a, c gives a, b, c.
        if (seen.count(w))
            continue;
        out.push_back(std::move(w));
        seen.insert(out.back());
    }
    return out;
}

// One line as read, with and without its end.
struct Line
{
    std::string_view content;
    std::string_view whole;
};

std::vector<Line> linesOf(std::string_view text)
{
    // Lines of any length are taken whole; the CR of a CR LF is no part of a line.
    std::vector<Line> lines;
    size_t start = 0;
    while (start < text.size()) {
        // Example: a CR LF b gives content a with whole a CR LF, then content b with whole b; a CR
        // is dropped only before an LF, so a last line ending in a lone CR keeps it.
        const size_t nl = text.find('\n', start);
        const size_t next = nl == std::string_view::npos ? text.size() : nl + 1;
        size_t end = nl == std::string_view::npos ? text.size() : nl;
        // end > start makes the CR looked at part of this line; at offset 0 it also keeps the
        // index from going below zero.
        if (nl != std::string_view::npos && end > start && text[end - 1] == '\r')
            --end;
        lines.push_back({text.substr(start, end - start), text.substr(start, next - start)});
        start = next;
    }
    return lines;
}

// A header and its word lines, as they stand in the file.
struct Section
{
    std::string_view header;
    std::string_view raw;  // every byte from the header to the next one
    std::vector<std::string> words;
};

// A topic: every section of one name, the first one's place in the file.
struct Topic
{
    std::string name;
    std::vector<size_t> sections;
    std::vector<std::string> words;  // of all sections, each once when several
};

struct ParsedFile
{
    std::vector<Line> preamble;  // lines before the first header
    std::vector<Section> sections;
    std::vector<Topic> topics;  // in the order of first appearance
};

ParsedFile parse(std::string_view text)
{
    ParsedFile file;
    std::unordered_map<std::string, size_t> topicOf;
    for (const Line &line : linesOf(text)) {
        // Every line starting with [ is a header, even one that stands among words; a section
        // whose name was already seen is added to that topic by its index.
        if (TopicFile::isHeader(line.content)) {
            std::string name = TopicFile::headerName(line.content);
            auto [it, added] = topicOf.try_emplace(name, file.topics.size());
            if (added)
                file.topics.push_back({std::move(name), {}, {}});
            file.topics[it->second].sections.push_back(file.sections.size());
            file.sections.push_back({line.content, line.whole, {}});
        } else if (file.sections.empty()) {
            // Lines before the first header, blank ones too, are kept apart as the preamble.
            file.preamble.push_back(line);
        } else {
            Section &s = file.sections.back();
            // raw starts as the header's whole line and is widened to where this line ends, so it
            // stays one contiguous span of the text.
            s.raw = std::string_view(s.raw.data(), size_t(line.whole.data() + line.whole.size() - s.raw.data()));
            // A blank line under a header becomes an empty word.
            s.words.emplace_back(line.content);
        }
    }
    for (Topic &t : file.topics) {
        for (size_t s : t.sections)
            t.words.insert(t.words.end(), file.sections[s].words.begin(), file.sections[s].words.end());
        // Repeats within a single section stay; only a topic of several sections goes through
        // eachOnce.
        if (t.sections.size() > 1)
            t.words = eachOnce(std::move(t.words));
    }
    return file;
}

const Topic *findTopic(const ParsedFile &file, std::string_view name)
{
    for (const Topic &t : file.topics) {
        if (t.name == name)
            return &t;
    }
    return nullptr;
}

// A topic as the editor's OK writes it: its bytes as they were, or a header
// and its words.
struct OutTopic
{
    std::string name;
    std::vector<std::string> words;
    std::string header;
    std::optional<std::string_view> raw;
};

OutTopic asItStands(const ParsedFile &file, const Topic &topic)
{
    // A topic of one section keeps its raw bytes; a topic of several has no raw, so it is written
    // afresh under the first section's header with the joined words.
    const Section &first = file.sections[topic.sections.front()];
    OutTopic out{topic.name, topic.words, std::string(first.header), std::nullopt};
    if (topic.sections.size() == 1)
        out.raw = first.raw;
    return out;
}

OutTopic rewritten(std::string name, std::vector<std::string> words)
{
    // Example: name Food gives header [Food]; raw stays empty, so the words are written line by
    // line.
    std::string header = "[" + name + "]";
    return {std::move(name), std::move(words), std::move(header), std::nullopt};
}

// Appends a piece of the file; what came before it keeps its last line.
void appendPiece(std::string &out, std::string_view piece)
{
    // A piece can end without a line end only when it held the file's last line; CR LF is added so
    // that the next header starts a line of its own, and an empty piece does only that.
    if (!out.empty() && out.back() != '\n')
        out += kEol;
    out.append(piece);
}

}  // namespace

QString TopicFile::fileName()
{
    return QStringLiteral("temata.txt");
}

int TopicList::find(std::string_view name) const
{
    // An absent name gives GetCount(), not -1; callers test for it with >= GetCount().
    for (size_t t = 0; t < m_astrTopics.size(); ++t) {
        if (m_astrTopics[t] == name)
            return int(t);
    }
    return GetCount();
}

int TopicList::addTopic(std::string name)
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

void TopicList::clear()
{
    m_astrTopics.clear();
    m_aTopicWords.clear();
}

bool TopicFile::isHeader(std::string_view line)
{
    return !line.empty() && line.front() == '[';
}

std::string TopicFile::headerName(std::string_view line)
{
    // Blanks after the closing bracket do not count; a header without one
    // loses its last byte, whatever it is.
    std::string_view closed = line;
    // Example: [Food] followed by a tab gives Food; closed keeps at least one byte, so [ followed
    // by blanks falls through to the last return and gives an empty name.
    while (closed.size() > 1 && (closed.back() == ' ' || closed.back() == '\t'))
        closed.remove_suffix(1);
    if (closed.size() >= 2 && closed.back() == ']')
        return std::string(closed.substr(1, closed.size() - 2));
    // Shorter than 2 bytes means a lone [, which gives an empty name.
    return line.size() < 2 ? std::string() : std::string(line.substr(1, line.size() - 2));
}

TopicFile::LoadOutcome TopicFile::parseTopics(std::string_view text, TopicList &list)
{
    list.clear();
    const ParsedFile file = parse(text);
    // Empty only when the text has no line at all; a file of one blank line has a preamble and is
    // BadStructure.
    if (file.sections.empty() && file.preamble.empty())
        return LoadOutcome::Empty;
    // Any line before the first header, blank or not, rejects the whole file and leaves list
    // empty.
    if (!file.preamble.empty())
        return LoadOutcome::BadStructure;
    for (const Topic &t : file.topics)
        list.setWords(list.addTopic(t.name), t.words);
    return LoadOutcome::Loaded;
}

std::string TopicFile::formatTopics(const TopicList &list)
{
    std::string out;
    // Names and words are written as given, with no check for line ends or for a word starting
    // with [.
    for (int t = 0; t < list.GetCount(); ++t) {
        appendLine(out, "[" + list.name(t) + "]");
        for (const std::string &w : list.words(t))
            appendLine(out, w);
    }
    return out;
}

std::vector<std::string> TopicFile::topicNamesIn(std::string_view text)
{
    std::vector<std::string> names;
    for (Topic &t : parse(text).topics)
        names.push_back(std::move(t.name));
    return names;
}

std::vector<std::string> TopicFile::topicWordsIn(std::string_view text, std::string_view name)
{
    ParsedFile file = parse(text);
    for (Topic &t : file.topics) {
        if (t.name == name)
            return std::move(t.words);
    }
    return {};
}

std::string TopicFile::insertWord(std::string_view text, std::string_view name, std::string_view word, int *inserted)
{
    // The file is rebuilt, not patched: preamble lines keep their text but end in CR LF, each
    // topic appears once under its first header with the words of all its sections, and the new
    // word goes first. Topic names are unique after parse, so count ends as 0 or 1.
    const ParsedFile file = parse(text);
    std::string out;
    int count = 0;
    for (const Line &line : file.preamble)
        appendLine(out, line.content);
    for (const Topic &t : file.topics) {
        appendLine(out, file.sections[t.sections.front()].header);
        if (t.name == name) {
            appendLine(out, word);
            ++count;
        }
        for (const std::string &w : t.words)
            appendLine(out, w);
    }
    if (inserted)
        *inserted = count;
    return out;
}

std::optional<QString> TopicFile::unfitForTopicFile(std::string_view text, bool isWord)
{
    // A CR or LF would read back as two lines; the [ check is made only for words, since
    // formatTopics puts a name inside brackets.
    if (text.find_first_of("\r\n") != std::string_view::npos)
        return QStringLiteral("text s koncem řádku nelze zapsat do souboru témat");
    if (isWord && !text.empty() && text.front() == '[')
        return QStringLiteral("slovo začínající „[“ by v souboru témat bylo názvem tématu");
    return std::nullopt;
}

std::string TopicFile::appendTopicsTo(std::string_view text, const TopicList &added)
{
    std::string out(text);
    if (!out.empty() && out.back() != '\n')
        out += kEol;  // the last line keeps its own end
    // Added topics are not joined with topics of the same name already in the file; parse joins
    // such sections when the file is read.
    out += formatTopics(added);
    return out;
}

TopicEdits::TopicEdits(TopicList opened)
    : m_opened(std::move(opened))
    , m_current(m_opened)
{
    // At the start each topic is its own origin: current index t came from opened index t.
    for (int t = 0; t < m_opened.GetCount(); ++t)
        m_origins.emplace_back(t);
}

int TopicEdits::addTopic(std::string name)
{
    m_origins.emplace_back();
    return m_current.addTopic(std::move(name));
}

void TopicEdits::RemoveTopicAt(int t)
{
    if (t < 0 || t >= GetCount())
        return;
    m_current.RemoveTopicAt(t);
    m_origins.erase(m_origins.begin() + t);
}

bool TopicEdits::isTouched(int t) const
{
    const std::optional<int> opened = origin(t);
    // A topic added here is always touched; an opened one is touched by a rename or by any change
    // to its word list, order included.
    return !opened || name(t) != m_opened.name(*opened) || words(t) != m_opened.words(*opened);
}

bool TopicEdits::hasEdits() const
{
    // Equal counts still need the loop: removing one topic and adding another keeps the count, but
    // the added one has no origin.
    if (GetCount() != m_opened.GetCount())
        return true;
    for (int t = 0; t < GetCount(); ++t) {
        if (isTouched(t))
            return true;
    }
    return false;
}

std::vector<std::string> TopicFile::mergeWords(const std::vector<std::string> &base,
                                               const std::vector<std::string> &mine,
                                               const std::vector<std::string> &theirs)
{
    // When only one side changed the words, that side wins whole, order included.
    if (mine == base)
        return theirs;
    if (theirs == base)
        return mine;
    // Example: base a, b; mine b, c; theirs d, a, b. d is new only in theirs and goes first, b
    // stays because theirs still has it, c stays as new here, and a, removed here, is gone: d, b,
    // c.
    std::vector<std::string> out;
    // Filed meanwhile: F5 puts a word first, and so does this.
    for (const std::string &w : theirs) {
        if (!contains(base, w) && !contains(mine, w))
            out.push_back(w);
    }
    // Removed meanwhile, and left as it was here.
    for (const std::string &w : mine) {
        // A word of base that theirs dropped is left out even though mine kept it.
        if (!contains(base, w) || contains(theirs, w))
            out.push_back(w);
    }
    return out;
}

TopicFile::AppliedEdits TopicFile::applyEditsTo(std::string_view text, const TopicEdits &edits)
{
    const ParsedFile now = parse(text);
    const TopicList &opened = edits.opened();
    AppliedEdits result;

    // Which topic of the editor each opened topic became; none when removed.
    std::vector<std::optional<int>> became(size_t(opened.GetCount()));
    // An opened index that no edited topic points back to stays empty, marking a topic removed in
    // the editor.
    for (int t = 0; t < edits.GetCount(); ++t) {
        if (const std::optional<int> origin = edits.origin(t))
            became[size_t(*origin)] = t;
    }

    std::vector<OutTopic> out;
    for (const Topic &topic : now.topics) {
        // Topics are taken in the file's present order, so places set by other writers are kept.
        const int o = opened.find(topic.name);
        if (o >= opened.GetCount()) {
            out.push_back(asItStands(now, topic));  // created meanwhile
            continue;
        }
        const std::optional<int> t = became[size_t(o)];
        if (!t) {
            // Removed here: only words filed meanwhile hold it back.
            std::vector<std::string> filed;
            // Only words in the file now that were not there when the editor opened it keep the
            // topic, written afresh with just those words; without such words the topic is
            // dropped.
            for (const std::string &w : topic.words) {
                if (!contains(opened.words(o), w))
                    filed.push_back(w);
            }
            if (!filed.empty()) {
                out.push_back(rewritten(topic.name, std::move(filed)));
                result.conflicts.push_back({EditConflict::Kind::KeptRemoved, topic.name, topic.name});
            }
        } else if (!edits.isTouched(*t)) {
            // Unchanged here: the file's present version stands with any changes made meanwhile,
            // byte for byte when it is one section.
            out.push_back(asItStands(now, topic));
        } else {
            // Changed on both sides: the edited name with a three-way merge of the words.
            out.push_back(rewritten(edits.name(*t), mergeWords(opened.words(o), edits.words(*t), topic.words)));
        }
    }
    for (int t = 0; t < edits.GetCount(); ++t) {
        // An untouched topic that was removed meanwhile stays removed; only a touched one is
        // written back.
        const std::optional<int> origin = edits.origin(t);
        if (!origin) {
            // Topics added in the editor go after every topic of the file.
            out.push_back(rewritten(edits.name(t), edits.words(t)));
        } else if (!findTopic(now, opened.name(*origin)) && edits.isTouched(t)) {
            // Changed here, removed meanwhile: the user's words come back.
            out.push_back(rewritten(edits.name(t), edits.words(t)));
            result.conflicts.push_back({EditConflict::Kind::Recreated, edits.name(t), opened.name(*origin)});
        }
        // A name given here that another writer has given meanwhile too.
        const bool named = !origin || edits.name(t) != opened.name(*origin);
        // Example: the editor adds Food while another writer also adds Food; the name is in the
        // file now but was not when opened, so Joined is reported and the two topics are joined
        // below.
        if (named && findTopic(now, edits.name(t)) && opened.find(edits.name(t)) >= opened.GetCount())
            result.conflicts.push_back({EditConflict::Kind::Joined, edits.name(t), edits.name(t)});
    }

    // Topics of one name are one, at the place of the first.
    std::vector<OutTopic> joined;
    std::unordered_map<std::string, size_t> placeOf;
    for (OutTopic &topic : out) {
        const auto [it, first] = placeOf.try_emplace(topic.name, joined.size());
        if (first) {
            joined.push_back(std::move(topic));
            continue;
        }
        // A later topic of the same name adds its words to the first one, each word once, and raw
        // is dropped so the joined topic is written afresh.
        OutTopic &into = joined[it->second];
        into.words.insert(into.words.end(), topic.words.begin(), topic.words.end());
        into.words = eachOnce(std::move(into.words));
        into.raw.reset();
    }

    for (const Line &line : now.preamble)
        result.text.append(line.whole);
    for (const OutTopic &topic : joined) {
        if (topic.raw) {
            appendPiece(result.text, *topic.raw);
            continue;
        }
        // An empty piece only ends the previous piece's last line when it has no end yet.
        appendPiece(result.text, {});
        appendLine(result.text, topic.header);
        for (const std::string &w : topic.words)
            appendLine(result.text, w);
    }
    return result;
}

QString TopicFile::conflictMessage(const std::vector<EditConflict> &conflicts)
{
    const auto quoted = [](const std::string &name) {
        return QStringLiteral("„") + CodePage::toUnicode(name) + QStringLiteral("“");
    };
    QString text = QStringLiteral("Soubor %1 mezitím změnil jiný program nebo jiná kopie Vokarelu. "
                                  "Aby se nic neztratilo:")
                       .arg(fileName());
    for (const EditConflict &c : conflicts) {
        text += QStringLiteral("\n– ");
        switch (c.kind) {
        case EditConflict::Kind::Recreated:
            // name and opened differ when the topic was renamed in the editor before being
            // recreated.
            if (c.name == c.opened) {
                text += QStringLiteral("Téma %1 mezitím někdo odebral; je znovu uloženo s vašimi slovy.")
                            .arg(quoted(c.name));
            } else {
                text += QStringLiteral("Téma %1 mezitím někdo odebral; je znovu uloženo pod názvem %2 "
                                       "s vašimi slovy.")
                            .arg(quoted(c.opened), quoted(c.name));
            }
            break;
        case EditConflict::Kind::KeptRemoved:
            text += QStringLiteral("Téma %1 mělo být odebráno, ale mezitím dostalo nová slova; zůstává jen s nimi.")
                        .arg(quoted(c.name));
            break;
        case EditConflict::Kind::Joined:
            text += QStringLiteral("Téma %1 mezitím vzniklo i jinde; vaše slova jsou v něm spolu s jeho slovy.")
                        .arg(quoted(c.name));
            break;
        }
    }
    return text;
}

TopicFile::ApplyResult TopicFile::applyTopicEdits(const TopicEdits &edits, const QString &path)
{
    ApplyResult result;
    // Nothing changed in the editor: no lock is taken and nothing is read or written.
    if (!edits.hasEdits())
        return result;
    try {
        // Read, apply and write under one lock: a word filed meanwhile is
        // either in what is read here or filed after this is written.
        const SafeFile::Lock lock(path);
        QByteArray text;
        int cause = lock.error();
        // A missing file is taken as empty text and is created by the write below.
        const bool exists = cause != ENOENT;
        if (!exists)
            cause = 0;  // nothing to lock yet: the file is created
        else if (!cause)
            cause = lock.read(text);
        if (cause) {
            result.ok = false;
            result.error = FileError::readFailed(path, cause);
            return result;
        }
        AppliedEdits applied = applyEditsTo(view(text), edits);
        result.conflicts = std::move(applied.conflicts);
        // When the merge gives back the file's own bytes, the write is skipped; a missing file is
        // written even then.
        if (exists && applied.text == view(text))
            return result;
        if ((cause = SafeFile::writeWhole(path, applied.text)) != 0) {
            result.ok = false;
            result.error = FileError::writeFailed(path, cause);
            result.conflicts.clear();
            return result;
        }
        result.written = true;
    } catch (const std::bad_alloc &) {
        // Running out of memory in the read, the merge or the write is reported as a read failure
        // with ENOMEM.
        result = ApplyResult{false, false, FileError::readFailed(path, ENOMEM), {}};
    }
    return result;
}

LoadOutcome LoadTopicFile(TopicList &list, const QString &path, QString *error)
{
    list.clear();
    QByteArray text;
    const LoadOutcome read = readAll(path, text, error);
    if (read != LoadOutcome::Loaded)
        return read;
    return TopicFile::parseTopics(view(text), list);
}

bool SaveTopicFile(const TopicList &list, const QString &path, QString *error)
{
    return writeLocked(path, TopicFile::formatTopics(list), error);
}

bool TopicFile::appendTopics(const TopicList &added, const QString &path, QString *error)
{
    const SafeFile::Lock lock(path);
    QByteArray text;
    int cause = lock.error();
    if (cause == ENOENT) {
        cause = 0;  // nothing to add to: the file is created
    } else if (!cause && (cause = lock.read(text)) != 0) {
        if (error)
            *error = FileError::readFailed(path, cause);
        return false;
    }
    // The added topics go after the bytes just read, so the rest of the file stays as it was.
    if (!cause)
        cause = SafeFile::writeWhole(path, appendTopicsTo(view(text), added));
    if (cause && error)
        *error = FileError::writeFailed(path, cause);
    return !cause;
}

std::vector<std::string> ReadTopicNames(const QString &path)
{
    const std::optional<QByteArray> text = readAll(path);
    return text ? TopicFile::topicNamesIn(view(*text)) : std::vector<std::string>();
}

std::optional<std::vector<std::string>> ReadTopicWords(std::string_view name, const QString &path)
{
    // nullopt tells a read failure apart from an absent topic, which gives an empty vector.
    const std::optional<QByteArray> text = readAll(path);
    if (!text)
        return std::nullopt;
    return TopicFile::topicWordsIn(view(*text), name);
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
    if (const std::optional<QString> why = TopicFile::unfitForTopicFile(word, true))
        return fail(QStringLiteral("Heslo nelze zařadit pod téma: ") + *why + QLatin1Char('.'));
    // Read, insert and write under one lock: two programs filing words at
    // once each see the other's word.
    const SafeFile::Lock lock(path);
    QByteArray text;
    int cause = lock.error();
    // Here a missing file is a read failure: the word is never filed into a new file.
    if (cause || (cause = lock.read(text)) != 0)
        return fail(FileError::readFailed(path, cause));
    int inserted = 0;
    // The rebuilt text is written even when no topic matched; inserted only decides the result.
    cause = SafeFile::writeWhole(path, TopicFile::insertWord(view(text), name, word, &inserted));
    if (cause)
        return fail(FileError::writeFailed(path, cause));
    if (inserted == 0) {
        return fail(QStringLiteral("Téma %1 v souboru %2 není, heslo nebylo zařazeno.")
                        .arg(CodePage::toUnicode(std::string(name)), FileError::quoted(path)));
    }
    return true;
}
