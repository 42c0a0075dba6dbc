#pragma once

#include <QString>

#include <string>
#include <string_view>
#include <vector>

struct MissExplanation
{
    enum class Slip {
        NoMeaning,       // nothing to compare with: the entry has no meaning
        Case,            // equal but for upper and lower case
        Accents,         // equal once letters lose their accents (ě→e, Č→C)
        CaseAndAccents,  // equal once both are folded
        Typo,            // at most two letters off, and at most a third of the word
        Closest,         // none of those: simply the nearest meaning
    };

    Slip slip = Slip::NoMeaning;
    // The meaning, or comma part of one, nearest to the answer: without its
    // parenthesised notes and outer blanks, as Windows-1250 bytes.
    std::string closest;

    // The line shown under the answer box, in Czech.
    QString line() const;
    bool operator==(const MissExplanation &) const = default;
};

// Why a typed answer was judged wrong, told to the learner. It only explains:
// whether an answer is right is MatchAnswer's word alone.
class Explain
{
public:
    Explain() = delete;

    // The base letter of a Windows-1250 byte (ě→e, ů→u, Č→C, ł→l); every other
    // byte as it is. Case is kept.
    static unsigned char baseLetter(unsigned char byte);

    // Candidates are every meaning whole and each of its comma parts, once notes
    // and blanks are gone. The most telling slip wins (case before accents before
    // a typo), then the fewest edits, then the earlier candidate. A blank answer
    // gets the first candidate as the closest.
    static MissExplanation explainMiss(const std::vector<std::string> &meanings, std::string_view answer);

    // Edits (insertion, deletion, substitution, swap of neighbours) from a to b;
    // past `limit` the count stops at limit + 1, so long texts cost little.
    static int editDistance(std::string_view a, std::string_view b, int limit);
};
