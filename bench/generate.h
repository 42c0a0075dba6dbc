#pragma once

// Dictionaries of made-up Czech-looking words, the same for every run.

#include "dictionary/wordmap.h"

#include <random>
#include <string>

namespace bench {

inline std::string randomWord(std::mt19937 &rng, int minLen, int maxLen)
{
    static const char letters[] = "abcdeeefghijklmnooprstuvyz\xe8\xec\xf8\x9a\x9e\xe1\xed\xe9";
    std::uniform_int_distribution<int> len(minLen, maxLen);
    std::uniform_int_distribution<int> pick(0, int(sizeof(letters)) - 2);
    std::string w(size_t(len(rng)), ' ');
    for (char &c : w)
        c = letters[pick(rng)];
    return w;
}

inline void generate(WordMap &words, int n)
{
    std::mt19937 rng(12345);
    std::uniform_int_distribution<int> meaningCount(1, 3);
    words.InitHashTable(WordMap::BucketCountFor(n));
    while (words.GetCount() < n) {
        std::string head = randomWord(rng, 4, 12) + std::to_string(words.GetCount());
        CWordData::StringArray meanings;
        for (int m = meaningCount(rng); m > 0; --m)
            meanings.push_back(randomWord(rng, 3, 15));
        words.SetAt(head, CWordData(head, meanings, int(meanings.size())));
    }
}

} // namespace bench
