// Two texts from arbitrary bytes: wherever both have quick keys, the keys
// must order them as the Czech collator does.
#include "dictionary/codepage.h"
#include "dictionary/collation.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto *text = reinterpret_cast<const char *>(data);
    const void *split = std::memchr(text, '|', size);
    if (!split)
        return 0;
    const size_t cut = size_t(static_cast<const char *>(split) - text);
    const std::string_view a(text, cut);
    const std::string_view b(text + cut + 1, size - cut - 1);
    const std::optional<std::string> ka = collation::quickKey(a);
    const std::optional<std::string> kb = collation::quickKey(b);
    if (!ka || !kb)
        return 0;
    const int quick = ka->compare(*kb);
    const int full = collation::compare(codepage::toUnicode(a.data(), qsizetype(a.size())),
                                        codepage::toUnicode(b.data(), qsizetype(b.size())));
    if ((quick > 0) != (full > 0) || (quick < 0) != (full < 0))
        std::abort();
    return 0;
}
