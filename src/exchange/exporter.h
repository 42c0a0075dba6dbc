#pragma once

#include "dictionary/wordmap.h"

#include <QStringView>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

enum class ExportFormat {
    Tsv,   // headword and meanings tab-separated; \t, \n, \r, \\ escaped
    Csv,   // headword and meanings a cell each, quoted as RFC 4180 says; CR LF
    Anki,  // header lines, then exactly two fields: headword and the meanings joined
};

struct ExportOptions
{
    ExportFormat to = ExportFormat::Tsv;
    bool bom = false;   // a UTF-8 byte order mark first, which spreadsheets need to see UTF-8
    bool html = false;  // Anki only: "#html:true", meanings joined by <br>
};

// A dictionary as text for others, in UTF-8 and Czech alphabetical order:
// our own TSV, CSV for spreadsheets, or Anki's "Notes in Plain Text".
class Exporter
{
public:
    Exporter() = delete;

    // "tsv", "csv" or "anki"; nothing for any other name.
    static std::optional<ExportFormat> exportFormatNamed(QStringView name);

    // What comes before the first entry: the byte order mark, Anki's header lines.
    static std::string preamble(const ExportOptions &options);
    // One entry's line, line end included, appended to `out`.
    static void appendEntry(const CWordData &entry, const ExportOptions &options, std::string &out);

    // The whole dictionary in pieces to `sink`; false as soon as the sink
    // refuses one.
    static bool exportWords(const WordMap &words, const ExportOptions &options,
                            const std::function<bool(std::string_view)> &sink);
};
