#pragma once

#include "dictionary/wordmap.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// Tab-separated lines: within a field, tab, line feed, carriage return and
// backslash are written \t, \n, \r and \\.
namespace tsv {

QString escape(const QString &field);
// nullopt on a backslash followed by anything else, or at the end.
std::optional<QString> unescape(const QString &field);
QString joinLine(const QStringList &fields);

// A dictionary as text: per line (LF, CR LF or a lone CR ends it) a
// headword, then its meanings, tab-separated, in UTF-8. Empty lines are
// skipped; empty cells at a line's end do not count.
struct Parsed
{
    std::vector<CWordData> records;  // in the order of the lines; none after an error
    qsizetype errorLine = 0;         // from 1; 0 when every line was taken
    QString error;                   // what is wrong with that line

    bool ok() const { return errorLine == 0; }
};
Parsed Parse(QByteArrayView text);

// The records into an empty map sized as a load of that many records
// would size it; a later headword replaces an earlier one.
void BuildDictionary(std::vector<CWordData> &&records, WordMap &words);

// One entry as a line of that text, without the line end.
QString EntryLine(const CWordData &entry);

} // namespace tsv
