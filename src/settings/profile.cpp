/*
 * Reads and rewrites single keys of an INI-style settings file as raw bytes. Both directions split
 * the text with splitLines, which keeps each line's own ending, and recognise headers with
 * sectionName and entries with keyValue. valueIn returns the first match, while withValue edits
 * the line list and joins it back, so untouched lines keep their exact bytes. readString and
 * writeString wrap these in a whole-file read and a one-step replace through SafeFile, and they
 * turn an allocation failure into the fallback or into false.
 */
#include "profile.h"

#include "fileio/fileerror.h"
#include "fileio/safefile.h"

#include <cerrno>
#include <new>
#include <optional>
#include <vector>

namespace {

struct Line
{
    std::string text;  // without its line end
    std::string end;   // "\r\n", "\n" or "" for a last line without one
};

std::string_view trim(std::string_view s)
{
    // Carriage return counts as blank too, so a lone CR left inside a line's text never becomes
    // part of a name or value.
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    return s;
}

bool equalNoCase(std::string_view a, std::string_view b)
{
    // Case folding is ASCII-only: bytes outside A–Z, including every byte of a multi-byte UTF-8
    // character, must match exactly.
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = char(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

std::optional<std::string_view> sectionName(std::string_view line)
{
    line = trim(line);
    if (line.empty() || line.front() != '[')
        return std::nullopt;
    line.remove_prefix(1);
    // A header without a closing bracket still counts, and anything after the first ']' is
    // dropped, so "[ Main ] ; note" names "Main".
    const size_t close = line.find(']');
    if (close != std::string_view::npos)
        line = line.substr(0, close);
    return trim(line);
}

// Key and value of a "Key=Value" line.
bool keyValue(std::string_view line, std::string_view &key, std::string_view &value)
{
    const std::string_view t = trim(line);
    // Lines starting with ';' are comments, and a line without '=' is skipped. Only the first '='
    // splits, so "a=b=c" has the value "b=c".
    if (t.empty() || t.front() == ';')
        return false;
    const size_t eq = t.find('=');
    if (eq == std::string_view::npos)
        return false;
    key = trim(t.substr(0, eq));
    value = trim(t.substr(eq + 1));
    return true;
}

std::vector<Line> splitLines(std::string_view data)
{
    std::vector<Line> lines;
    size_t start = 0;
    while (start < data.size()) {
        // Empty input yields no lines, and text ending in a newline yields no empty last line, so
        // joining the lines gives back the same bytes.
        const size_t nl = data.find('\n', start);
        Line line;
        if (nl == std::string_view::npos) {
            line.text.assign(data.substr(start));
            start = data.size();
        } else {
            size_t end = nl;
            line.end = "\n";
            if (end > start && data[end - 1] == '\r') {
                --end;
                line.end = "\r\n";
            }
            line.text.assign(data.substr(start, end - start));
            start = nl + 1;
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool isQuote(char c)
{
    return c == '"' || c == '\'';
}

// The value as a line holds it, so that the reader gives back exactly the
// value: the reader trims blanks and drops one pair of matching quotes.
std::string storedForm(std::string_view value)
{
    // A value with a blank at either end, or wrapped in one pair of matching quotes such as 'a',
    // is wrapped in double quotes. The reader then strips exactly that pair. A value with a quote
    // at only one end is stored bare.
    const bool trimmed = !value.empty() && (isBlank(value.front()) || isBlank(value.back()));
    const bool quoted = value.size() >= 2 && isQuote(value.front()) && value.back() == value.front();
    if (trimmed || quoted)
        return "\"" + std::string(value) + "\"";
    return std::string(value);
}

// Reads the file; nullopt when it is there but cannot be read. A missing
// file reads as an empty one.
std::optional<QByteArray> readAll(const QString &path)
{
    QByteArray data;
    const int error = SafeFile::readWhole(path, data);
    // A missing folder is treated like a missing file, so a write creates the file. Any other read
    // error gives nullopt, which readString turns into the fallback and writeString into false.
    if (error == ENOENT || error == FileError::kNoFolder)
        return QByteArray();
    if (error)
        return std::nullopt;
    return data;
}

std::string_view view(const QByteArray &bytes)
{
    return std::string_view(bytes.constData(), size_t(bytes.size()));
}

}  // namespace

std::string Profile::readString(const QString &file, std::string_view section, std::string_view key,
                                std::string_view fallback)
{
    try {
        const std::optional<QByteArray> data = readAll(file);
        if (data) {
            if (std::optional<std::string> value = valueIn(view(*data), section, key))
                return std::move(*value);
        }
    } catch (const std::bad_alloc &) {
        // A settings file too big for the memory holds nothing of ours.
    }
    return std::string(fallback);
}

std::optional<std::string> Profile::valueIn(std::string_view text, std::string_view section, std::string_view key)
{
    bool inSection = false;
    for (const Line &line : splitLines(text)) {
        if (auto name = sectionName(line.text)) {
            // Each header switches the state, so a key is found in whichever same-named section
            // first holds it. Lines before any header are never matched.
            inSection = equalNoCase(*name, section);
            continue;
        }
        std::string_view k, v;
        if (inSection && keyValue(line.text, k, v) && equalNoCase(k, key)) {
            // Matching quotes around a value are not part of it.
            if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
                v = v.substr(1, v.size() - 2);
            return std::string(v);
        }
    }
    return std::nullopt;
}

std::optional<std::string> Profile::withValue(std::string_view text, std::string_view section, std::string_view key,
                                              std::string_view value)
{
    // A line end would split the entry; the rest of these would make it
    // another section or another key.
    const auto holds = [](std::string_view s, std::string_view bytes) {
        return s.find_first_of(bytes) != std::string_view::npos;
    };
    // Besides line ends, a key with blanks at its ends, an empty key, or one starting with ';' or
    // '[' is refused. The reader would trim such a key, skip it as a comment, or take it for a
    // header.
    if (holds(value, "\r\n") || holds(section, "\r\n]") || holds(key, "\r\n=") || trim(key) != key || key.empty()
        || key.front() == ';' || key.front() == '[')
        return std::nullopt;
    std::vector<Line> lines = splitLines(text);
    // New lines follow the file's style: CRLF when the text is empty or already holds a CRLF
    // anywhere, LF otherwise.
    const std::string eol = (text.empty() || text.find("\r\n") != std::string_view::npos) ? "\r\n" : "\n";
    std::string entry = std::string(key) + "=" + storedForm(value);

    // Index of the section's header, and of the line after its last non-empty line.
    std::optional<size_t> header;
    size_t insertAt = 0;
    bool replaced = false;
    // Scanning stops at the first header after the matching section. Until then insertAt follows
    // the last non-blank line, so a new key lands after the section's entries and before the blank
    // lines that end it. For example, the lines "[A]", "x=1", blank, "[B]" give insertAt 2.
    for (size_t i = 0; i < lines.size(); ++i) {
        if (auto name = sectionName(lines[i].text)) {
            if (header)
                break;
            if (equalNoCase(*name, section)) {
                header = i;
                insertAt = i + 1;
            }
            continue;
        }
        if (!header)
            continue;
        std::string_view k, v;
        if (keyValue(lines[i].text, k, v) && equalNoCase(k, key)) {
            lines[i].text = entry;
            replaced = true;
            break;
        }
        if (!trim(lines[i].text).empty())
            insertAt = i + 1;
    }

    if (!replaced) {
        // A last line without an ending gets one first, so appended text does not join onto it.
        if (!lines.empty() && lines.back().end.empty())
            lines.back().end = eol;
        if (header) {
            lines.insert(lines.begin() + std::ptrdiff_t(insertAt), Line{entry, eol});
        } else {
            // When the section is missing, its header and the entry are appended at the end of the
            // file.
            lines.push_back(Line{"[" + std::string(section) + "]", eol});
            lines.push_back(Line{entry, eol});
        }
    }

    std::string bytes;
    for (const Line &line : lines) {
        bytes += line.text;
        bytes += line.end;
    }
    return bytes;
}

bool Profile::writeString(const QString &file, std::string_view section, std::string_view key, std::string_view value)
{
    try {
        const std::optional<QByteArray> data = readAll(file);
        if (!data)
            return false;
        const std::optional<std::string> text = withValue(view(*data), section, key, value);
        // Nothing is written when withValue refuses, so the old file stays as it was.
        return text && SafeFile::writeWhole(file, *text) == 0;
    } catch (const std::bad_alloc &) {
        return false;
    }
}
