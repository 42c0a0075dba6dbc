#pragma once

// What the import fuzz targets check: a refusal names a line and leaves the
// map empty; what was taken is trimmed and free of control characters, and
// exports, in each format that can hold it exactly, to text that imports to
// the same entries.
#include "exchange/exporter.h"
#include "exchange/importer.h"
#include "topics/topicfile.h"

#include <cstdlib>
#include <string>

inline std::string exported(const WordMap &words, const ExportOptions &options)
{
    std::string text;
    Exporter::exportWords(words, options, [&text](std::string_view b) {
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
    a.forEach([&](const CWordData &e) {
        const CWordData *other = b.find(e.GetHeadword());
        same = same && other && *other == e;
    });
    return same;
}

// What an import never takes: blanks at either end of a text, an empty
// headword or meaning, a control character other than a tab or a line end.
inline bool wellFormed(const WordMap &words)
{
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\xA0'; };
    auto fine = [&](std::string_view s) {
        if (s.empty() || blank(s.front()) || blank(s.back()))
            return false;
        for (char c : s) {
            const auto b = static_cast<unsigned char>(c);
            if ((b < 0x20 && c != '\t' && c != '\n' && c != '\r') || b == 0x7F)
                return false;
        }
        return true;
    };
    bool ok = true;
    words.forEach([&](const CWordData &e) {
        ok = ok && fine(e.GetHeadword());
        e.forEachMeaning([&](std::string_view m) { ok = ok && fine(m); });
    });
    return ok;
}

// Whether any text holds a line end: only our TSV carries one; elsewhere it
// separates meanings.
inline bool hasLineEnd(const WordMap &words)
{
    bool found = false;
    auto check = [&found](std::string_view s) { found = found || s.find_first_of("\r\n") != std::string_view::npos; };
    words.forEach([&](const CWordData &e) {
        check(e.GetHeadword());
        e.forEachMeaning(check);
    });
    return found;
}

inline void roundTrip(const WordMap &words, ExportOptions out, ImportFormat in)
{
    const std::string text = exported(words, out);
    WordMap back;
    ImportOptions options;
    options.from = in;
    const auto error =
        Importer::importText(QByteArrayView(text.data(), qsizetype(text.size())), "x", back, nullptr, options);
    if (error || !sameEntries(words, back))
        std::abort();
}

inline void importAndRoundTrip(const uint8_t *data, size_t size, const ImportOptions &options,
                               TopicList *lessons = nullptr)
{
    const QByteArrayView text(reinterpret_cast<const char *>(data), qsizetype(size));
    WordMap words;
    const std::optional<ImportError> error = Importer::importText(text, "x", words, lessons, options);
    if (error) {
        if (error->what.isEmpty() || (error->line < 1 && !error->what.endsWith(QLatin1Char('.'))) || !words.isEmpty()
            || (lessons && lessons->GetCount() != 0))
            std::abort();
        return;
    }
    // A lesson files only headwords that the dictionary holds.
    for (int t = 0; lessons && t < lessons->GetCount(); ++t) {
        for (const std::string &w : lessons->words(t)) {
            if (!words.find(w))
                std::abort();
        }
    }
    if (!wellFormed(words))
        std::abort();
    roundTrip(words, {ExportFormat::Tsv, false, false}, ImportFormat::Tsv);
    if (hasLineEnd(words))
        return;
    roundTrip(words, {ExportFormat::Csv, true, false}, ImportFormat::Csv);
    roundTrip(words, {ExportFormat::Anki, false, true}, ImportFormat::Anki);
}
