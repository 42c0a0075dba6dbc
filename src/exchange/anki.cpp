/*
 * Reads the header block at the top of an Anki text export and turns Anki's HTML fields into plain
 * pieces of text. readHeader walks the lines that start with "#": it takes known "#key:value"
 * lines, records the separator, the html flag and the columns to drop, and counts every other such
 * line as a comment. htmlToText scans a field once. It drops tags, starts a new piece at line-like
 * tags, turns entities into code page bytes through SourceText::codePageOf, and trims blanks at
 * each piece's ends through Piece.
 */
#include "anki.h"

#include "exchange/delimited.h"
#include "exchange/sourcetext.h"

#include <algorithm>
#include <cctype>

namespace {

// The header keys that Anki writes or reads, without the colon.
constexpr std::string_view kKeys[] = {
    "separator",       "html",        "tags",        "columns",     "notetype", "deck", "if matches",
    "notetype column", "deck column", "tags column", "guid column",
};

// Only spaces and tabs are trimmed.
std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

std::string lower(std::string_view s)
{
    std::string out(s);
    for (char &c : out)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// "#key:value": the known key and the value, or nothing.
std::optional<std::pair<std::string, std::string_view>> headerLine(std::string_view line)
{
    // The key lies between "#" and the first colon, trimmed and lower-cased: "# Separator :tab"
    // gives "separator" and "tab". An unknown key gives nothing, so the line reads as a comment.
    if (line.empty() || line.front() != '#')
        return std::nullopt;
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos)
        return std::nullopt;
    const std::string key = lower(trimmed(line.substr(1, colon - 1)));
    if (std::find(std::begin(kKeys), std::end(kKeys), key) == std::end(kKeys))
        return std::nullopt;
    return std::make_pair(key, trimmed(line.substr(colon + 1)));
}

// Names are matched in any case, and a single other character stands for itself: "|" gives '|',
// while a lone quote is refused.
std::optional<char> separatorNamed(std::string_view value)
{
    static const std::pair<std::string_view, char> names[] = {
        {"tab", '\t'}, {"comma", ','}, {"semicolon", ';'}, {"space", ' '}, {"pipe", '|'}, {"colon", ':'},
    };
    const std::string name = lower(value);
    for (const auto &[n, c] : names) {
        if (name == n)
            return c;
    }
    // A character of its own, but none that ends a line or opens a quote.
    if (value.size() == 1 && value[0] != '"' && value[0] != '\r' && value[0] != '\n' && value[0] != '\0')
        return value[0];
    if (value.empty())
        return '\t';  // "#separator:\t" with the tab trimmed away
    return std::nullopt;
}

struct Line
{
    std::string_view text;
    qsizetype next;  // offset of the line after it
};

Line lineAt(QByteArrayView text, qsizetype offset)
{
    // The line's text stops before its line end; next is where the following line starts.
    const RowReader::LineEnd end = RowReader::endOfLine(text, offset);
    return Line{std::string_view(text.data() + offset, size_t(end.end - offset)), end.next};
}

}  // namespace

bool Anki::startsWithHeader(QByteArrayView text)
{
    // Only the first line decides.
    return headerLine(lineAt(text, 0).text).has_value();
}

std::optional<ImportProblem> Anki::readHeader(QByteArrayView text, Header &out)
{
    // Cleared first, so nothing from an earlier read remains.
    out = Header{};
    qsizetype offset = 0;
    // Header lines and comments: every line that starts with "#".
    while (offset < text.size() && text[offset] == '#') {
        const Line line = lineAt(text, offset);
        // Counted before any check, so a problem reports the 1-based number of the line that
        // caused it.
        ++out.lines;
        if (const auto header = headerLine(line.text)) {
            const auto &[key, value] = *header;
            if (key == "separator") {
                const std::optional<char> sep = separatorNamed(value);
                if (!sep)
                    return ImportProblem{out.lines, QStringLiteral("neznámý oddělovač polí „%1“")
                                                        .arg(QString::fromUtf8(value.data(), qsizetype(value.size())))};
                out.separator = *sep;
            } else if (key == "html") {
                // Any value other than "true", in any case, leaves html off.
                out.html = lower(value) == "true";
            } else if (key.size() > 7 && key.compare(key.size() - 7, 7, " column") == 0) {
                bool ok = false;
                const int column = QByteArrayView(value.data(), qsizetype(value.size())).toInt(&ok);
                if (!ok || column < 1)
                    return ImportProblem{out.lines, QStringLiteral("číslo sloupce musí být kladné celé číslo")};
                out.dropped.push_back(size_t(column - 1));
            }
        }
        offset = line.next;
    }
    // The rows start at the first line that does not begin with "#".
    out.end = offset;
    return std::nullopt;
}

namespace {

bool blank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Tag name at the start of `tag` ("<br/>", "</div >"), lower-case.
std::string tagName(std::string_view tag)
{
    // Starts after "<" and skips a "/": "</div >" gives "div", while "<!--" gives an empty name.
    size_t i = 1;
    if (i < tag.size() && tag[i] == '/')
        ++i;
    std::string name;
    while (i < tag.size() && std::isalnum(static_cast<unsigned char>(tag[i])))
        name += char(std::tolower(static_cast<unsigned char>(tag[i++])));
    return name;
}

bool separatesPieces(const std::string &name)
{
    return name == "br" || name == "div" || name == "p" || name == "li";
}

// The character of an entity such as "&amp;" or "&#269;", without "&" and ";".
std::optional<char32_t> entity(std::string_view name)
{
    static const std::pair<std::string_view, char32_t> named[] = {
        {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}, {"nbsp", 0xA0},
    };
    for (const auto &[n, c] : named) {
        if (name == n)
            return c;
    }
    if (name.size() < 2 || name[0] != '#')
        return std::nullopt;
    const bool hex = name[1] == 'x' || name[1] == 'X';
    const QByteArrayView digits(name.data() + (hex ? 2 : 1), qsizetype(name.size()) - (hex ? 2 : 1));
    bool ok = false;
    const uint c = digits.toUInt(&ok, hex ? 16 : 10);
    // Rejects empty digits, a first character that is not a digit (such as a sign), zero, values
    // past the Unicode range and surrogates. "#x41" gives 'A'.
    if (!ok || digits.isEmpty() || !std::isxdigit(static_cast<unsigned char>(digits[0])) || c == 0 || c > 0x10FFFF
        || (c >= 0xD800 && c <= 0xDFFF))
        return std::nullopt;
    return char32_t(c);
}

// One piece being built: bytes whose blanks at either end can go, except
// those that an entity wrote on purpose.
class Piece
{
public:
    // Blanks before the first text are dropped; later ones are kept but fall after m_end until
    // more text follows, so finish trims them: "  a b  " gives "a b".
    void blank(char c)
    {
        if (m_begin != std::string::npos)
            m_text += c;
    }
    void text(std::string_view s)
    {
        if (m_begin == std::string::npos)
            m_begin = m_text.size();
        m_text += s;
        m_end = m_text.size();
    }
    void finish(std::vector<std::string> &pieces)
    {
        if (m_begin != std::string::npos)
            pieces.push_back(m_text.substr(m_begin, m_end - m_begin));
        m_text.clear();
        m_begin = std::string::npos;
        m_end = 0;
    }

private:
    std::string m_text;
    size_t m_begin = std::string::npos;
    size_t m_end = 0;
};

}  // namespace

std::optional<QString> Anki::htmlToText(std::string_view html, std::vector<std::string> &pieces)
{
    Piece piece;
    // Once no ">" follows, none follows any later "<": not looked for again,
    // so that a field of many "<" costs no more than its length.
    bool closes = true;
    for (size_t i = 0; i < html.size();) {
        const char c = html[i];
        // "<" counts as a tag only before a letter, "/" or "!": in "a < b" it stays as text.
        if (c == '<' && closes && i + 1 < html.size()
            && (std::isalpha(static_cast<unsigned char>(html[i + 1])) || html[i + 1] == '/' || html[i + 1] == '!')) {
            const size_t close = html.find('>', i);
            closes = close != std::string_view::npos;
            if (closes) {
                if (separatesPieces(tagName(html.substr(i, close - i))))
                    piece.finish(pieces);
                i = close + 1;
                continue;
            }
        }
        if (c == '&') {
            // Entities are short: the ";" is looked for nearby only.
            const size_t semi = html.substr(i, 12).find(';');
            if (semi != std::string_view::npos) {
                // An unknown entity falls through, and its "&" is kept as text.
                if (const std::optional<char32_t> ch = entity(html.substr(i + 1, semi - 1))) {
                    if (*ch == 0xA0) {
                        piece.blank(' ');  // a space typed in Anki's editor
                    } else if (*ch == '\n' || *ch == '\r') {
                        piece.finish(pieces);  // a line break, as <br> is
                    } else {
                        std::string byte;
                        // A reason from codePageOf ends the conversion and is returned to the
                        // caller.
                        if (const std::optional<QString> why = SourceText::codePageOf(QString::fromUcs4(&*ch, 1), byte))
                            return why;
                        piece.text(byte);
                    }
                    i += semi + 1;
                    continue;
                }
            }
        }
        if (c == '\r' && i + 1 < html.size() && html[i + 1] == '\n')
            ++i;  // CR LF: one blank
        else if (blank(c))
            piece.blank(c == '\r' || c == '\n' ? ' ' : c);
        else
            piece.text(html.substr(i, 1));
        ++i;
    }
    // The last piece is ended here; a field with no text gives no pieces.
    piece.finish(pieces);
    return std::nullopt;
}
