#pragma once

#include "dictionary/worddata.h"
#include "drill/drillhost.h"

#include <QString>

#include <string>
#include <vector>

// The words of one drill: full copies of dictionary entries taken when the
// drill starts, in the order collected. A headword may occur more than once.
using DrillList = std::vector<CWordData>;

// Making a drill list, with the words the dictionary lacks taken over.
class DrillListBuilder
{
public:
    DrillListBuilder() = delete;

    // The drill list for the collected words: each word's dictionary entry, or,
    // for a word the dictionary lacks, the entry the user makes for it (asked
    // word by word until "Ano všem" or "Ne všem" answers for all the rest). An
    // entry made under a headword the dictionary has replaces it only after the
    // replace question; "Ne" leaves the dictionary and the drill without it.
    static DrillList build(const std::vector<std::string> &words, DrillHost &host);

    // The question dialog's text for a missing word.
    static QString questionText(const std::string &word);

    // Reported when an entry cannot be appended to the drill list.
    static QString appendOutOfMemoryText();
};
