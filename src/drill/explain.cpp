/*
 * Explains a wrong answer by comparing it with the forms of an entry's meanings. explainMiss trims
 * the answer and hands a lambda to AnswerMatch::anyAnswerForm, which rates each form it receives:
 * equal under case folding, under base-letter folding, under both, or else measured by a banded
 * edit distance and called a typo when close enough. The best form is kept by slip rank, then edit
 * count, and MissExplanation::line turns the result into a Czech line. baseLetter builds its
 * lookup table once, on first use, from kBaseLetters.
 */
#include "explain.h"

#include "drill/answermatch.h"
#include "text/codepage.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

// Windows-1250 letters with a mark and their base letters. "ß" and the
// letters with no mark stay as they are.
// clang-format off
constexpr std::pair<unsigned char, char> kBaseLetters[] = {
    {0x8A, 'S'}, {0x8C, 'S'}, {0x8D, 'T'}, {0x8E, 'Z'}, {0x8F, 'Z'},  // Š Ś Ť Ž Ź
    {0x9A, 's'}, {0x9C, 's'}, {0x9D, 't'}, {0x9E, 'z'}, {0x9F, 'z'},  // š ś ť ž ź
    {0xA3, 'L'}, {0xA5, 'A'}, {0xAA, 'S'}, {0xAF, 'Z'},               // Ł Ą Ş Ż
    {0xB3, 'l'}, {0xB9, 'a'}, {0xBA, 's'}, {0xBC, 'L'}, {0xBE, 'l'}, {0xBF, 'z'},  // ł ą ş Ľ ľ ż
    {0xC0, 'R'}, {0xC1, 'A'}, {0xC2, 'A'}, {0xC3, 'A'}, {0xC4, 'A'}, {0xC5, 'L'}, {0xC6, 'C'}, {0xC7, 'C'},
    {0xC8, 'C'}, {0xC9, 'E'}, {0xCA, 'E'}, {0xCB, 'E'}, {0xCC, 'E'}, {0xCD, 'I'}, {0xCE, 'I'}, {0xCF, 'D'},
    {0xD0, 'D'}, {0xD1, 'N'}, {0xD2, 'N'}, {0xD3, 'O'}, {0xD4, 'O'}, {0xD5, 'O'}, {0xD6, 'O'},
    {0xD8, 'R'}, {0xD9, 'U'}, {0xDA, 'U'}, {0xDB, 'U'}, {0xDC, 'U'}, {0xDD, 'Y'}, {0xDE, 'T'},
    {0xE0, 'r'}, {0xE1, 'a'}, {0xE2, 'a'}, {0xE3, 'a'}, {0xE4, 'a'}, {0xE5, 'l'}, {0xE6, 'c'}, {0xE7, 'c'},
    {0xE8, 'c'}, {0xE9, 'e'}, {0xEA, 'e'}, {0xEB, 'e'}, {0xEC, 'e'}, {0xED, 'i'}, {0xEE, 'i'}, {0xEF, 'd'},
    {0xF0, 'd'}, {0xF1, 'n'}, {0xF2, 'n'}, {0xF3, 'o'}, {0xF4, 'o'}, {0xF5, 'o'}, {0xF6, 'o'},
    {0xF8, 'r'}, {0xF9, 'u'}, {0xFA, 'u'}, {0xFB, 'u'}, {0xFC, 'u'}, {0xFD, 'y'}, {0xFE, 't'},
};
// clang-format on

// Edits counted exactly up to here; beyond it every candidate is equally far.
constexpr int kFar = 64;

// Equal only when the lengths agree and each byte pair matches after folding: four-iterator
// std::equal returns false for "ab" against "abc". Bytes are cast to unsigned char so those above
// 0x7F reach fold as 128 to 255, not as negative values.
template<typename Fold>
bool equalFolded(std::string_view a, std::string_view b, Fold fold)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [fold](char x, char y) {
        return fold(static_cast<unsigned char>(x)) == fold(static_cast<unsigned char>(y));
    });
}

// Drops the accent first, then applies CodePage::foldCase to the base letter.
unsigned char foldBoth(unsigned char byte)
{
    return CodePage::foldCase(Explain::baseLetter(byte));
}

}  // namespace

unsigned char Explain::baseLetter(unsigned char byte)
{
    // A function-local static is initialised once: every byte maps to itself, then each
    // kBaseLetters pair overwrites its own byte, so a lookup is a single index.
    static const std::array<unsigned char, 256> table = [] {
        std::array<unsigned char, 256> t{};
        for (int b = 0; b < 256; ++b)
            t[size_t(b)] = static_cast<unsigned char>(b);
        for (const auto &[letter, base] : kBaseLetters)
            t[letter] = static_cast<unsigned char>(base);
        return t;
    }();
    return table[byte];
}

// Optimal string alignment over three rolling rows: before is row i-2, previous is row i-1,
// current is row i. Every cell is clipped to far = limit + 1.
int Explain::editDistance(std::string_view a, std::string_view b, int limit)
{
    // A negative limit counts as 0, so the result is 0 for equal texts and 1 otherwise.
    limit = std::max(limit, 0);
    const int far = limit + 1;
    const int n = int(a.size());
    const int m = int(b.size());
    // The length difference alone needs that many insertions or deletions: "ab" against "abcdef"
    // with limit 2 differs by 4 and returns 3 without building rows.
    if (std::abs(n - m) > limit)
        return far;
    // Only the band of cells within `limit` of the diagonal can stay within
    // the limit; the cells just outside it read as too far.
    std::vector<int> before(size_t(m) + 1, far), previous(size_t(m) + 1, far), current(size_t(m) + 1, far);
    // Row 0 costs j insertions; only the columns inside the band get them.
    for (int j = 0; j <= std::min(m, limit); ++j)
        previous[size_t(j)] = j;
    if (limit < m)
        previous[size_t(limit) + 1] = far;
    for (int i = 1; i <= n; ++i) {
        const int lo = std::max(0, i - limit);
        const int hi = std::min(m, i + limit);
        // After the swaps, current holds row i-3. The cells just outside this row's band are set
        // to far so that the j-1 read here and the j+1 read in the next row do not pick up those
        // old, smaller values.
        if (lo > 0)
            current[size_t(lo) - 1] = far;
        if (hi < m)
            current[size_t(hi) + 1] = far;
        int rowBest = far;
        for (int j = lo; j <= hi; ++j) {
            int d;
            if (j == 0) {
                d = i;
            } else {
                // Deletion from a, insertion into a, or a substitution that is free when the bytes
                // match.
                d = std::min({previous[size_t(j)] + 1, current[size_t(j) - 1] + 1,
                              previous[size_t(j) - 1] + (a[size_t(i) - 1] != b[size_t(j) - 1] ? 1 : 0)});
                // Neighbours swapped: "ab" to "ba" costs before[0] + 1 = 1 instead of two
                // substitutions.
                if (i > 1 && j > 1 && a[size_t(i) - 1] == b[size_t(j) - 2] && a[size_t(i) - 2] == b[size_t(j) - 1])
                    d = std::min(d, before[size_t(j) - 2] + 1);
            }
            current[size_t(j)] = std::min(d, far);
            rowBest = std::min(rowBest, current[size_t(j)]);
        }
        // A row can sink at most one below the row before it. Once a whole row exceeds the limit,
        // no later cell can come back under it, so the scan stops.
        if (rowBest >= far)
            return far;
        std::swap(before, previous);
        std::swap(previous, current);
    }
    // The last swap moved row n into previous.
    return previous[size_t(m)];
}

MissExplanation Explain::explainMiss(const std::vector<std::string> &meanings, std::string_view answer)
{
    // Trimmed first, so outer blanks count as neither edits nor case or accent differences.
    answer = AnswerMatch::trimBlanks(answer);
    MissExplanation best;
    int bestDistance = kFar + 1;
    bool found = false;
    // Returning true ends the walk over all meanings; only a blank answer does so, once a form is
    // kept.
    auto consider = [&](std::string_view form) {
        // An empty form is never offered as the closest meaning.
        if (form.empty())
            return false;
        MissExplanation::Slip slip = MissExplanation::Slip::Closest;
        int distance = 0;
        if (answer.empty()) {
            // Nothing to measure: the first form stands for the meaning.
            if (found)
                return true;
        } else if (form != answer && equalFolded(form, answer, CodePage::foldCase)) {
            slip = MissExplanation::Slip::Case;
        } else if (form != answer && equalFolded(form, answer, baseLetter)) {
            slip = MissExplanation::Slip::Accents;
        } else if (form != answer && equalFolded(form, answer, foldBoth)) {
            slip = MissExplanation::Slip::CaseAndAccents;
        } else {
            distance = editDistance(answer, form, kFar);
            // One or two edits, and no more than a third of the form: "dum" with one edit is a
            // Typo (3 ≤ 3), while two edits need a form of at least six bytes.
            if (distance > 0 && distance <= 2 && 3 * distance <= int(form.size()))
                slip = MissExplanation::Slip::Typo;
        }
        // Pairs compare by slip order first (Case < Accents < CaseAndAccents < Typo < Closest),
        // then by edits. The strict "<" lets an earlier form keep a tie. found lets the first form
        // replace the initial NoMeaning.
        if (!found || std::pair(int(slip), distance) < std::pair(int(best.slip), bestDistance)) {
            found = true;
            best.slip = slip;
            best.closest.assign(form);
            bestDistance = distance;
        }
        return false;
    };
    for (const std::string &meaning : meanings) {
        if (AnswerMatch::anyAnswerForm(meaning, consider))
            break;
    }
    // With no non-empty form anywhere, slip stays NoMeaning and closest stays empty.
    return best;
}

QString MissExplanation::line() const
{
    // closest holds code page bytes; it is converted for display and set in Czech quotation marks.
    const QString word = QStringLiteral("„%1“").arg(CodePage::toUnicode(closest));
    switch (slip) {
    case Slip::NoMeaning: return QStringLiteral("Heslo nemá žádný význam.");
    case Slip::Case: return QStringLiteral("Liší se jen velikost písmen: %1").arg(word);
    case Slip::Accents: return QStringLiteral("Liší se jen diakritika: %1").arg(word);
    case Slip::CaseAndAccents: return QStringLiteral("Liší se jen velikost písmen a diakritika: %1").arg(word);
    case Slip::Typo: return QStringLiteral("Překlep, správně je %1").arg(word);
    // Closest, and any value not listed, falls through to the nearest-meaning line below.
    case Slip::Closest: break;
    }
    return QStringLiteral("Nejbližší význam: %1").arg(word);
}
