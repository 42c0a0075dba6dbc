#include "exporter.h"

#include "dictionary/codepage.h"
#include "dictionary/collation.h"

#include <vector>

namespace exchange {
namespace {

// Appends the UTF-8 of Windows-1250 `text`, writing the bytes that `escape`
// names (non-null) as it says, the rest through the code page's table.
template<typename Escape>
void appendEscaped(std::string_view text, std::string &out, Escape &&escape)
{
    size_t run = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (const char *replacement = escape(text[i], i, text.size())) {
            codepage::appendUtf8(text.substr(run, i - run), out);
            out += replacement;
            run = i + 1;
        }
    }
    codepage::appendUtf8(text.substr(run), out);
}

const char *tsvEscape(char c, size_t, size_t)
{
    switch (c) {
    case '\t': return "\\t";
    case '\n': return "\\n";
    case '\r': return "\\r";
    case '\\': return "\\\\";
    default: return nullptr;
    }
}

// Bytes that make a field quoted: in CSV also every separator that the
// import might find, so that it finds the right one; in Anki's text, whose
// header names its separator, only the tab.
constexpr std::string_view kCsvSpecials = "\"\r\n\t;,";
constexpr std::string_view kAnkiSpecials = "\"\r\n\t";

// Quotes where a reader would otherwise split, join or misread the field,
// also a first field that a reader would take for a header line or XML.
bool needsQuotes(std::string_view field, bool first, std::string_view specials)
{
    if (field.find_first_of(specials) != std::string_view::npos)
        return true;
    return first && (field.starts_with('#') || field.starts_with('<') || field.starts_with("Title:"));
}

void appendQuotable(std::string_view field, bool first, std::string_view specials, std::string &out)
{
    if (!needsQuotes(field, first, specials)) {
        codepage::appendUtf8(field, out);
        return;
    }
    out += '"';
    appendEscaped(field, out, [](char c, size_t, size_t) { return c == '"' ? "\"\"" : nullptr; });
    out += '"';
}

// Text as Anki's HTML: markup characters and what the import would take
// for a break or trim are written as character references, so the field
// reads back as it was.
void appendHtml(std::string_view text, bool first, std::string &out)
{
    appendEscaped(text, out, [first](char c, size_t i, size_t size) -> const char * {
        switch (c) {
        case '&': return "&amp;";
        case '<': return "&lt;";
        case '>': return "&gt;";
        case '"': return "&quot;";
        case '\t': return "&#9;";
        case '\n': return "&#10;";
        case '\r': return "&#13;";
        case ' ': return i == 0 || i + 1 == size ? "&#32;" : nullptr;
        case '#': return first && i == 0 ? "&#35;" : nullptr;
        default: return nullptr;
        }
    });
}

void appendTsv(const CWordData &entry, std::string &out)
{
    appendEscaped(entry.GetHeadword(), out, tsvEscape);
    entry.ForEachMeaning([&out](std::string_view m) {
        out += '\t';
        appendEscaped(m, out, tsvEscape);
    });
    out += '\n';
}

void appendCsv(const CWordData &entry, std::string &out)
{
    appendQuotable(entry.GetHeadword(), true, kCsvSpecials, out);
    entry.ForEachMeaning([&out](std::string_view m) {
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
        entry.ForEachMeaning([&](std::string_view m) {
            out += next ? "<br>" : "";
            next = true;
            appendHtml(m, false, out);
        });
    } else {
        appendQuotable(entry.GetHeadword(), true, kAnkiSpecials, out);
        out += '\t';
        std::string joined;
        entry.ForEachMeaning([&joined](std::string_view m) {
            joined += joined.empty() ? "" : "; ";
            joined += m;
        });
        appendQuotable(joined, false, kAnkiSpecials, out);
    }
    out += '\n';
}

} // namespace

std::optional<ExportFormat> ExportFormatNamed(QStringView name)
{
    if (name == QLatin1String("tsv"))
        return ExportFormat::Tsv;
    if (name == QLatin1String("csv"))
        return ExportFormat::Csv;
    if (name == QLatin1String("anki"))
        return ExportFormat::Anki;
    return std::nullopt;
}

std::string Preamble(const ExportOptions &options)
{
    std::string out = options.bom ? "\xEF\xBB\xBF" : "";
    if (options.to == ExportFormat::Anki) {
        out += "#separator:tab\n";
        out += options.html ? "#html:true\n" : "#html:false\n";
        out += "#columns:Heslo\tV\xC3\xBDznamy\n";
    }
    return out;
}

void AppendEntry(const CWordData &entry, const ExportOptions &options, std::string &out)
{
    switch (options.to) {
    case ExportFormat::Tsv: appendTsv(entry, out); break;
    case ExportFormat::Csv: appendCsv(entry, out); break;
    case ExportFormat::Anki: appendAnki(entry, options.html, out); break;
    }
}

bool Export(const WordMap &words, const ExportOptions &options, const std::function<bool(std::string_view)> &sink)
{
    std::vector<const CWordData *> entries;
    std::vector<std::string_view> headwords;
    entries.reserve(size_t(words.GetCount()));
    headwords.reserve(size_t(words.GetCount()));
    words.ForEach([&](const CWordData &e) {
        entries.push_back(&e);
        headwords.emplace_back(e.GetHeadword());
    });
    constexpr size_t kChunk = 1 << 16;
    std::string chunk = Preamble(options);
    chunk.reserve(2 * kChunk);
    for (size_t i : collation::sortOrder(headwords)) {
        AppendEntry(*entries[i], options, chunk);
        if (chunk.size() >= kChunk) {
            if (!sink(chunk))
                return false;
            chunk.clear();
        }
    }
    return chunk.empty() || sink(chunk);
}

} // namespace exchange
