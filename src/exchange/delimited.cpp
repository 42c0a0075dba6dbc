/*
 * Splits delimited text into rows of cells, one row per call to next, walking raw pointers over
 * the bytes of a SourceText. readCell picks a plain, backslash-escaped or quoted reading by the
 * dialect, and convert passes each cell through the SourceText's control-character check and
 * code-page conversion, unless the row is only passed over. The reader tracks the current line, so
 * a fault names the line where its cell starts or where the offending character lies; the first
 * fault stops the reader for good. Static helpers, usable without a reader, guess the separator,
 * tell our TSV from CSV, find line ends and count lines.
 */
#include "delimited.h"

#include "exchange/sourcetext.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

bool lineEnd(char c)
{
    return c == '\n' || c == '\r';
}

// Line ends in [p, end): LF, CR LF and a lone CR count one each.
qsizetype lineEndsIn(const char *p, const char *end)
{
    // A CR counts only when no LF follows it inside the range, so "a\r\nb\rc" gives 2.
    qsizetype n = 0;
    for (; p < end; ++p) {
        if (*p == '\n' || (*p == '\r' && (p + 1 == end || p[1] != '\n')))
            ++n;
    }
    return n;
}

// Past the line end at p (CR LF is one).
const char *skipLineEnd(const char *p, const char *end)
{
    // The caller must pass p < end pointing at a line end; a CR as the last byte returns end.
    if (*p == '\r' && p + 1 < end && p[1] == '\n')
        ++p;
    return p + 1;
}

}  // namespace

// The text is held by reference and m_p points into its bytes, so the SourceText must outlive the
// reader; offset must lie within it.
RowReader::RowReader(const SourceText &text, Dialect dialect, qsizetype offset, qsizetype line)
    : m_text(text)
    , m_p(text.bytes().data() + offset)
    , m_end(text.bytes().data() + text.bytes().size())
    , m_dialect(dialect)
    , m_line(line)
{}

bool RowReader::fail(qsizetype line, const QString &what)
{
    // Returns false so that callers can end with return fail(...).
    m_error = ImportProblem{line, what};
    return false;
}

bool RowReader::next(Row &row, bool convert)
{
    // Once an error is stored every later call returns false; text ending in a line end yields no
    // empty last row.
    if (m_error || m_p == m_end)
        return false;
    m_convert = convert;
    row.count = 0;
    row.line = m_line;
    for (;;) {
        // Cells are only ever added, never removed, so each string keeps its capacity from row to
        // row.
        if (row.count == row.cells.size())
            row.cells.emplace_back();
        std::string &cell = row.cells[row.count];
        cell.clear();
        if (!readCell(cell))
            return false;
        ++row.count;
        if (m_p == m_end)
            return true;
        if (*m_p == m_dialect.separator) {
            ++m_p;
            continue;
        }
        // readCell stops only at a separator, a line end or the end, so this byte is a line end.
        m_p = skipLineEnd(m_p, m_end);
        ++m_line;
        return true;
    }
}

bool RowReader::convert(std::string_view raw, std::string &out)
{
    if (!m_convert) {
        out.append(raw);
        return true;
    }
    if (const auto control = m_text.findControl(raw)) {
        // A quoted cell may span lines: the line of the character itself.
        return fail(m_line + lineEndsIn(raw.data(), raw.data() + control->first), control->second);
    }
    if (const std::optional<QString> why = m_text.appendCodePage(raw, out))
        return fail(m_line, *why);
    return true;
}

bool RowReader::readCell(std::string &out)
{
    const char sep = m_dialect.separator;
    if (m_dialect.quoting == Quoting::Rfc4180 && m_p < m_end && *m_p == '"')
        return readQuoted(out);
    const char *start = m_p;
    while (m_p < m_end && *m_p != sep && !lineEnd(*m_p))
        ++m_p;
    if (m_dialect.quoting != Quoting::Backslash)
        return convert(std::string_view(start, size_t(m_p - start)), out);

    // Runs between backslashes are converted; escapes are appended as their ASCII bytes after
    // conversion.
    for (const char *p = start; p < m_p;) {
        const auto *slash = static_cast<const char *>(std::memchr(p, '\\', size_t(m_p - p)));
        const char *runEnd = slash ? slash : m_p;
        if (!convert(std::string_view(p, size_t(runEnd - p)), out))
            return false;
        if (!slash)
            break;
        const char escaped = slash + 1 < m_p ? slash[1] : '\0';
        switch (escaped) {
        case 't': out += '\t'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case '\\': out += '\\'; break;
        default:
            if (m_convert)
                return fail(m_line, QStringLiteral("neplatná zpětná lomítková sekvence"));
            // When rows are passed over, an unknown escape keeps both bytes and a trailing lone
            // backslash keeps one.
            out.append(slash, size_t(std::min<qsizetype>(2, m_p - slash)));
        }
        // The min keeps p at m_p when the backslash was the cell's last byte.
        p = std::min(slash + 2, m_p);
    }
    return true;
}

bool RowReader::readQuoted(std::string &out)
{
    const qsizetype opened = m_line;
    m_raw.clear();
    ++m_p;
    for (;;) {
        const auto *quote = static_cast<const char *>(std::memchr(m_p, '"', size_t(m_end - m_p)));
        if (!quote)
            return fail(opened, QStringLiteral("uvozovky otevřené na tomto řádku se nikde neuzavírají"));
        m_raw.append(m_p, size_t(quote - m_p));
        // Line ends inside the quotes advance the line count, so the next row starts on the right
        // line.
        m_line += lineEndsIn(m_p, quote);
        m_p = quote + 1;
        // A doubled quote is one quote and the cell goes on.
        if (m_p < m_end && *m_p == '"') {
            m_raw += '"';
            ++m_p;
            continue;
        }
        break;
    }
    // Text after the closing quote is kept, as spreadsheets keep it.
    const char *rest = m_p;
    while (m_p < m_end && *m_p != m_dialect.separator && !lineEnd(*m_p))
        ++m_p;
    m_raw.append(rest, size_t(m_p - rest));
    const qsizetype closed = m_line;
    // m_line is restored to the closing line only after a successful conversion.
    m_line = opened;  // a fault inside is named where the cell starts
    if (!convert(m_raw, out))
        return false;
    m_line = closed;
    return true;
}

char RowReader::detectSeparator(QByteArrayView text, qsizetype offset)
{
    constexpr std::array<char, 3> kCandidates = {'\t', ';', ','};
    constexpr int kLines = 50;
    // Per candidate, the number of lines holding it at least once, not how often it occurs.
    std::array<int, 3> lines{};
    std::array<bool, 3> seen{};
    const char *p = text.data() + offset;
    const char *end = text.data() + text.size();
    int counted = 0;
    bool fieldStart = true;
    auto endLine = [&] {
        for (size_t c = 0; c < kCandidates.size(); ++c) {
            lines[c] += seen[c];
            seen[c] = false;
        }
        ++counted;
    };
    while (p < end && counted < kLines) {
        const char c = *p;
        // A quote counts only at a field start; an unclosed one swallows the rest of the text.
        if (c == '"' && fieldStart) {
            // Quoted: nothing inside counts, line ends included.
            ++p;
            while (p < end) {
                if (*p == '"') {
                    if (p + 1 < end && p[1] == '"') {
                        p += 2;
                        continue;
                    }
                    break;
                }
                ++p;
            }
            if (p < end)
                ++p;
            fieldStart = false;
            continue;
        }
        if (lineEnd(c)) {
            endLine();
            p = skipLineEnd(p, end);
            fieldStart = true;
            continue;
        }
        fieldStart = false;
        for (size_t k = 0; k < kCandidates.size(); ++k) {
            if (c == kCandidates[k]) {
                seen[k] = true;
                fieldStart = true;
            }
        }
        ++p;
    }
    // Counts the last line, which may lack a line end.
    endLine();
    size_t best = 0;
    for (size_t k = 1; k < kCandidates.size(); ++k) {
        // Strict greater keeps the earlier candidate on a tie: tab, then semicolon, then comma;
        // three lines with ';' and two with ',' give ';'.
        if (lines[k] > lines[best])
            best = k;
    }
    return lines[best] > 0 ? kCandidates[best] : '\0';
}

bool RowReader::isOwnTsv(QByteArrayView text, qsizetype offset)
{
    const char *begin = text.data() + offset;
    const char *end = text.data() + text.size();
    // Only backslashes and quotes tell; both are rare, so go from one to the next.
    auto next = [end](const char *from, char c) {
        if (from == end)
            return end;  // also empty text, whose data may be null
        const auto *found = static_cast<const char *>(std::memchr(from, c, size_t(end - from)));
        return found ? found : end;
    };
    const char *slash = next(begin, '\\');
    const char *quote = next(begin, '"');
    while (slash < end || quote < end) {
        if (slash < quote) {
            // strchr would match its string's terminating null, so a NUL after the backslash is
            // tested first.
            if (slash + 1 == end || slash[1] == '\0' || !std::strchr("tnr\\", slash[1]))
                return false;
            // Skipping two bytes consumes an escaped backslash, so "\\\\t" is one escape followed
            // by text.
            slash = next(slash + 2, '\\');
            continue;
        }
        const char *p = quote;
        quote = next(quote + 1, '"');
        if (p != begin && p[-1] != '\t' && !lineEnd(p[-1]))
            continue;  // inside a cell: text
        // Quotes around a whole cell that hold a tab, a line end or a
        // doubled quote: CSV. Any other quote is text.
        bool onlyCsv = false;
        const char *q = p + 1;
        // Finds the quote that ends the cell, passing doubled quotes, any of which marks CSV.
        for (;;) {
            q = static_cast<const char *>(std::memchr(q, '"', size_t(end - q)));
            if (!q || q + 1 == end || q[1] != '"')
                break;
            onlyCsv = true;
            q += 2;
        }
        // Only quotes followed by the end, a tab or a line end enclose a whole cell; then a tab or
        // line end inside, as in "a<TAB>b", marks CSV.
        if (q && (q + 1 == end || q[1] == '\t' || lineEnd(q[1]))) {
            for (const char *i = p + 1; i < q && !onlyCsv; ++i)
                onlyCsv = *i == '\t' || lineEnd(*i);
            if (onlyCsv)
                return false;
        }
    }
    return true;
}

RowReader::LineEnd RowReader::endOfLine(QByteArrayView text, qsizetype offset)
{
    const char *begin = text.data();
    const char *end = begin + text.size();
    const char *p = begin + offset;
    while (p < end && !lineEnd(*p))
        ++p;
    // end is the first line-end byte at or after offset, next lies past CR LF as one; at the
    // text's end both equal its size.
    return LineEnd{p - begin, (p < end ? skipLineEnd(p, end) : p) - begin};
}

qsizetype RowReader::countLines(QByteArrayView text, qsizetype offset)
{
    // A line that holds anything starts where a line end is followed by
    // something else: counted without a branch, as the loop is long.
    const auto *p = reinterpret_cast<const unsigned char *>(text.data() + offset);
    const qsizetype size = text.size() - offset;
    // Guards p[0] below.
    if (size == 0)
        return 0;
    auto isEnd = [](unsigned char c) { return int(c == '\n') | int(c == '\r'); };
    // A line counts at its first byte that is no line end and follows one: "a\r\n\nb" gives 2, as
    // blank lines and CR LF add nothing, while a quoted cell spanning lines counts more than once.
    qsizetype lines = 1 - isEnd(p[0]);
    for (qsizetype i = 1; i < size; ++i)
        lines += isEnd(p[i - 1]) & (1 - isEnd(p[i]));
    return lines;
}
