#include "exporter.h"

#include "text/codepage.h"
#include "text/collation.h"

#include <array>
#include <exception>
#include <initializer_list>
#include <thread>
#include <vector>

namespace {

// What a format writes in place of a byte; null for the byte itself.
using Replacements = std::array<const char *, 256>;

constexpr Replacements replacing(std::initializer_list<std::pair<char, const char *>> pairs)
{
    Replacements r{};
    for (const auto &[c, s] : pairs)
        r[static_cast<unsigned char>(c)] = s;
    return r;
}

constexpr Replacements kTsv = replacing({{'\t', "\\t"}, {'\n', "\\n"}, {'\r', "\\r"}, {'\\', "\\\\"}});
constexpr Replacements kQuoted = replacing({{'"', "\"\""}});
// Markup characters as character references; also tabs, which would end
// the field, and line ends, which HTML would show as blanks.
constexpr Replacements kHtml = replacing(
    {{'&', "&amp;"}, {'<', "&lt;"}, {'>', "&gt;"}, {'"', "&quot;"}, {'\t', "&#9;"}, {'\n', "&#10;"}, {'\r', "&#13;"}});

// Appends the UTF-8 of Windows-1250 `text` with the replacements made.
void appendReplaced(std::string_view text, const Replacements &replacements, std::string &out)
{
    size_t run = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (const char *replacement = replacements[static_cast<unsigned char>(text[i])]) {
            CodePage::appendUtf8(text.substr(run, i - run), out);
            out += replacement;
            run = i + 1;
        }
    }
    CodePage::appendUtf8(text.substr(run), out);
}

// Bytes that make a field quoted: in CSV also every separator that the
// import might find, so that it finds the right one; in Anki's text, whose
// header names its separator, only the tab.
using ByteSet = std::array<bool, 256>;

constexpr ByteSet bytes(std::string_view set)
{
    ByteSet s{};
    for (char c : set)
        s[static_cast<unsigned char>(c)] = true;
    return s;
}

constexpr ByteSet kCsvSpecials = bytes("\"\r\n\t;,");
constexpr ByteSet kAnkiSpecials = bytes("\"\r\n\t");

// Quotes where a reader would otherwise split, join or misread the field,
// also a first field that a reader would take for a header line or XML.
bool needsQuotes(std::string_view field, bool first, const ByteSet &specials)
{
    for (char c : field) {
        if (specials[static_cast<unsigned char>(c)])
            return true;
    }
    return first && (field.starts_with('#') || field.starts_with('<') || field.starts_with("Title:"));
}

void appendQuotable(std::string_view field, bool first, const ByteSet &specials, std::string &out)
{
    if (!needsQuotes(field, first, specials)) {
        CodePage::appendUtf8(field, out);
        return;
    }
    out += '"';
    appendReplaced(field, kQuoted, out);
    out += '"';
}

// Text as Anki's HTML. A blank at either end, which the import trims, and a
// "#" that would start a comment line are written as references too.
void appendHtml(std::string_view text, bool first, std::string &out)
{
    if (!text.empty() && (text.front() == ' ' || (first && text.front() == '#'))) {
        out += text.front() == ' ' ? "&#32;" : "&#35;";
        text.remove_prefix(1);
    }
    const bool blankLast = !text.empty() && text.back() == ' ';
    if (blankLast)
        text.remove_suffix(1);
    appendReplaced(text, kHtml, out);
    if (blankLast)
        out += "&#32;";
}

void appendTsv(const CWordData &entry, std::string &out)
{
    appendReplaced(entry.GetHeadword(), kTsv, out);
    entry.forEachMeaning([&out](std::string_view m) {
        out += '\t';
        appendReplaced(m, kTsv, out);
    });
    out += '\n';
}

void appendCsv(const CWordData &entry, std::string &out)
{
    appendQuotable(entry.GetHeadword(), true, kCsvSpecials, out);
    entry.forEachMeaning([&out](std::string_view m) {
        out += ',';
        appendQuotable(m, false, kCsvSpecials, out);
    });
    out += "\r\n";
}

void appendAnki(const CWordData &entry, bool html, std::string &out)
{
    if (html) {
        appendHtml(entry.GetHeadword(), true, out);
        out += '\t';
        bool next = false;
        entry.forEachMeaning([&](std::string_view m) {
            out += next ? "<br>" : "";
            next = true;
            appendHtml(m, false, out);
        });
    } else {
        appendQuotable(entry.GetHeadword(), true, kAnkiSpecials, out);
        out += '\t';
        std::string joined;
        entry.forEachMeaning([&joined](std::string_view m) {
            joined += joined.empty() ? "" : "; ";
            joined += m;
        });
        appendQuotable(joined, false, kAnkiSpecials, out);
    }
    out += '\n';
}

}  // namespace

std::optional<ExportFormat> Exporter::exportFormatNamed(QStringView name)
{
    if (name == QLatin1String("tsv"))
        return ExportFormat::Tsv;
    if (name == QLatin1String("csv"))
        return ExportFormat::Csv;
    if (name == QLatin1String("anki"))
        return ExportFormat::Anki;
    return std::nullopt;
}

std::string Exporter::preamble(const ExportOptions &options)
{
    std::string out = options.bom ? "\xEF\xBB\xBF" : "";
    if (options.to == ExportFormat::Anki) {
        out += "#separator:tab\n";
        out += options.html ? "#html:true\n" : "#html:false\n";
        out += "#columns:Heslo\tV\xC3\xBDznamy\n";
    }
    return out;
}

void Exporter::appendEntry(const CWordData &entry, const ExportOptions &options, std::string &out)
{
    switch (options.to) {
    case ExportFormat::Tsv: appendTsv(entry, out); break;
    case ExportFormat::Csv: appendCsv(entry, out); break;
    case ExportFormat::Anki: appendAnki(entry, options.html, out); break;
    }
}

bool Exporter::exportWords(const WordMap &words, const ExportOptions &options,
                           const std::function<bool(std::string_view)> &sink)
{
    // Entries lie scattered in memory, and in Czech order they would be
    // visited at random. So the map is walked once in its own order, where
    // memory is fetched ahead, to copy the headwords together for the sort
    // and to write every line; the order is found on another thread
    // meanwhile, and only the finished lines are put in it.
    const size_t n = size_t(words.GetCount());
    std::vector<const CWordData *> entries;
    std::vector<size_t> headStart;
    std::string heads;
    entries.reserve(n);
    headStart.reserve(n + 1);
    words.forEach([&](const CWordData &e) {
        entries.push_back(&e);
        headStart.push_back(heads.size());
        heads += e.GetHeadword();
    });
    headStart.push_back(heads.size());
    std::vector<std::string_view> headwords(n);
    for (size_t i = 0; i < n; ++i)
        headwords[i] = std::string_view(heads).substr(headStart[i], headStart[i + 1] - headStart[i]);

    std::vector<size_t> order;
    std::exception_ptr failed;
    auto sort = [&] {
        try {
            order = Collation::sortOrder(headwords);
        } catch (...) {
            failed = std::current_exception();
        }
    };
    // A thread pays off only where there is much to sort.
    constexpr size_t kThreadFrom = 10000;
    std::thread sorter;
    if (n >= kThreadFrom)
        sorter = std::thread(sort);
    else
        sort();
    struct Join
    {
        std::thread &thread;
        ~Join()
        {
            if (thread.joinable())
                thread.join();
        }
    } join{sorter};

    std::string lines;
    std::vector<size_t> lineStart;
    lineStart.reserve(n + 1);
    constexpr size_t kAhead = 8;
    for (size_t i = 0; i < n; ++i) {
        if (i + kAhead < n)
            entries[i + kAhead]->prefetchMeanings();
        lineStart.push_back(lines.size());
        appendEntry(*entries[i], options, lines);
    }
    lineStart.push_back(lines.size());
    if (sorter.joinable())
        sorter.join();
    if (failed)
        std::rethrow_exception(failed);

    constexpr size_t kChunk = 1 << 16;
    std::string chunk = preamble(options);
    chunk.reserve(2 * kChunk);
    for (size_t k = 0; k < n; ++k) {
        if (k + kAhead < n)
            __builtin_prefetch(lines.data() + lineStart[order[k + kAhead]]);
        const size_t i = order[k];
        chunk.append(lines, lineStart[i], lineStart[i + 1] - lineStart[i]);
        if (chunk.size() >= kChunk) {
            if (!sink(chunk))
                return false;
            chunk.clear();
        }
    }
    return chunk.empty() || sink(chunk);
}
