#include "importer.h"

#include "exchange/anki.h"
#include "exchange/delimited.h"
#include "exchange/kvtml.h"
#include "exchange/sourcetext.h"
#include "fileio/fileerror.h"
#include "fileio/safefile.h"
#include "topics/topicfile.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace {

QString missingHeadword()
{
    return QStringLiteral("chybí heslo");
}

// Puts entries into the map in the order given. Each waits a few entries
// before it goes in, so that its bucket and chain come from memory meanwhile:
// a large dictionary's buckets are far beyond any cache.
class Inserter
{
public:
    explicit Inserter(WordMap &words)
        : m_words(words)
    {}

    void add(CWordData &&entry)
    {
        if (m_waiting == kAhead)
            insertOldest();
        Pending &slot = m_pending[(m_first + m_waiting) % kAhead];
        slot.entry = std::move(entry);
        slot.hash = WordMap::HashKey(slot.entry.GetHeadword());
        m_words.prefetchBucket(slot.hash);
        ++m_waiting;
        if (m_waiting > kAhead / 2)
            m_words.prefetchChain(m_pending[(m_first + m_waiting - kAhead / 2) % kAhead].hash);
    }

    void flush()
    {
        while (m_waiting)
            insertOldest();
    }

private:
    static constexpr size_t kAhead = 16;
    struct Pending
    {
        CWordData entry;
        uint32_t hash = 0;
    };

    void insertOldest()
    {
        Pending &p = m_pending[m_first];
        m_words.SetAt(p.entry.GetHeadword(), p.hash, std::move(p.entry));
        m_first = (m_first + 1) % kAhead;
        --m_waiting;
    }

    WordMap &m_words;
    std::array<Pending, kAhead> m_pending;
    size_t m_first = 0;
    size_t m_waiting = 0;
};

bool blank(char c)
{
    return c == ' ' || c == '\t' || c == '\xA0';  // 0xA0: the no-break space of Windows-1250
}

// Blanks at the ends would make "pes " a headword of its own that looks
// exactly like "pes", and a meaning that a typed answer never matches.
std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    return s;
}

bool holdsLineEnd(std::string_view text)
{
    // Rare, and memchr is fast where a loop over each byte for either is not.
    return std::memchr(text.data(), '\n', text.size()) || std::memchr(text.data(), '\r', text.size());
}

// Calls `f` with each line of `text`: LF, CR LF and a lone CR end one.
template<typename F>
void forEachLine(std::string_view text, F &&f)
{
    if (text.empty() || !holdsLineEnd(text)) {
        f(text);
        return;
    }
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n' && text[i] != '\r')
            continue;
        f(text.substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    f(text.substr(start));
}

// Turns rows or entries into dictionary entries: the first cell the
// headword, the others its meanings. Every text loses its blanks at either
// end, and empty meanings are dropped.
class Collector
{
public:
    // With `lineBreaks`, a line break in a cell (which only quotes or XML
    // can hold) separates meanings, and in the headword stands for a blank:
    // the meaning pane and the word list show one line each.
    Collector(WordMap &words, const std::string &split, bool html, bool lineBreaks)
        : m_inserter(words)
        , m_split(split)
        , m_html(html)
        , m_lineBreaks(lineBreaks)
    {}

    // The entries still waiting go into the map.
    void finish() { m_inserter.flush(); }

    // Takes the cells (which it may change); the reason when they cannot be
    // an entry. Rows without any text are passed over.
    std::optional<QString> add(std::vector<std::string> &cells, size_t count)
    {
        if (count == 0)
            return std::nullopt;
        if (m_html) {
            if (const std::optional<QString> why = fromHtml(cells, count))
                return why;
        }
        m_parts.clear();
        size_t bytes = 0;
        for (size_t i = 1; i < count; ++i)
            appendMeanings(cells[i], bytes);
        const std::string_view headword = headwordOf(cells[0]);
        if (headword.empty())
            return m_parts.empty() ? std::nullopt : std::optional<QString>(missingHeadword());
        CWordData entry;
        entry.setHeadword(std::string(headword));
        entry.reserveMeaningBytes(bytes);
        for (std::string_view m : m_parts)
            entry.appendMeaning(m);
        m_inserter.add(std::move(entry));
        return std::nullopt;
    }

private:
    std::string_view headwordOf(std::string &cell)
    {
        if (!m_lineBreaks || cell.empty() || !holdsLineEnd(cell))
            return trimmed(cell);
        std::string joined;
        forEachLine(cell, [&joined](std::string_view line) {
            line = trimmed(line);
            if (!line.empty())
                joined.append(joined.empty() ? "" : " ").append(line);
        });
        cell = std::move(joined);
        return cell;
    }

    // The meanings of one cell, as views into it, onto m_parts; `bytes`
    // grows by what they take in an entry.
    void appendMeanings(std::string_view cell, size_t &bytes)
    {
        auto take = [&](std::string_view part) {
            part = trimmed(part);
            if (!part.empty()) {
                m_parts.push_back(part);
                bytes += CWordData::packedSize(part.size());
            }
        };
        auto split = [&](std::string_view line) {
            if (m_split.empty()) {
                take(line);
                return;
            }
            size_t start = 0;
            for (;;) {
                const size_t at = line.find(m_split, start);
                take(line.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
                if (at == std::string_view::npos)
                    break;
                start = at + m_split.size();
            }
        };
        if (m_lineBreaks)
            forEachLine(cell, split);
        else
            split(cell);
    }

    // HTML cells to text: the headword's pieces joined by a blank, each
    // meaning cell's pieces meanings of their own.
    std::optional<QString> fromHtml(std::vector<std::string> &cells, size_t &count)
    {
        m_meanings.clear();
        std::vector<std::string> pieces;
        if (const std::optional<QString> why = Anki::htmlToText(cells[0], pieces))
            return why;
        std::string headword;
        for (const std::string &p : pieces)
            headword += (headword.empty() ? "" : " ") + p;
        for (size_t i = 1; i < count; ++i) {
            pieces.clear();
            if (const std::optional<QString> why = Anki::htmlToText(cells[i], pieces))
                return why;
            for (std::string &p : pieces)
                m_meanings.push_back(std::move(p));
        }
        count = 1 + m_meanings.size();
        if (cells.size() < count)
            cells.resize(count);
        cells[0] = std::move(headword);
        std::move(m_meanings.begin(), m_meanings.end(), cells.begin() + 1);
        return std::nullopt;
    }

    Inserter m_inserter;
    const std::string &m_split;
    bool m_html;
    bool m_lineBreaks;
    std::vector<std::string> m_meanings;
    std::vector<std::string_view> m_parts;
};

// The KDE trainers' CSV export: "Title:" and the separator, then the title;
// "Author:" the same; then rows without quoting.
bool startsAsTrainerExport(QByteArrayView text)
{
    return text.startsWith("Title:");
}

// The rows of delimited text and how they are read.
struct Table
{
    RowReader::Dialect dialect;
    qsizetype offset = 0;  // where the rows start
    qsizetype line = 1;
    bool html = false;
    std::vector<size_t> dropped;  // Anki's columns that are not fields
};

char csvSeparator(QByteArrayView text, qsizetype offset)
{
    const char sep = RowReader::detectSeparator(text, offset);
    return sep ? sep : ',';
}

std::optional<ImportProblem> describeTable(QByteArrayView text, ImportFormat format, Table &table)
{
    if (format == ImportFormat::Anki || (format == ImportFormat::Auto && Anki::startsWithHeader(text))) {
        Anki::Header header;
        if (std::optional<ImportProblem> problem = Anki::readHeader(text, header))
            return problem;
        table.offset = header.end;
        table.line = header.lines + 1;
        table.html = header.html;
        table.dropped = std::move(header.dropped);
        table.dialect = {header.separator ? header.separator : csvSeparator(text, table.offset),
                         RowReader::Quoting::Rfc4180};
        return std::nullopt;
    }
    if (format != ImportFormat::Tsv && startsAsTrainerExport(text)) {
        const char named = text.size() > 6 ? text[6] : '\0';
        table.offset = RowReader::endOfLine(text, 0).next;
        table.line = 2;
        if (text.sliced(table.offset).startsWith("Author:")) {
            table.offset = RowReader::endOfLine(text, table.offset).next;
            table.line = 3;
        }
        const bool known = named == '\t' || named == ';' || named == ',';
        table.dialect = {known ? named : csvSeparator(text, table.offset), RowReader::Quoting::None};
        return std::nullopt;
    }
    if (format == ImportFormat::Tsv) {
        table.dialect = {'\t', RowReader::Quoting::Backslash};
        return std::nullopt;
    }
    const char sep = RowReader::detectSeparator(text);
    if (format == ImportFormat::Auto && (sep == '\t' || sep == '\0') && RowReader::isOwnTsv(text))
        table.dialect = {'\t', RowReader::Quoting::Backslash};
    else
        table.dialect = {sep ? sep : format == ImportFormat::Csv ? ',' : '\t', RowReader::Quoting::Rfc4180};
    return std::nullopt;
}

// Drops Anki's columns of note type, deck, tags and GUID from a row.
void dropColumns(RowReader::Row &row, const std::vector<size_t> &dropped)
{
    size_t kept = 0;
    for (size_t i = 0; i < row.count; ++i) {
        if (std::find(dropped.begin(), dropped.end(), i) != dropped.end())
            continue;
        if (kept != i)
            std::swap(row.cells[kept], row.cells[i]);
        ++kept;
    }
    row.count = kept;
}

std::optional<ImportProblem> readTable(const SourceText &text, const Table &table, const ImportOptions &options,
                                       const std::string &split, WordMap &words)
{
    words.InitHashTable(WordMap::bucketCountFor(
        int(std::min<qsizetype>(RowReader::countLines(text.bytes(), table.offset), INT_MAX / 2))));
    RowReader reader(text, table.dialect, table.offset, table.line);
    // Only quotes put a line break into a cell; our TSV's \n is a meaning's own.
    Collector collector(words, split, table.html, table.dialect.quoting == RowReader::Quoting::Rfc4180);
    RowReader::Row row;
    bool header = options.skipHeader;
    while (reader.next(row, !header)) {
        if (!table.dropped.empty())
            dropColumns(row, table.dropped);
        if (header) {
            // The first row that holds anything names the columns.
            header = std::all_of(row.cells.begin(), row.cells.begin() + qsizetype(row.count),
                                 [](const std::string &c) { return c.empty(); });
            continue;
        }
        if (const std::optional<QString> why = collector.add(row.cells, row.count))
            return ImportProblem{row.line, *why};
    }
    collector.finish();
    return reader.error();
}

std::optional<ImportProblem> readKvtml(QByteArrayView data, const std::string &split, WordMap &words,
                                       TopicList *lessons)
{
    Kvtml::Document doc;
    if (std::optional<ImportProblem> problem = Kvtml::read(data, doc))
        return problem;
    words.InitHashTable(WordMap::bucketCountFor(int(std::min<size_t>(doc.entries.size(), INT_MAX / 2))));
    Collector collector(words, split, false, true);
    QHash<QString, std::string> headwords;  // by entry id
    std::vector<std::string> cells(2);
    for (const Kvtml::Entry &e : doc.entries) {
        cells[0].clear();
        cells[1].clear();
        std::optional<QString> why = SourceText::codePageOf(e.headword, cells[0]);
        if (!why)
            why = SourceText::codePageOf(e.meaning, cells[1]);
        if (!why)
            headwords.insert(e.id, cells[0]);
        if (!why)
            why = collector.add(cells, 2);
        if (why)
            return ImportProblem{e.line, *why};
    }
    collector.finish();
    if (!lessons)
        return std::nullopt;
    for (const Kvtml::Lesson &lesson : doc.lessons) {
        std::vector<std::string> filed;
        for (const auto &[id, line] : lesson.entries) {
            const auto found = headwords.constFind(id);
            if (found == headwords.constEnd() || found->empty())
                continue;
            if (const std::optional<QString> why = TopicFile::unfitForTopicFile(*found, true))
                return ImportProblem{line, *why};
            filed.push_back(*found);
        }
        if (filed.empty())
            continue;
        std::string name;
        std::optional<QString> why = SourceText::codePageOf(lesson.name, name);
        if (!why)
            why = TopicFile::unfitForTopicFile(name, false);
        if (why)
            return ImportProblem{lesson.entries.front().second, QStringLiteral("název lekce: ") + *why};
        lessons->setWords(lessons->addTopic(std::move(name)), std::move(filed));
    }
    return std::nullopt;
}

}  // namespace

std::optional<ImportFormat> Importer::formatNamed(QStringView name)
{
    static const std::pair<const char *, ImportFormat> names[] = {
        {"tsv", ImportFormat::Tsv},
        {"csv", ImportFormat::Csv},
        {"anki", ImportFormat::Anki},
        {"kvtml", ImportFormat::Kvtml},
    };
    for (const auto &[n, f] : names) {
        if (name == QLatin1String(n))
            return f;
    }
    return std::nullopt;
}

QString ImportError::message() const
{
    if (line == 0)
        return what;
    return FileError::quoted(file) + QStringLiteral(", řádek ") + QString::number(line) + QStringLiteral(": ") + what
           + QLatin1Char('.');
}

std::optional<ImportError> Importer::importFile(const QString &path, WordMap &words, TopicList *lessons,
                                                const ImportOptions &options)
{
    QByteArray data;
    if (const int cause = SafeFile::readWhole(path, data)) {
        words.RemoveAll();
        if (lessons)
            lessons->clear();
        return ImportError{path, 0, FileError::readFailed(path, cause)};
    }
    return importText(data, path, words, lessons, options);
}

std::optional<ImportError> Importer::importText(QByteArrayView data, const QString &name, WordMap &words,
                                                TopicList *lessons, const ImportOptions &options)
{
    words.RemoveAll();
    if (lessons)
        lessons->clear();
    std::string split;
    if (const std::optional<QString> why = SourceText::codePageOf(options.split, split))
        return ImportError{name, 0, QStringLiteral("Oddělovač významů: ") + *why + QLatin1Char('.')};

    std::optional<ImportProblem> problem;
    SourceText text;
    problem = text.decode(data);
    if (!problem) {
        const ImportFormat format =
            options.from == ImportFormat::Auto && Kvtml::startsAsXml(text.bytes()) ? ImportFormat::Kvtml : options.from;
        if (format == ImportFormat::Kvtml) {
            // The XML names its own encoding.
            problem = readKvtml(data, split, words, lessons);
        } else {
            Table table;
            problem = describeTable(text.bytes(), format, table);
            if (!problem)
                problem = readTable(text, table, options, split, words);
        }
    }
    if (!problem)
        return std::nullopt;
    words.RemoveAll();
    if (lessons)
        lessons->clear();
    return ImportError{name, problem->line, problem->what};
}

Importer::Added Importer::addImported(WordMap &words, const WordMap &imported)
{
    // Sized for the whole, as a reopened file would be, so chains stay short.
    const unsigned buckets =
        WordMap::bucketCountFor(int(std::min<qint64>(qint64(words.GetCount()) + imported.GetCount(), INT_MAX / 2)));
    if (buckets > words.getHashTableSize())
        words.InitHashTable(buckets);
    Added result;
    std::unordered_set<std::string_view> present;
    imported.forEach([&](const CWordData &entry) {
        const CWordData *old = words.find(entry.GetHeadword());
        if (!old) {
            words.SetAt(entry.GetHeadword(), entry);
            ++result.added;
            return;
        }
        present.clear();
        std::vector<std::string_view> meanings;
        size_t bytes = 0;
        auto keep = [&](std::string_view m) {
            meanings.push_back(m);
            bytes += CWordData::packedSize(m.size());
        };
        old->forEachMeaning([&](std::string_view m) {
            present.insert(m);
            keep(m);
        });
        const size_t own = meanings.size();
        entry.forEachMeaning([&](std::string_view m) {
            if (present.insert(m).second)
                keep(m);
        });
        if (meanings.size() == own)
            return;
        CWordData extended;
        extended.setHeadword(entry.GetHeadword());
        extended.reserveMeaningBytes(bytes);
        for (std::string_view m : meanings)
            extended.appendMeaning(m);
        words.SetAt(entry.GetHeadword(), std::move(extended));
        ++result.extended;
    });
    return result;
}
