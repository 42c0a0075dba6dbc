#pragma once

#include "exchange/problem.h"

#include <QByteArrayView>

#include <optional>
#include <string>
#include <vector>

class SourceText;

// Reads the rows of a delimited text one by one. A row ends at LF, CR LF or a
// lone CR outside quotes.
class RowReader
{
public:
    // How the cells of a delimited text hold what would end them.
    enum class Quoting {
        Backslash,  // our own TSV: \t, \n, \r and \\ inside a cell; quotes are text
        Rfc4180,    // CSV: a cell in double quotes holds anything, "" being one quote
        None,       // every byte is text (the trainers' CSV export)
    };

    struct Dialect
    {
        char separator = '\t';
        Quoting quoting = Quoting::Backslash;
    };

    // One row of cells in Windows-1250.
    struct Row
    {
        std::vector<std::string> cells;  // the first `count` are this row's; the rest keep their memory
        size_t count = 0;
        qsizetype line = 0;  // where the row starts
    };

    // From `offset` of the text, which lies on line `line`.
    RowReader(const SourceText &text, Dialect dialect, qsizetype offset = 0, qsizetype line = 1);

    // The next row; false at the end, or when a cell cannot be read: then
    // error() says why. Without `convert` the cells keep the file's bytes
    // and nothing in them is a fault: for a row that is passed over.
    bool next(Row &row, bool convert = true);
    const std::optional<ImportProblem> &error() const { return m_error; }

    // The separator of a table that does not name its own: of tab, semicolon and
    // comma, the one found outside quotes on most of the first lines, preferred
    // in that order when as many lines hold two of them; 0 when none is found.
    static char detectSeparator(QByteArrayView text, qsizetype offset = 0);

    // Whether tab-separated text is our own TSV rather than CSV with tabs: it
    // is, unless a backslash starts no escape of ours or a cell in quotes holds
    // what only CSV quoting can (a tab, a line end, a doubled quote).
    static bool isOwnTsv(QByteArrayView text, qsizetype offset = 0);

    // Where the line that holds `offset` ends, and where the next one starts.
    struct LineEnd
    {
        qsizetype end;
        qsizetype next;
    };
    static LineEnd endOfLine(QByteArrayView text, qsizetype offset);

    // The lines from `offset` on that hold anything: no fewer than the rows.
    static qsizetype countLines(QByteArrayView text, qsizetype offset = 0);

private:
    bool fail(qsizetype line, const QString &what);
    // One cell from the current position, up to a separator or a line end.
    bool readCell(std::string &out);
    bool readQuoted(std::string &out);
    bool convert(std::string_view raw, std::string &out);

    const SourceText &m_text;
    const char *m_p;
    const char *m_end;
    Dialect m_dialect;
    qsizetype m_line;
    bool m_convert = true;
    std::string m_raw;  // an unquoted cell's bytes, before conversion
    std::optional<ImportProblem> m_error;
};
