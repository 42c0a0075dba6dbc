#pragma once

// What the benchmarks share: dictionaries of made-up Czech-looking words,
// the same for every run, the best time of a few runs, and peak memory
// measured in a fresh process.

#include "dictionary/wordmap.h"

#include <QElapsedTimer>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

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
    words.InitHashTable(WordMap::bucketCountFor(n));
    while (words.GetCount() < n) {
        std::string head = randomWord(rng, 4, 12) + std::to_string(words.GetCount());
        CWordData::StringArray meanings;
        for (int m = meaningCount(rng); m > 0; --m)
            meanings.push_back(randomWord(rng, 3, 15));
        words.SetAt(head, CWordData(head, meanings, int(meanings.size())));
    }
}

template<typename F>
double bestOf(int runs, F &&f)
{
    double best = 1e99;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        best = std::min(best, t.nsecsElapsed() / 1e6);
    }
    return best;
}

inline long readStatusKb(const char *field)
{
    FILE *f = std::fopen("/proc/self/status", "r");
    if (!f)
        return -1;
    char line[256];
    long value = -1;
    const size_t n = std::strlen(field);
    while (std::fgets(line, sizeof line, f)) {
        if (std::strncmp(line, field, n) == 0) {
            value = std::atol(line + n + 1);
            break;
        }
    }
    std::fclose(f);
    return value;
}

// The bytes of text a dictionary holds: headwords and meanings, without
// their lengths.
inline long long textBytes(const WordMap &words)
{
    long long bytes = 0;
    words.forEach([&bytes](const CWordData &e) {
        bytes += static_cast<long long>(e.GetHeadword().size());
        e.forEachMeaning([&bytes](std::string_view m) { bytes += static_cast<long long>(m.size()); });
    });
    return bytes;
}

// Prints "resident-before peak" in kB and the text bytes of what was
// loaded: the run of `argv[0] --peak path` that measurePeak starts.
inline void printPeak(long before, long long text)
{
    std::printf("%ld %ld %lld\n", before, readStatusKb("VmHWM:"), text);
}

// Runs this program again as `self --peak path` in a fresh process, so
// that the peak belongs to what that run does alone.
inline void measurePeak(const char *self, const QString &path, int n, const char *what)
{
    int pipeFd[2];
    if (pipe(pipeFd) != 0)
        return;
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeFd[1], STDOUT_FILENO);
        close(pipeFd[0]);
        const QByteArray file = path.toLocal8Bit();
        execl(self, self, "--peak", file.constData(), static_cast<char *>(nullptr));
        _exit(127);
    }
    close(pipeFd[1]);
    long result[2] = {0, 0};
    long long text = 0;
    char buffer[128] = {};
    const ssize_t got = read(pipeFd[0], buffer, sizeof buffer - 1);
    close(pipeFd[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (got <= 0 || std::sscanf(buffer, "%ld %ld %lld", &result[0], &result[1], &text) != 3)
        return;
    const double perEntry = (result[1] - result[0]) * 1024.0 / n;
    const double textPerEntry = double(text) / n;
    std::printf("  peak memory of %s: %.1f MB in all; %.0f bytes per entry above the %.1f MB before, "
                "%.0f of them beyond the entry's %.0f bytes of text\n",
                what, result[1] / 1024.0, perEntry, result[0] / 1024.0, perEntry - textPerEntry, textPerEntry);
}
