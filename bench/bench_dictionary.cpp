// Load and save of generated dictionaries, as ratios against a bare parse of
// the same bytes (read the file, walk every record, copy nothing), and the
// peak memory that a loaded dictionary costs per entry.
#include "dictionary/dictionaryfile.h"
#include "generate.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// The baseline: the bytes read and every record walked, nothing kept.
long long bareParse(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray data = f.readAll();
    const auto *p = reinterpret_cast<const unsigned char *>(data.constData());
    const unsigned char *end = p + data.size();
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
        checksum += p[0];
        p += h;
        for (int32_t m = i32(); m > 0; --m)
            p += len();
    }
    return checksum;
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

long readStatusKb(const char *field)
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

// Loads in a fresh process (this program, started again) so that the peak
// belongs to the load alone.
void measureMemory(const char *self, const QString &path, int n)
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
    char text[128] = {};
    const ssize_t got = read(pipeFd[0], text, sizeof text - 1);
    close(pipeFd[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (got <= 0 || std::sscanf(text, "%ld %ld", &result[0], &result[1]) != 2)
        return;
    std::printf("  peak memory: %.1f MB in all (goal for 1,000,000 entries: under 250 MB); "
                "%.0f bytes per entry above the %.1f MB before the load\n",
                result[1] / 1024.0, (result[1] - result[0]) * 1024.0 / n, result[0] / 1024.0);
}

int peakOfLoad(const char *path)
{
    const long before = readStatusKb("VmRSS:");
    WordMap words;
    dictfile::LoadDictionary(QString::fromLocal8Bit(path), words);
    std::printf("%ld %ld\n", before, readStatusKb("VmHWM:"));
    return words.GetCount() > 0 ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc == 3 && std::strcmp(argv[1], "--peak") == 0)
        return peakOfLoad(argv[2]);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QTemporaryDir dir;
    for (int n : {100000, 1000000}) {
        const QString path = dir.filePath(QStringLiteral("bench%1.dct").arg(n));
        double saveMs = 0;
        double encodeMs = 0;
        {
            WordMap words;
            bench::generate(words, n);
            saveMs = bestOf(3, [&] { dictfile::SaveDictionary(path, words); });
            encodeMs = bestOf(3, [&] {
                QBuffer memory;
                memory.open(QIODevice::WriteOnly);
                dictfile::WriteDictionary(memory, words);
            });
        }
        // The checksum is kept, so that the walk cannot be optimised away.
        long long checksum = 0;
        const double parseMs = bestOf(5, [&] { checksum += bareParse(path); });
        // Only the load is timed; freeing the dictionary is not.
        double loadMs = 1e99;
        for (int run = 0; run < 3; ++run) {
            WordMap words;
            loadMs = std::min(loadMs, bestOf(1, [&] { dictfile::LoadDictionary(path, words); }));
        }
        std::printf("%d entries (%lld bytes):\n", n, static_cast<long long>(QFile(path).size()));
        std::printf("  bare parse %.1f ms (baseline; checksum %lld)\n", parseMs, checksum);
        std::printf("  load       %.1f ms = %.2fx the bare parse (goal at most 4x)\n", loadMs, loadMs / parseMs);
        std::printf("  save       %.1f ms = %.2fx the bare parse (goal at most 3x)\n", saveMs, saveMs / parseMs);
        std::printf("    of which encoding into memory %.1f ms = %.2fx; the rest is the safe write to disk\n",
                    encodeMs, encodeMs / parseMs);
        measureMemory(argv[0], path, n);
    }
    return 0;
}
