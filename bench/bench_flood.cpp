// A dictionary whose 131,072 headwords all share one HashKey (every string
// of 17 blocks "Aa" or "B@"; 65*33+97 == 66*33+64) loads, looks up and
// saves as quickly as an ordinary dictionary of the same size, both
// measured here in the same run.
#include "dictionary/dictionaryfile.h"
#include "generate.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <random>

namespace {

// 17 blocks give 1 << 17 = 131,072 distinct keys of 34 characters each.
constexpr int kBlocks = 17;
constexpr int kEntries = 1 << kBlocks;

// Bits of n, highest first, pick "B@" for 1 and "Aa" for 0; n = 5 gives fourteen "Aa" followed by
// "B@", "Aa", "B@". Distinct n therefore give distinct keys.
std::string crafted(int n)
{
    std::string key;
    for (int b = kBlocks - 1; b >= 0; --b)
        key += (n >> b & 1) ? "B@" : "Aa";
    return key;
}

// Distinct headwords of the same length as the crafted ones.
std::string ordinary(int n, std::mt19937 &rng)
{
    // The word's front is overwritten with n's decimal digits. If two keys still coincide, main
    // rejects the run, because the map would hold fewer than kEntries.
    std::string key = randomWord(rng, 2 * kBlocks, 2 * kBlocks);
    const std::string tag = std::to_string(n);
    key.replace(0, tag.size(), tag);
    return key;
}

template<typename Key>
void build(WordMap &words, Key &&key)
{
    // Both maps get the same bucket count before any insert, so any difference in timing comes
    // from how the keys spread.
    words.InitHashTable(WordMap::bucketCountFor(kEntries));
    for (int n = 0; n < kEntries; ++n) {
        const std::string head = key(n);
        // The value "v" + n % 1000000 equals "v" + n for every n below 131,072.
        words.SetAt(head, CWordData(head, {"v" + std::to_string(n % 1000000)}, 1));
    }
}

struct Times
{
    double load = 1e99;
    double lookup = 1e99;
    double save = 1e99;
    long long kept = 0;  // results kept, so that no measured work can be dropped
};

// Each of three rounds times load, look-ups and save separately and keeps the minimum of each. The
// save goes to a ".copy" file, so later rounds load the same file.
Times measure(const QString &path, const std::vector<std::string> &keys)
{
    Times t;
    for (int run = 0; run < 3; ++run) {
        WordMap words;
        QElapsedTimer timer;
        timer.start();
        LoadDictionary(path, words);
        t.load = std::min(t.load, timer.nsecsElapsed() / 1e6);
        t.kept += words.GetCount();

        timer.restart();
        for (const std::string &k : keys)
            t.kept += words.find(k) ? 1 : 0;
        t.lookup = std::min(t.lookup, timer.nsecsElapsed() / 1e6);

        timer.restart();
        SaveDictionary(path + QStringLiteral(".copy"), words);
        t.save = std::min(t.save, timer.nsecsElapsed() / 1e6);
    }
    return t;
}

}  // namespace

int main()
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QTemporaryDir dir;
    const QString floodPath = dir.filePath(QStringLiteral("flood.dct"));
    const QString plainPath = dir.filePath(QStringLiteral("plain.dct"));
    std::vector<std::string> floodKeys, plainKeys;
    {
        // The fixed seed makes the ordinary headwords the same on every run.
        std::mt19937 rng(4242);
        WordMap flood, plain;
        // Each key lambda also stores the key it returns, so the look-ups use exactly the inserted
        // headwords, in insertion order.
        build(flood, [&](int n) { return floodKeys.emplace_back(crafted(n)); });
        build(plain, [&](int n) { return plainKeys.emplace_back(ordinary(n, rng)); });
        if (flood.GetCount() != kEntries || plain.GetCount() != kEntries) {
            std::printf("the generated dictionaries are not %d entries each\n", kEntries);
            return 1;
        }
        SaveDictionary(floodPath, flood);
        SaveDictionary(plainPath, plain);
        std::printf("%d entries, all in one bucket (longest chain %d) against one spread out (longest %d)\n", kEntries,
                    flood.longestChain(), plain.longestChain());
    }
    std::printf("file sizes: %lld and %lld bytes\n", static_cast<long long>(QFile(floodPath).size()),
                static_cast<long long>(QFile(plainPath).size()));
    const Times plain = measure(plainPath, plainKeys);
    const Times flood = measure(floodPath, floodKeys);
    std::printf("  ordinary (baseline): load %.1f ms, %d look-ups %.1f ms, save %.1f ms\n", plain.load, kEntries,
                plain.lookup, plain.save);
    std::printf("  crafted: load %.1f ms = %.2fx (goal at most 3x), look-ups %.2fx, save %.2fx\n", flood.load,
                flood.load / plain.load, flood.lookup / plain.lookup, flood.save / plain.save);
    // Each round adds the entry count plus every key found, so six rounds over both maps give at
    // most 6 × 2 × 131,072.
    std::printf("  (entries found: %lld)\n", plain.kept + flood.kept);
    return 0;
}
