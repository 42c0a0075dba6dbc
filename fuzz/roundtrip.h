#pragma once

// What the import fuzz targets check: a refusal names a line and leaves the
// map empty; what was taken exports, in each format that can hold it
// exactly, to text that imports to the same entries.
#include "exchange/exporter.h"
#include "exchange/importer.h"
#include "topics/topicfile.h"

#include <cstdlib>
#include <string>

namespace fuzzcheck {

inline std::string exported(const WordMap &words, const exchange::ExportOptions &options)
{
    std::string text;
    exchange::Export(words, options, [&text](std::string_view b) {
        text += b;
        return true;
    });
    return text;
}

inline bool sameEntries(const WordMap &a, const WordMap &b)
{
    if (a.GetCount() != b.GetCount())
        return false;
    bool same = true;
    a.ForEach([&](const CWordData &e) {
        const CWordData *other = b.Find(e.GetHeadword());
        same = same && other && *other == e;
    });
    return same;
}

// Whether any meaning is empty: Anki's HTML drops those.
inline bool hasEmptyMeaning(const WordMap &words)
{
    bool empty = false;
    words.ForEach(
        [&](const CWordData &e) { e.ForEachMeaning([&](std::string_view m) { empty = empty || m.empty(); }); });
    return empty;
}

inline void roundTrip(const WordMap &words, exchange::ExportOptions out, exchange::Format in)
{
    const std::string text = exported(words, out);
    WordMap back;
    exchange::ImportOptions options;
    options.from = in;
    const auto error =
        exchange::ImportText(QByteArrayView(text.data(), qsizetype(text.size())), "x", back, nullptr, options);
    if (error || !sameEntries(words, back))
        std::abort();
}

inline void ImportAndRoundTrip(const uint8_t *data, size_t size, const exchange::ImportOptions &options,
                               topics::TopicList *lessons = nullptr)
{
    const QByteArrayView text(reinterpret_cast<const char *>(data), qsizetype(size));
    WordMap words;
    const std::optional<exchange::ImportError> error = exchange::ImportText(text, "x", words, lessons, options);
    if (error) {
        if (error->what.isEmpty() || (error->line < 1 && !error->what.endsWith(QLatin1Char('.'))) || !words.IsEmpty()
            || (lessons && lessons->GetCount() != 0))
            std::abort();
        return;
    }
    // A lesson files only headwords that the dictionary holds.
    for (int t = 0; lessons && t < lessons->GetCount(); ++t) {
        for (const std::string &w : lessons->Words(t)) {
            if (!words.Find(w))
                std::abort();
        }
    }
    using exchange::ExportFormat;
    using exchange::Format;
    roundTrip(words, {ExportFormat::Tsv, false, false}, Format::Tsv);
    roundTrip(words, {ExportFormat::Csv, true, false}, Format::Csv);
    if (!hasEmptyMeaning(words))
        roundTrip(words, {ExportFormat::Anki, false, true}, Format::Anki);
}

}  // namespace fuzzcheck
