// Texts of arbitrary bytes, any of the 256: the input split at its first
// '|' into two, and the two joined both ways. Their quick keys must order
// them as the Czech collator does, and so must the sort of all four.
#include "text/codepage.h"
#include "text/collation.h"

#include <cstdlib>
#include <cstring>

namespace {

int collatorOrder(std::string_view a, std::string_view b)
{
    const int c = Collation::compare(CodePage::toUnicode(a.data(), qsizetype(a.size())),
                                     CodePage::toUnicode(b.data(), qsizetype(b.size())));
    return (c > 0) - (c < 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto *text = reinterpret_cast<const char *>(data);
    const void *split = std::memchr(text, '|', size);
    if (!split)
        return 0;
    const size_t cut = size_t(static_cast<const char *>(split) - text);
    const std::string a(text, cut);
    const std::string b(text + cut + 1, size - cut - 1);
    const std::vector<std::string> texts{a, b, a + b, b + a};

    std::vector<std::optional<std::string>> keys;
    for (const std::string &t : texts)
        keys.push_back(Collation::quickKey(t));
    for (size_t i = 0; i < texts.size(); ++i) {
        for (size_t j = 0; j < texts.size(); ++j) {
            if (!keys[i] || !keys[j])
                continue;
            const int quick = keys[i]->compare(*keys[j]);
            if (((quick > 0) - (quick < 0)) != collatorOrder(texts[i], texts[j]))
                std::abort();
        }
    }

    const std::vector<std::string_view> views(texts.begin(), texts.end());
    const std::vector<size_t> order = Collation::sortOrder(views);
    for (size_t n = 1; n < order.size(); ++n) {
        const int c = collatorOrder(texts[order[n - 1]], texts[order[n]]);
        if (c > 0 || (c == 0 && order[n - 1] > order[n]))
            std::abort();
    }
    return 0;
}
