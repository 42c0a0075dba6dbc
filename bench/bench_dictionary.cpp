// Load and save of generated dictionaries, as ratios against a bare parse of
// the same bytes (map the file, walk every record, copy nothing), and the
// peak memory that a loaded dictionary costs per entry beyond its text.
// `bench_dictionary --generate N FILE` writes the generated dictionary of N
// entries, for benchmarks of whole processes.
#include "dictionary/dictionaryfile.h"
#include "generate.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The baseline: the file mapped and every record walked, nothing kept.
long long bareParse(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const uchar *data = f.map(0, f.size());
    if (!data)
        return -1;
    const unsigned char *p = data;
    const unsigned char *end = p + f.size();
    auto len = [&]() -> uint64_t {
        uint64_t l = *p++;
        if (l < 0xFF)
            return l;
        l = p[0] | p[1] << 8;
        p += 2;
        if (l < 0xFFFF)
            return l;
        uint32_t d;
        std::memcpy(&d, p, 4);
        p += 4;
        return d;
    };
    auto i32 = [&]() {
        int32_t v;
        std::memcpy(&v, p, 4);
        p += 4;
        return v;
    };
    long long checksum = 0;
    p += len();
    const int32_t n = i32();
    for (int32_t i = 0; i < n && p < end; ++i) {
        const uint64_t h = len();
        checksum += p[0] + h;
        p += h;
        for (int32_t m = i32(); m > 0; --m) {
            const uint64_t l = len();
            checksum += l;
            p += l;
        }
    }
    return checksum;
}

// Where the baseline's result goes, so that the compiler must compute it.
volatile long long g_checksum = 0;

int peakOfLoad(const char *path)
{
    const long before = readStatusKb("VmRSS:");
    WordMap words;
    LoadDictionary(QString::fromLocal8Bit(path), words);
    printPeak(before, textBytes(words));
    return words.GetCount() > 0 ? 0 : 1;
}

int generateFile(const char *count, const char *path)
{
    WordMap words;
    generate(words, std::atoi(count));
    return SaveDictionary(QString::fromLocal8Bit(path), words).ok() ? 0 : 1;
}

}  // namespace

int main(int argc, char *argv[])
{
    if (argc == 3 && std::strcmp(argv[1], "--peak") == 0)
        return peakOfLoad(argv[2]);
    if (argc == 4 && std::strcmp(argv[1], "--generate") == 0)
        return generateFile(argv[2], argv[3]);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QTemporaryDir dir;
    for (int n : {100000, 1000000}) {
        const QString path = dir.filePath(QStringLiteral("bench%1.dct").arg(n));
        double saveMs = 0;
        double encodeMs = 0;
        {
            WordMap words;
            generate(words, n);
            saveMs = bestOf(3, [&] { SaveDictionary(path, words); });
            encodeMs = bestOf(3, [&] {
                QBuffer memory;
                memory.open(QIODevice::WriteOnly);
                DictionaryFile::writeDictionary(memory, words);
            });
        }
        g_checksum = 0;
        const double parseMs = bestOf(5, [&] { g_checksum = g_checksum + bareParse(path); });
        // Only the load is timed; freeing the dictionary is not.
        double loadMs = 1e99;
        for (int run = 0; run < 3; ++run) {
            WordMap words;
            loadMs = std::min(loadMs, bestOf(1, [&] { LoadDictionary(path, words); }));
        }
        std::printf("%d entries (%lld bytes):\n", n, static_cast<long long>(QFile(path).size()));
        std::printf("  bare parse %.1f ms (baseline; checksum %lld)\n", parseMs, g_checksum / 5);
        std::printf("  load       %.1f ms = %.2fx the bare parse (goal at most 4x)\n", loadMs, loadMs / parseMs);
        std::printf("  save       %.1f ms = %.2fx the bare parse (goal at most 3x)\n", saveMs, saveMs / parseMs);
        std::printf("    of which encoding into memory %.1f ms = %.2fx; the rest is the safe write to disk\n", encodeMs,
                    encodeMs / parseMs);
        measurePeak(argv[0], path, n, "the load (goal at 1,000,000: at most 100 bytes beyond the text)");
    }
    return 0;
}
