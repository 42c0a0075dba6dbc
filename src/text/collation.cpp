#include "collation.h"

#include "text/codepage.h"

#include <QLocale>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <numeric>
#include <stdexcept>
#include <tuple>

const QCollator &Collation::czech()
{
    // Tertiary strength: case decides only between words that are otherwise equal.
    static const QCollator collator = [] {
        QCollator c{QLocale(QLocale::Czech, QLocale::CzechRepublic)};
        c.setCaseSensitivity(Qt::CaseSensitive);
        c.setNumericMode(false);
        c.setIgnorePunctuation(false);
        return c;
    }();
    return collator;
}

int Collation::compare(const QString &a, const QString &b)
{
    return czech().compare(a, b);
}

void Collation::sort(QStringList &list)
{
    const QCollator &c = czech();
    std::vector<QCollatorSortKey> keys;
    keys.reserve(size_t(list.size()));
    for (const QString &s : list)
        keys.push_back(c.sortKey(s));
    std::vector<qsizetype> order(size_t(list.size()));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&keys](qsizetype a, qsizetype b) { return keys[size_t(a)].compare(keys[size_t(b)]) < 0; });
    QStringList sorted;
    sorted.reserve(list.size());
    for (qsizetype i : order)
        sorted.push_back(std::move(list[i]));
    list = std::move(sorted);
}

namespace {

using Unit = CollationTable::Unit;
using Weights = CollationTable::Weights;
using Contraction = CollationTable::Contraction;
constexpr uint8_t kNoKey = CollationTable::kNoKey;

QString unicode(std::string_view text)
{
    return CodePage::toUnicode(text.data(), qsizetype(text.size()));
}

// The table packed for the loop over the bytes: a byte with one element
// carries its three weights and nothing else, so one test finds it.
class Keyer
{
public:
    explicit Keyer(const CollationTable &table)
        : m_table(table)
    {
        for (size_t b = 0; b < 256; ++b) {
            const Unit &u = m_table.bytes[b];
            if (u.count == kNoKey)
                m_packed[b] = kNone;
            else if (u.count == 0)
                m_packed[b] = kIgnored;
            else if (u.count > 1)
                m_packed[b] = kExpansion;
            else
                m_packed[b] = pack(u.weights[0]);
        }
        for (size_t k = 0; k < m_table.contractions.size(); ++k) {
            const Contraction &c = m_table.contractions[k];
            if (c.first == 0 && c.second == 0)
                continue;
            m_packed[c.first] |= kFirst;
            m_first[c.first] |= uint8_t(1u << k);
            m_second[c.second] |= uint8_t(1u << k);
        }
    }

    static constexpr size_t kNoLength = SIZE_MAX;

    // The most bytes the key of a text of `bytes` bytes can take.
    static size_t bound(size_t bytes) { return 3 * kMaxElements * bytes + 2; }

    // Writes the key at `out`, which has room for bound(text.size()) bytes,
    // in one pass over the text; `levels` has room for 2 * kMaxElements *
    // text.size() bytes. Returns the key's length, or kNoLength.
    size_t writeOnce(std::string_view text, char *out, char *levels) const
    {
        const auto *bytes = reinterpret_cast<const unsigned char *>(text.data());
        const size_t n = text.size();
        if (n == 0)
            return 0;
        char *primary = out;
        char *secondary = levels;
        char *tertiary = levels + kMaxElements * n;
        auto put = [&](const Weights &w) {
            *primary++ = char(w.primary);
            *secondary++ = char(w.secondary);
            *tertiary++ = char(w.tertiary);
        };
        for (size_t i = 0; i < n; ++i) {
            const uint32_t w = m_packed[bytes[i]];
            if (w < kFlags) {
                *primary++ = char(w & 0xFF);
                *secondary++ = char(w >> 8 & 0xFF);
                *tertiary++ = char(w >> 16 & 0xFF);
            } else if (w & kNone) {
                return kNoLength;
            } else if (const Unit *pair = contraction(bytes, n, i)) {
                for (size_t e = 0; e < pair->count; ++e)
                    put(pair->weights[e]);
                ++i;
            } else {
                const Unit &u = m_table.bytes[bytes[i]];
                for (size_t e = 0; e < u.count; ++e)
                    put(u.weights[e]);
            }
        }
        const size_t elements = size_t(primary - out);
        *primary++ = 0;
        std::memcpy(primary, levels, elements);
        primary += elements;
        *primary++ = 0;
        std::memcpy(primary, levels + kMaxElements * n, elements);
        return 3 * elements + 2;
    }

    bool append(std::string_view text, std::string &out) const
    {
        thread_local std::string levels;
        levels.resize(std::max(levels.size(), 2 * kMaxElements * text.size()));
        const size_t start = out.size();
        out.resize(start + bound(text.size()));
        const size_t n = writeOnce(text, out.data() + start, levels.data());
        out.resize(n == kNoLength ? start : start + n);
        return n != kNoLength;
    }

private:
    // A byte, or a pair of bytes, is at most this many collation elements.
    static constexpr size_t kMaxElements = std::tuple_size_v<decltype(Unit::weights)>;

    static constexpr uint32_t kFirst = 1u << 24;  // may begin a contraction
    static constexpr uint32_t kIgnored = 1u << 25;
    static constexpr uint32_t kExpansion = 1u << 26;
    static constexpr uint32_t kNone = 1u << 27;
    static constexpr uint32_t kFlags = 1u << 24;

    static uint32_t pack(const Weights &w)
    {
        return uint32_t(w.primary) | uint32_t(w.secondary) << 8 | uint32_t(w.tertiary) << 16;
    }

    // The contraction that begins at byte i, if any.
    const Unit *contraction(const unsigned char *bytes, size_t n, size_t i) const
    {
        if (!(m_packed[bytes[i]] & kFirst) || i + 1 == n)
            return nullptr;
        const unsigned both = m_first[bytes[i]] & m_second[bytes[i + 1]];
        return both ? &m_table.contractions[size_t(std::countr_zero(both))].unit : nullptr;
    }

    const CollationTable &m_table;
    std::array<uint32_t, 256> m_packed{};
    // Bit k: the byte is the first (second) of contraction k.
    std::array<uint8_t, 256> m_first{};
    std::array<uint8_t, 256> m_second{};
};

const Keyer &czechKeyer()
{
    static const Keyer keyer(kCzechTable);
    return keyer;
}

// Quick keys of texts, sorted: equal keys keep the order of their texts.
class SortedKeys
{
public:
    struct Key
    {
        uint64_t head;  // the first eight key bytes, as one number
        uint32_t index;
    };

    // Texts without a key go to `slow`, in their order.
    SortedKeys(const Keyer &keyer, const std::vector<std::string_view> &texts, std::vector<size_t> &slow)
    {
        if (texts.size() > std::numeric_limits<uint32_t>::max())
            throw std::length_error("too many texts to sort");
        // All keys in one buffer, with room for the longest they can be: it
        // is taken only as far as the keys are written.
        size_t room = 0;
        size_t longest = 0;
        for (std::string_view t : texts) {
            room += Keyer::bound(t.size());
            longest = std::max(longest, t.size());
        }
        m_buffer = std::make_unique_for_overwrite<char[]>(room);
        const auto levels = std::make_unique_for_overwrite<char[]>(Keyer::bound(longest));
        m_offsets.resize(texts.size() + 1);
        m_keys.reserve(texts.size());
        size_t total = 0;
        for (size_t n = 0; n < texts.size(); ++n) {
            m_offsets[n] = total;
            const size_t length = keyer.writeOnce(texts[n], m_buffer.get() + total, levels.get());
            if (length == Keyer::kNoLength) {
                slow.push_back(n);
                continue;
            }
            const char *k = m_buffer.get() + total;
            uint64_t head = 0;
            for (size_t i = 0; i < 8; ++i)
                head = head << 8 | (i < length ? static_cast<unsigned char>(k[i]) : 0u);
            m_keys.push_back(Key{head, uint32_t(n)});
            total += length;
        }
        m_offsets[texts.size()] = total;
        sort();
    }

    const std::vector<Key> &keys() const { return m_keys; }

private:
    std::string_view key(const Key &k) const
    {
        return std::string_view(m_buffer.get() + m_offsets[k.index], m_offsets[k.index + 1] - m_offsets[k.index]);
    }

    // By the eight leading bytes first, a byte at a time from the last
    // (stable, so equal heads keep the order of the texts), then runs of
    // equal heads by the rest of their keys.
    void sort()
    {
        if (m_keys.empty())
            return;
        // One walk counts the values of every byte.
        std::array<std::array<size_t, 257>, 8> counts{};
        for (const Key &k : m_keys) {
            for (int b = 0; b < 8; ++b)
                ++counts[size_t(b)][((k.head >> (8 * b)) & 0xFF) + 1];
        }
        std::vector<Key> other(m_keys.size());
        for (int b = 0; b < 8; ++b) {
            const int shift = 8 * b;
            std::array<size_t, 257> &count = counts[size_t(b)];
            if (count[((m_keys.front().head >> shift) & 0xFF) + 1] == m_keys.size())
                continue;  // every key has the same byte here
            for (size_t v = 0; v < 256; ++v)
                count[v + 1] += count[v];
            for (const Key &k : m_keys)
                other[count[(k.head >> shift) & 0xFF]++] = k;
            m_keys.swap(other);
        }
        for (size_t first = 0; first < m_keys.size();) {
            size_t last = first + 1;
            while (last < m_keys.size() && m_keys[last].head == m_keys[first].head)
                ++last;
            if (last - first > 1) {
                std::stable_sort(m_keys.begin() + std::ptrdiff_t(first), m_keys.begin() + std::ptrdiff_t(last),
                                 [this](const Key &a, const Key &b) { return key(a) < key(b); });
            }
            first = last;
        }
    }

    std::vector<size_t> m_offsets;  // of each text's key, and the end
    std::unique_ptr<char[]> m_buffer;
    std::vector<Key> m_keys;
};

std::vector<size_t> sortOrderBy(const Keyer &keyer, const std::vector<std::string_view> &texts)
{
    std::vector<size_t> slow;
    const SortedKeys sorted(keyer, texts, slow);
    const std::vector<SortedKeys::Key> &keys = sorted.keys();
    std::vector<size_t> order;
    order.reserve(texts.size());
    if (slow.empty()) {
        for (const SortedKeys::Key &k : keys)
            order.push_back(k.index);
        return order;
    }

    // The few texts without keys: sorted among themselves, then each put
    // after every keyed text that goes before it.
    std::vector<QString> slowText;
    slowText.reserve(slow.size());
    for (size_t i : slow)
        slowText.push_back(unicode(texts[i]));
    std::vector<size_t> bySlow(slow.size());
    std::iota(bySlow.begin(), bySlow.end(), size_t(0));
    std::stable_sort(bySlow.begin(), bySlow.end(),
                     [&](size_t a, size_t b) { return Collation::compare(slowText[a], slowText[b]) < 0; });
    auto next = keys.begin();
    for (size_t s : bySlow) {
        const auto place = std::partition_point(next, keys.end(), [&](const SortedKeys::Key &k) {
            const int c = Collation::compare(unicode(texts[k.index]), slowText[s]);
            return c < 0 || (c == 0 && k.index < slow[s]);
        });
        for (; next != place; ++next)
            order.push_back(next->index);
        order.push_back(slow[s]);
    }
    for (; next != keys.end(); ++next)
        order.push_back(next->index);
    return order;
}

}  // namespace

bool Collation::appendQuickKey(const CollationTable &table, std::string_view text, std::string &out)
{
    return Keyer(table).append(text, out);
}

bool Collation::appendQuickKey(std::string_view text, std::string &out)
{
    return czechKeyer().append(text, out);
}

std::optional<std::string> Collation::quickKey(std::string_view text)
{
    std::string key;
    if (!appendQuickKey(text, key))
        return std::nullopt;
    return key;
}

int Collation::compareTexts(std::string_view a, std::string_view b)
{
    std::string ka, kb;
    if (appendQuickKey(a, ka) && appendQuickKey(b, kb))
        return ka.compare(kb);
    return compare(unicode(a), unicode(b));
}

std::vector<size_t> Collation::sortOrder(const std::vector<std::string_view> &texts)
{
    return sortOrderBy(czechKeyer(), texts);
}

std::vector<size_t> Collation::sortOrder(const CollationTable &table, const std::vector<std::string_view> &texts)
{
    return sortOrderBy(Keyer(table), texts);
}
