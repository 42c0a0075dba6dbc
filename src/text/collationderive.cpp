#include "collationderive.h"

#include "text/codepage.h"
#include "text/collation.h"

#include <algorithm>
#include <map>
#include <random>

// The collator is only asked to compare texts, so the weights come from
// the order it shows. The model behind them is that of its sort keys: each
// character gives a few collation elements, and texts compare by the
// letters of all their elements first, then by the accents, then by the case.
//
// An element's accent and case weights are only ever compared with those of
// elements of the same letter (the letters before them being equal), so
// they are ranked within the letter. A character with an accent is one
// element here whose accent weight stands for the collator's letter weight
// followed by the accent's.
namespace {

using Unit = CollationTable::Unit;
using Weights = CollationTable::Weights;
using Contraction = CollationTable::Contraction;
constexpr uint8_t kNoKey = CollationTable::kNoKey;

int sign(int v)
{
    return (v > 0) - (v < 0);
}

class Prober
{
public:
    Prober()
        : m_tertiary(Collation::czech())
        , m_secondary(Collation::czech())
    {
        m_secondary.setCaseSensitivity(Qt::CaseInsensitive);
    }

    int compare(const QString &a, const QString &b) const { return sign(m_tertiary.compare(a, b)); }
    bool equalUpToAccents(const QString &a, const QString &b) const { return m_secondary.compare(a, b) == 0; }

    // Equal letters: the suffixes decide, which differ in the letter that
    // follows. Two suffix pairs, because one text may have a letter more,
    // and only one of the pairs can be fooled by it.
    bool sameLetters(const QString &a, const QString &b) const
    {
        static const QString pairs[2][2] = {{"a", "b"}, {"x", "y"}};
        for (const auto &p : pairs) {
            if (!(compare(a + p[1], b + p[0]) > 0 && compare(a + p[0], b + p[1]) < 0))
                return false;
        }
        return true;
    }

    int compareLetters(const QString &a, const QString &b) const { return sameLetters(a, b) ? 0 : compare(a, b); }

    // The letters of `a` begin those of `b`, which has more.
    bool lettersBegin(const QString &a, const QString &b) const
    {
        // The highest letter of all after `a` goes past `b` only then.
        static const QString top(QChar(0xFFFF));
        return compare(a, b) < 0 && compare(a + top, b) > 0 && !sameLetters(a, b);
    }

    // Whether `a` equals `b` on `level` (2 accents, 3 case) as far as `b`
    // goes, the letters and the levels above being equal: then suffixes that
    // differ on that level alone decide both ways, past a rest that lies
    // below the rest of `a` and past one that lies above it.
    bool equalAt(int level, const QString &a, const QString &b, const QString &restLow, const QString &restHigh) const
    {
        const QString low = "a";
        const QString high = level == 2 ? QStringLiteral("á") : QStringLiteral("A");
        return compare(a + high, b + restLow + low) > 0 && compare(a + low, b + restHigh + high) < 0;
    }

private:
    QCollator m_tertiary;
    QCollator m_secondary;
};

QString byteText(int b)
{
    const char byte = char(b);
    return CodePage::toUnicode(&byte, 1);
}

// Where the accent (or case) weight of an element stands among those of
// the characters of its letter: the same as one group of them, one of its
// own between two groups, or unused, as no other text's weight meets it.
struct Place
{
    enum Kind { Same, Own, Unused } kind = Unused;
    int index = 0;  // Same: the group of characters; Own: the groups below it
};

class Deriver
{
public:
    CollationDerivation run()
    {
        // Units: the bytes, then the pairs of them that contract.
        for (int b = 0; b < 256; ++b) {
            m_text.push_back(byteText(b));
            m_ignored.push_back(m_probe.compare("a" + m_text[size_t(b)] + "b", "ab") == 0);
        }
        findContractions();
        const size_t units = m_text.size();
        m_noKey.assign(units, false);
        m_letters.resize(units);
        m_accents.resize(units);
        m_cases.resize(units);
        findLetters();
        rankAccentsAndCase();
        for (int u = 0; u < int(units); ++u) {
            if (m_letters[size_t(u)].size() > 1 && !m_noKey[size_t(u)])
                placeExpansion(u);
        }
        return build();
    }

private:
    // A byte the collator ignores keeps two others apart: a pair that
    // compares otherwise without it is one letter (or more) of its own.
    void findContractions()
    {
        const auto gap = std::find(m_ignored.begin(), m_ignored.end(), true);
        if (gap == m_ignored.end())
            return;
        const QString apart = m_text[size_t(gap - m_ignored.begin())];
        for (int a = 0; a < 256; ++a) {
            for (int b = 0; b < 256; ++b) {
                if (m_ignored[size_t(a)] || m_ignored[size_t(b)])
                    continue;
                const QString pair = m_text[size_t(a)] + m_text[size_t(b)];
                if (m_probe.compare(pair, m_text[size_t(a)] + apart + m_text[size_t(b)]) == 0)
                    continue;
                if (m_pairs.size() == std::tuple_size_v<decltype(CollationTable::contractions)>) {
                    m_notes << QStringLiteral("0x%1: more contractions than the table holds")
                                   .arg(a, 2, 16, QLatin1Char('0'));
                    m_firstLeftOut.push_back(a);
                    continue;
                }
                m_pairs.push_back({a, b});
                m_text.push_back(pair);
                m_ignored.push_back(false);
            }
        }
    }

    // Units whose letters no other unit begins are letters of their own;
    // the rest are spelt with those.
    void findLetters()
    {
        std::vector<int> single;
        const int units = int(m_text.size());
        for (int u = 0; u < units; ++u) {
            if (m_ignored[size_t(u)])
                continue;
            bool spelt = false;
            for (int v = 0; v < units && !spelt; ++v)
                spelt = v != u && !m_ignored[size_t(v)] && m_probe.lettersBegin(m_text[size_t(v)], m_text[size_t(u)]);
            if (!spelt)
                single.push_back(u);
        }
        std::stable_sort(single.begin(), single.end(),
                         [&](int a, int b) { return m_probe.compareLetters(m_text[a], m_text[b]) < 0; });
        for (int u : single) {
            if (m_members.empty() || m_probe.compareLetters(m_text[m_members.back().front()], m_text[u]) != 0)
                m_members.emplace_back();
            m_members.back().push_back(u);
            m_letters[u] = {int(m_members.size()) - 1};
        }
        for (int u = 0; u < units; ++u) {
            if (m_ignored[size_t(u)] || !m_letters[size_t(u)].empty())
                continue;
            if (!spell(u))
                leaveOut(u, QStringLiteral("its letters are not those of other characters"));
            else if (m_letters[u].size() > std::tuple_size_v<decltype(Unit::weights)>)
                leaveOut(u, QStringLiteral("it expands to too many letters"));
        }
        if (m_members.size() > 254)
            leaveAllOut(QStringLiteral("more letters than one byte can rank"));
    }

    bool spell(int u)
    {
        QString spelt;
        for (int length = 0; length < 8; ++length) {
            bool found = false;
            for (size_t l = 0; l < m_members.size() && !found; ++l) {
                const QString next = spelt + m_text[m_members[l].front()];
                if (m_probe.sameLetters(next, m_text[u])) {
                    m_letters[u].push_back(int(l));
                    return true;
                }
                if (m_probe.lettersBegin(next, m_text[u])) {
                    m_letters[u].push_back(int(l));
                    spelt = next;
                    found = true;
                }
            }
            if (!found)
                break;
        }
        m_letters[u].clear();
        return false;
    }

    // The characters of one letter in the collator's order, grouped by
    // accent, and within a group by case.
    void rankAccentsAndCase()
    {
        m_groups.resize(m_members.size());
        for (size_t l = 0; l < m_members.size(); ++l) {
            std::vector<int> &m = m_members[l];
            std::stable_sort(m.begin(), m.end(),
                             [&](int a, int b) { return m_probe.compare(m_text[a], m_text[b]) < 0; });
            for (size_t i = 0; i < m.size(); ++i) {
                if (i == 0 || !m_probe.equalUpToAccents(m_text[m[i - 1]], m_text[m[i]]))
                    m_groups[l].emplace_back();
                std::vector<std::vector<int>> &cases = m_groups[l].back();
                if (cases.empty() || m_probe.compare(m_text[cases.back().front()], m_text[m[i]]) != 0)
                    cases.emplace_back();
                cases.back().push_back(m[i]);
                m_accents[m[i]] = {Place{Place::Same, int(m_groups[l].size()) - 1}};
                m_cases[m[i]] = {Place{Place::Same, int(cases.size()) - 1}};
            }
        }
    }

    // A character of letter `l` with the given accent (and case) group.
    QString withAccent(int l, int accent, bool highestCase = false) const
    {
        const auto &cases = m_groups[size_t(l)][size_t(accent)];
        return m_text[highestCase ? cases.back().front() : cases.front().front()];
    }

    QString withCase(int l, int accent, int tertiary) const
    {
        return m_text[m_groups[size_t(l)][size_t(accent)][size_t(tertiary)].front()];
    }

    // Finds each weight of the expansion's elements from the left: compared
    // with texts that match it so far, a weight either equals that of one
    // group of the letter's characters or lies between two. After a weight
    // of its own, the following ones never meet another text's (only the
    // same expansion has the same weights before them), so they are unused.
    void placeExpansion(int u)
    {
        const std::vector<int> &letters = m_letters[u];
        const QString text = m_text[u];
        std::vector<Place> accents(letters.size()), cases(letters.size());
        bool own = false;
        for (size_t j = 0; j < letters.size() && !own; ++j) {
            QString prefix, restLow, restHigh;
            for (size_t i = 0; i < j; ++i)
                prefix += withAccent(letters[i], accents[i].index);
            for (size_t i = j + 1; i < letters.size(); ++i) {
                restLow += withAccent(letters[i], 0);
                restHigh += withAccent(letters[i], int(m_groups[size_t(letters[i])].size()) - 1, true);
            }
            const int l = letters[j];
            std::vector<QString> candidates;
            for (size_t g = 0; g < m_groups[size_t(l)].size(); ++g)
                candidates.push_back(withAccent(l, int(g)));
            if (!place(2, text, prefix, candidates, restLow, restHigh, accents[j]))
                return leaveOut(u, QStringLiteral("its accents fit no order"));
            own = accents[j].kind == Place::Own;
        }
        for (size_t j = 0; j < letters.size() && !own; ++j) {
            QString prefix, restLow, restHigh;
            for (size_t i = 0; i < j; ++i)
                prefix += withCase(letters[i], accents[i].index, cases[i].index);
            for (size_t i = j + 1; i < letters.size(); ++i) {
                restLow += withAccent(letters[i], accents[i].index);
                restHigh += withAccent(letters[i], accents[i].index, true);
            }
            const int l = letters[j];
            std::vector<QString> candidates;
            for (const auto &c : m_groups[size_t(l)][size_t(accents[j].index)])
                candidates.push_back(m_text[c.front()]);
            if (!place(3, text, prefix, candidates, restLow, restHigh, cases[j]))
                return leaveOut(u, QStringLiteral("its case fits no order"));
            own = cases[j].kind == Place::Own;
        }
        m_accents[u] = accents;
        m_cases[u] = cases;
    }

    bool place(int level, const QString &text, const QString &prefix, const std::vector<QString> &candidates,
               const QString &restLow, const QString &restHigh, Place &result) const
    {
        for (size_t g = 0; g < candidates.size(); ++g) {
            if (m_probe.equalAt(level, text, prefix + candidates[g], restLow, restHigh)) {
                result = Place{Place::Same, int(g)};
                return true;
            }
        }
        // Above some groups, then below the others.
        size_t below = 0;
        while (below < candidates.size() && m_probe.compare(text, prefix + candidates[below] + restLow) > 0)
            ++below;
        for (size_t g = below; g < candidates.size(); ++g) {
            if (m_probe.compare(text, prefix + candidates[g] + restLow) > 0)
                return false;
        }
        result = Place{Place::Own, int(below)};
        return true;
    }

    void leaveOut(int u, const QString &why)
    {
        m_noKey[u] = true;
        QString name;
        for (QChar c : m_text[size_t(u)])
            name += QStringLiteral("U+%1 ").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        m_notes << name + why;
    }

    void leaveAllOut(const QString &why)
    {
        std::fill(m_noKey.begin(), m_noKey.end(), true);
        m_notes << why;
    }

    // Weights as bytes: groups of a letter, and weights of their own
    // between them, numbered from 1 up; 0 ends a level in the key.
    CollationDerivation build()
    {
        // Own weights by letter (and accent group for case): the gap each
        // one takes. Two expansions in one gap would need ordering between
        // themselves, which nothing here finds out.
        std::map<std::pair<int, int>, std::vector<std::pair<int, int>>> ownAccents, ownCases;  // gap -> (unit, element)
        const int units = int(m_text.size());
        for (int u = 0; u < units; ++u) {
            for (size_t j = 0; j < m_accents[u].size(); ++j) {
                const Place &a = m_accents[u][j];
                if (a.kind == Place::Own)
                    ownAccents[{m_letters[u][j], a.index}].push_back({u, int(j)});
                const Place &c = m_cases[u][j];
                if (a.kind == Place::Same && c.kind == Place::Own)
                    ownCases[{m_letters[u][j], a.index * 1000 + c.index}].push_back({u, int(j)});
            }
        }
        for (const auto *own : {&ownAccents, &ownCases}) {
            for (const auto &[gap, users] : *own) {
                if (users.size() > 1) {
                    for (const auto &user : users)
                        leaveOut(user.first, QStringLiteral("another expansion shares its weight"));
                }
            }
        }
        // Group g of a letter counts 2g + 2, a weight of its own below group
        // g 2g + 1; an unused weight is that of group 0. Numbered densely below.
        auto raw = [](const Place &p) { return p.kind == Place::Own ? 2 * p.index + 1 : 2 * p.index + 2; };
        std::vector<std::vector<std::array<int, 3>>> elements(static_cast<size_t>(units));
        for (int u = 0; u < units; ++u) {
            if (m_ignored[u] || m_noKey[u])
                continue;
            for (size_t j = 0; j < m_letters[u].size(); ++j)
                elements[u].push_back({m_letters[u][j], raw(m_accents[u][j]), raw(m_cases[u][j])});
        }
        // Dense numbering of the accent weights per letter, and of the case
        // weights per letter and accent.
        std::map<int, std::vector<int>> accentValues;
        std::map<std::pair<int, int>, std::vector<int>> caseValues;
        for (const auto &unit : elements) {
            for (const auto &e : unit) {
                accentValues[e[0]].push_back(e[1]);
                caseValues[{e[0], e[1]}].push_back(e[2]);
            }
        }
        auto rank = [](std::vector<int> &values, int v) {
            std::sort(values.begin(), values.end());
            values.erase(std::unique(values.begin(), values.end()), values.end());
            return int(std::lower_bound(values.begin(), values.end(), v) - values.begin()) + 1;
        };
        for (int b : m_firstLeftOut)
            m_noKey[size_t(b)] = true;
        CollationDerivation d;
        for (int u = 0; u < units; ++u) {
            Unit unit;
            if (m_noKey[u]) {
                unit.count = kNoKey;
            } else {
                for (const auto &e : elements[u]) {
                    unit.weights[unit.count++] = Weights{uint8_t(e[0] + 1), uint8_t(rank(accentValues[e[0]], e[1])),
                                                         uint8_t(rank(caseValues[{e[0], e[1]}], e[2]))};
                }
            }
            if (u < 256) {
                d.table.bytes[size_t(u)] = unit;
            } else {
                const auto [first, second] = m_pairs[size_t(u - 256)];
                d.table.contractions[size_t(u - 256)] = Contraction{uint8_t(first), uint8_t(second), unit};
                // A contraction without a key leaves its first byte without one.
                if (unit.count == kNoKey)
                    d.table.bytes[size_t(first)].count = kNoKey;
            }
        }
        d.notes = m_notes;
        return d;
    }

    Prober m_probe;
    std::vector<QString> m_text;
    std::vector<bool> m_ignored;
    std::vector<bool> m_noKey;
    std::vector<std::pair<int, int>> m_pairs;                          // the bytes of units 256 on
    std::vector<int> m_firstLeftOut;                                   // first bytes of contractions not in the table
    std::vector<std::vector<int>> m_letters;                           // the letters each unit spells
    std::vector<std::vector<Place>> m_accents, m_cases;                // of each element
    std::vector<std::vector<int>> m_members;                           // units that are one letter, by letter
    std::vector<std::vector<std::vector<std::vector<int>>>> m_groups;  // letter -> accent -> case -> units
    QStringList m_notes;
};

}  // namespace

CollationDerivation CollationDerivation::deriveTable()
{
    return Deriver().run();
}

QStringList CollationDerivation::disagreements(const CollationTable &table, int randomTexts)
{
    std::vector<std::string> texts{""};
    for (int a = 0; a < 256; ++a) {
        texts.push_back(std::string(1, char(a)));
        for (int b = 0; b < 256; ++b)
            texts.push_back(std::string{char(a), char(b)});
    }
    // Each byte between the bytes of a contraction, beside expansions and
    // beside what the collator ignores.
    std::string around = "as.\x01 \xdf\x85";
    for (const Contraction &c : table.contractions) {
        if (c.first != 0 || c.second != 0)
            around += {char(c.first), char(c.second)};
    }
    for (char a : around) {
        for (int b = 0; b < 256; ++b) {
            for (char c : around)
                texts.push_back(std::string{a, char(b), c});
        }
    }
    std::mt19937 rng(1250);
    std::uniform_int_distribution<int> length(0, 10), byte(0, 255), coin(0, 3);
    for (int n = 0; n < randomTexts; ++n) {
        std::string t;
        for (int i = length(rng); i > 0; --i)
            t.push_back(coin(rng) == 0 ? around[size_t(byte(rng)) % around.size()] : char(byte(rng)));
        texts.push_back(t);
    }

    // Sorted by the keys, neighbours must compare as the keys do; the
    // collator's order being transitive, the whole order is then its order.
    std::vector<std::pair<std::string, size_t>> keyed;
    for (size_t i = 0; i < texts.size(); ++i) {
        std::string key;
        if (Collation::appendQuickKey(table, texts[i], key))
            keyed.emplace_back(std::move(key), i);
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QStringList out;
    auto show = [](const std::string &t) {
        QString s;
        for (unsigned char b : t)
            s += QStringLiteral("\\x%1").arg(b, 2, 16, QLatin1Char('0'));
        return s;
    };
    for (size_t i = 1; i < keyed.size() && out.size() < 20; ++i) {
        const std::string &a = texts[keyed[i - 1].second];
        const std::string &b = texts[keyed[i].second];
        const int quick = sign(keyed[i - 1].first.compare(keyed[i].first));
        const int full = sign(Collation::compare(CodePage::toUnicode(a), CodePage::toUnicode(b)));
        if (quick != full)
            out << QStringLiteral("\"%1\" and \"%2\": keys %3, collator %4").arg(show(a), show(b)).arg(quick).arg(full);
    }
    return out;
}

QByteArray CollationDerivation::tableSource(const CollationTable &table)
{
    auto unitSource = [](const Unit &u) {
        if (u.count == kNoKey)
            return QByteArray("none()");
        if (u.count == 0)
            return QByteArray("ignored()");
        QByteArray s = "of({";
        for (size_t e = 0; e < u.count; ++e) {
            s += QStringLiteral("%1{%2, %3, %4}")
                     .arg(e ? QLatin1String(", ") : QLatin1String(""))
                     .arg(u.weights[e].primary)
                     .arg(u.weights[e].secondary)
                     .arg(u.weights[e].tertiary)
                     .toLatin1();
        }
        return s + "})";
    };
    QByteArray out;
    out += "// Generated by gen_collation_table from the Czech QCollator of Qt " + QByteArray(qVersion())
           + "; do not edit.\n"
             "// tst_collation fails when the collator has changed; then regenerate with\n"
             "//   cmake --build build --target update_collation_table\n"
             "// clang-format off\n"
             "#include \"collationtable.h\"\n\n"
             "#include <initializer_list>\n\n"
             "namespace {\n\n"
             "using Unit = CollationTable::Unit;\n"
             "using Weights = CollationTable::Weights;\n\n"
             "[[maybe_unused]] constexpr Unit ignored() { return Unit{}; }\n"
             "[[maybe_unused]] constexpr Unit none() { return Unit{CollationTable::kNoKey, {}}; }\n"
             "constexpr Unit of(std::initializer_list<Weights> weights)\n"
             "{\n"
             "    Unit u;\n"
             "    for (const Weights &w : weights)\n"
             "        u.weights[u.count++] = w;\n"
             "    return u;\n"
             "}\n\n"
             "} // namespace\n\n"
             "// Per byte: {letter, accent, case} of each collation element.\n"
             "const CollationTable kCzechTable = {\n"
             "    {\n";
    for (int b = 0; b < 256; ++b) {
        const char byte = char(b);
        const QChar c = CodePage::toUnicode(&byte, 1).at(0);
        // The character before its code, so that no line ends in a backslash.
        QByteArray comment = QStringLiteral("0x%1 ").arg(b, 2, 16, QLatin1Char('0')).toLatin1();
        if (c.isPrint() && !c.isSpace())
            comment += QString(c).toUtf8() + " ";
        comment += QStringLiteral("U+%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper().toLatin1();
        out += "        " + unitSource(table.bytes[size_t(b)]) + ",  // " + comment + "\n";
    }
    out += "    },\n"
           "    {{\n";
    for (const Contraction &c : table.contractions) {
        if (c.first == 0 && c.second == 0)
            continue;
        const char pair[2] = {char(c.first), char(c.second)};
        out += QStringLiteral("        {0x%1, 0x%2, ")
                   .arg(c.first, 2, 16, QLatin1Char('0'))
                   .arg(c.second, 2, 16, QLatin1Char('0'))
                   .toLatin1()
               + unitSource(c.unit) + "},  // " + CodePage::toUnicode(pair, 2).toUtf8() + "\n";
    }
    out += "    }},\n"
           "};\n";
    return out;
}
