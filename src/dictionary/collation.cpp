#include "collation.h"

#include "codepage.h"

#include <QLocale>

#include <algorithm>
#include <array>
#include <cstring>
#include <numeric>
#include <thread>

namespace collation {
namespace {

// The characters the quick keys cover: letters of the code page, digits,
// blanks and the punctuation that headwords use. Each is one collation
// element with its accent and case on the lower levels.
bool covered(unsigned char b)
{
    if (b == ' ' || (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'))
        return true;
    if (b != 0 && std::strchr("-'.,()!?/;:&+\"", b))
        return true;
    const QChar c = codepage::toUnicode(reinterpret_cast<const char *>(&b), 1).at(0);
    // Letters only, and not the sharp s, which the collator expands to "ss".
    return b >= 0x80 && c.isLetter() && c != QChar(0x00DF);
}

// Weights of one unit (a character, or the letter pair "ch").
struct Weights
{
    unsigned char primary = 0;
    unsigned char secondary = 0;
    unsigned char tertiary = 0;
};

class QuickTables
{
public:
    QuickTables() { learn(); }

    bool ok() const { return m_ok; }
    const Weights *unit(unsigned char b) const { return m_covered[b] ? &m_weights[b] : nullptr; }
    // Per byte: the three weights in the low bytes, kCovered and kC flags above.
    static constexpr uint32_t kCovered = 1u << 24;
    static constexpr uint32_t kC = 1u << 25;
    static constexpr uint32_t kH = 1u << 26;
    uint32_t packed(unsigned char b) const { return m_packed[b]; }
    const Weights &ch(bool upperC, bool upperH) const { return m_ch[upperC][upperH]; }

private:
    // Sign of the collator's comparison.
    static int cmp(const QString &a, const QString &b)
    {
        const int r = czech().compare(a, b);
        return (r > 0) - (r < 0);
    }

    // Equal up to a level, probed with a suffix pair that differs only on
    // that level: the suffix decides only when the units themselves do not.
    static bool equalUpTo(const QString &a, const QString &b, const QString &low, const QString &high)
    {
        return cmp(a + high, b + low) > 0 && cmp(a + low, b + high) < 0;
    }

    void learn()
    {
        std::vector<QString> units;     // text of each unit
        std::vector<Weights *> targets; // where its weights go
        for (int b = 1; b < 256; ++b) {
            m_covered[size_t(b)] = covered(static_cast<unsigned char>(b));
            if (m_covered[size_t(b)]) {
                const char byte = char(b);
                units.push_back(codepage::toUnicode(&byte, 1));
                targets.push_back(&m_weights[size_t(b)]);
            }
        }
        const char *pairs[2][2] = {{"ch", "cH"}, {"Ch", "CH"}};
        for (int c = 0; c < 2; ++c) {
            for (int h = 0; h < 2; ++h) {
                units.push_back(QString::fromLatin1(pairs[c][h]));
                targets.push_back(&m_ch[c][h]);
            }
        }

        // Rank the units level by level. A lower level is only ever compared
        // between units that are equal on the levels above it.
        std::vector<size_t> order(units.size());
        std::iota(order.begin(), order.end(), size_t(0));
        const QString a = QStringLiteral("a");
        std::stable_sort(order.begin(), order.end(),
                         [&](size_t x, size_t y) { return cmp(units[x] + a, units[y] + a) < 0; });
        int p = 0, s = 0, t = 0;
        for (size_t i = 0; i < order.size(); ++i) {
            const QString &unit = units[order[i]];
            if (i > 0) {
                const QString &prev = units[order[i - 1]];
                if (!equalUpTo(prev, unit, a, QStringLiteral("b"))) {
                    ++p;
                    s = t = 0;
                } else if (!equalUpTo(prev, unit, a, QStringLiteral("á"))) {
                    ++s;
                    t = 0;
                } else if (!equalUpTo(prev, unit, a, QStringLiteral("A"))) {
                    ++t;
                }
            }
            if (p > 250 || s > 250 || t > 250)
                return;
            // Zero stays free to end a level in the key.
            *targets[order[i]] = Weights{static_cast<unsigned char>(p + 1), static_cast<unsigned char>(s + 1),
                                         static_cast<unsigned char>(t + 1)};
        }
        for (int b = 0; b < 256; ++b) {
            const Weights &w = m_weights[size_t(b)];
            uint32_t v = 0;
            if (m_covered[size_t(b)])
                v = kCovered | uint32_t(w.primary) | uint32_t(w.secondary) << 8 | uint32_t(w.tertiary) << 16;
            if (b == 'c' || b == 'C')
                v |= kC;
            if (b == 'h' || b == 'H')
                v |= kH;
            m_packed[size_t(b)] = v;
        }
        m_ok = true;
    }

    bool m_ok = false;
    std::array<uint32_t, 256> m_packed{};
    std::array<bool, 256> m_covered{};
    std::array<Weights, 256> m_weights{};
    Weights m_ch[2][2];
};

const QuickTables &tables()
{
    static const QuickTables t;
    return t;
}

} // namespace

const QCollator &czech()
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

int compare(const QString &a, const QString &b)
{
    return czech().compare(a, b);
}

void sort(QStringList &list)
{
    const QCollator &c = czech();
    std::vector<QCollatorSortKey> keys;
    keys.reserve(size_t(list.size()));
    for (const QString &s : list)
        keys.push_back(c.sortKey(s));
    std::vector<qsizetype> order(size_t(list.size()));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&keys](qsizetype a, qsizetype b) {
        return keys[size_t(a)].compare(keys[size_t(b)]) < 0;
    });
    QStringList sorted;
    sorted.reserve(list.size());
    for (qsizetype i : order)
        sorted.push_back(std::move(list[i]));
    list = std::move(sorted);
}

} // namespace collation

namespace collation {

bool appendQuickKey(std::string_view text, std::string &out)
{
    const QuickTables &t = tables();
    if (!t.ok())
        return false;
    const auto *bytes = reinterpret_cast<const unsigned char *>(text.data());
    const size_t n = text.size();
    auto isPair = [&](size_t i) {
        return (t.packed(bytes[i]) & QuickTables::kC) && i + 1 < n && (t.packed(bytes[i + 1]) & QuickTables::kH);
    };
    // First the number of units, then all three levels in one pass.
    size_t units = 0;
    for (size_t i = 0; i < n; ++i, ++units) {
        if (isPair(i))
            ++i;
        else if (!(t.packed(bytes[i]) & QuickTables::kCovered))
            return false;
    }
    // Levels one after another, each ended by a zero, as the collator
    // compares them.
    const size_t start = out.size();
    out.resize(start + 3 * units + 2);
    char *primary = out.data() + start;
    char *secondary = primary + units + 1;
    char *tertiary = secondary + units + 1;
    primary[units] = 0;
    secondary[units] = 0;
    for (size_t i = 0, u = 0; i < n; ++i, ++u) {
        uint32_t w;
        if (isPair(i)) {
            const Weights &ch = t.ch(bytes[i] == 'C', bytes[i + 1] == 'H');
            w = uint32_t(ch.primary) | uint32_t(ch.secondary) << 8 | uint32_t(ch.tertiary) << 16;
            ++i;
        } else {
            w = t.packed(bytes[i]);
        }
        primary[u] = char(w & 0xFF);
        secondary[u] = char(w >> 8 & 0xFF);
        tertiary[u] = char(w >> 16 & 0xFF);
    }
    return true;
}

std::optional<std::string> quickKey(std::string_view text)
{
    std::string key;
    if (!appendQuickKey(text, key))
        return std::nullopt;
    return key;
}

int compareTexts(std::string_view a, std::string_view b)
{
    std::string ka, kb;
    if (appendQuickKey(a, ka) && appendQuickKey(b, kb))
        return ka.compare(kb);
    return compare(codepage::toUnicode(a.data(), qsizetype(a.size())),
                   codepage::toUnicode(b.data(), qsizetype(b.size())));
}

namespace {

// Quick keys of a run of texts, sorted.
struct SortedKeys
{
    struct Key
    {
        uint64_t head;  // the first eight key bytes, as one number
        uint32_t offset;
        uint32_t length;
        size_t index;
    };
    std::string buffer;
    std::vector<Key> keys;

    std::string_view key(const Key &k) const { return std::string_view(buffer.data() + k.offset, k.length); }

    // False when some text has no quick key.
    bool build(const std::vector<std::string_view> &texts, size_t first, size_t last)
    {
        size_t room = 0;
        for (size_t n = first; n < last; ++n)
            room += 3 * texts[n].size() + 2;
        if (room > UINT32_MAX)
            return false;
        buffer.reserve(room);
        keys.reserve(last - first);
        for (size_t n = first; n < last; ++n) {
            const size_t offset = buffer.size();
            if (!appendQuickKey(texts[n], buffer))
                return false;
            uint64_t head = 0;
            const size_t length = buffer.size() - offset;
            for (size_t i = 0; i < 8; ++i)
                head = head << 8 | (i < length ? static_cast<unsigned char>(buffer[offset + i]) : 0u);
            keys.push_back(Key{head, uint32_t(offset), uint32_t(length), n});
        }
        sort();
        return true;
    }

    // By the eight leading bytes first, a byte at a time from the last
    // (stable, so equal heads keep the order of the texts), then runs of
    // equal heads by the rest of their keys.
    void sort()
    {
        if (keys.empty())
            return;
        std::vector<Key> other(keys.size());
        for (int shift = 0; shift < 64; shift += 8) {
            size_t count[257] = {};
            for (const Key &k : keys)
                ++count[((k.head >> shift) & 0xFF) + 1];
            if (count[((keys.front().head >> shift) & 0xFF) + 1] == keys.size())
                continue;  // every key has the same byte here
            for (int b = 0; b < 256; ++b)
                count[b + 1] += count[b];
            for (const Key &k : keys)
                other[count[(k.head >> shift) & 0xFF]++] = k;
            keys.swap(other);
        }
        for (size_t first = 0; first < keys.size();) {
            size_t last = first + 1;
            while (last < keys.size() && keys[last].head == keys[first].head)
                ++last;
            if (last - first > 1) {
                std::stable_sort(keys.begin() + std::ptrdiff_t(first), keys.begin() + std::ptrdiff_t(last),
                                 [this](const Key &a, const Key &b) { return key(a) < key(b); });
            }
            first = last;
        }
    }
};

// True when `a` goes before `b`: `b` from a later run, so on equal keys `a` stays first.
bool before(const SortedKeys &ra, const SortedKeys::Key &a, const SortedKeys &rb, const SortedKeys::Key &b)
{
    if (a.head != b.head)
        return a.head < b.head;
    return ra.key(a) <= rb.key(b);
}

} // namespace

std::vector<size_t> sortOrder(const std::vector<std::string_view> &texts)
{
    std::vector<size_t> order;
    order.reserve(texts.size());
    // A long list is keyed and sorted in two halves at once, then merged.
    const size_t half = texts.size() >= 20000 ? texts.size() / 2 : texts.size();
    SortedKeys first, second;
    bool secondOk = true;
    std::thread helper;
    if (half < texts.size())
        helper = std::thread([&] { secondOk = second.build(texts, half, texts.size()); });
    const bool firstOk = first.build(texts, 0, half);
    if (helper.joinable())
        helper.join();
    if (firstOk && secondOk) {
        size_t i = 0, j = 0;
        while (i < first.keys.size() || j < second.keys.size()) {
            if (j == second.keys.size() || (i < first.keys.size() && before(first, first.keys[i], second, second.keys[j])))
                order.push_back(first.keys[i++].index);
            else
                order.push_back(second.keys[j++].index);
        }
        return order;
    }

    order.resize(texts.size());
    std::iota(order.begin(), order.end(), size_t(0));
    // Some text needs the full collator.
    const QCollator &c = czech();
    std::vector<QCollatorSortKey> full;
    full.reserve(texts.size());
    for (std::string_view t : texts)
        full.push_back(c.sortKey(codepage::toUnicode(t.data(), qsizetype(t.size()))));
    std::stable_sort(order.begin(), order.end(),
                     [&full](size_t x, size_t y) { return full[x].compare(full[y]) < 0; });
    return order;
}

} // namespace collation
