// Feeds arbitrary bytes to the tool's TSV import. What parses must build a
// dictionary whose export parses back to the same entries; what does not
// must name the line and the reason.
#include "tool/tsv.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView text(reinterpret_cast<const char *>(data), qsizetype(size));
    tsv::Parsed parsed = tsv::Parse(text);
    if (!parsed.ok()) {
        if (parsed.errorLine < 1 || parsed.error.isEmpty() || !parsed.records.empty())
            std::abort();
        return 0;
    }
    const size_t records = parsed.records.size();
    WordMap words;
    tsv::BuildDictionary(std::move(parsed.records), words);
    if (size_t(words.GetCount()) > records)
        std::abort();

    QString exported;
    words.ForEach([&exported](const CWordData &e) {
        exported += tsv::EntryLine(e);
        exported += QLatin1Char('\n');
    });
    const QByteArray utf8 = exported.toUtf8();
    tsv::Parsed again = tsv::Parse(utf8);
    if (!again.ok() || again.records.size() != size_t(words.GetCount()))
        std::abort();
    WordMap back;
    tsv::BuildDictionary(std::move(again.records), back);
    if (back.GetCount() != words.GetCount())
        std::abort();
    words.ForEach([&back](const CWordData &e) {
        const CWordData *b = back.Find(e.GetHeadword());
        if (!b || !(*b == e))
            std::abort();
    });
    return 0;
}
