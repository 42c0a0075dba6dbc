// The word list of generated dictionaries of 100,000 and 1,000,000 entries,
// and of any dictionary named on the command line (a real vocabulary: see
// freedict-vocabulary.sh): from the start of the load to a filled list, as
// a ratio against the load alone; one find in it against a plain scan of the
// same lines; and the peak memory of a filled list.
#include "dictionary/dictionaryfile.h"
#include "generate.h"
#include "platform/platform.h"
#include "platform/sortedlistbox.h"
#include "view/dictview.h"

#include <QApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Where the baseline's result goes, so that the compiler must compute it.
volatile size_t g_found = 0;

int peakOfList(const char *path)
{
    const long before = bench::readStatusKb("VmRSS:");
    CDictView view;
    view.document().Open(QString::fromLocal8Bit(path));
    bench::printPeak(before);
    return view.wordList()->GetCount() > 0 ? 0 : 1;
}

void measure(const char *self, const QString &path, const QString &name)
{
    double loadMs = 1e99;
    double filledMs = 1e99;
    double findMs = 0;
    double scanMs = 1e99;
    int n = 0;
    for (int run = 0; run < 3; ++run) {
        {
            WordMap words;
            loadMs = std::min(loadMs, bench::bestOf(1, [&] { dictfile::LoadDictionary(path, words); }));
        }
        CDictView view;
        view.resize(550, 350);
        filledMs = std::min(filledMs, bench::bestOf(1, [&] { view.document().Open(path); }));
        n = view.wordList()->GetCount();

        // A text that no line begins with scans the whole list.
        findMs = std::max({findMs, bench::bestOf(1, [&] { view.FindHeadword("qqq"); }),
                           bench::bestOf(1, [&] { view.FindHeadword("zz"); })});
        // The baseline: the same lines, compared byte for byte.
        std::vector<std::string> lines;
        for (int i = 0; i < n; ++i)
            lines.push_back(view.wordList()->GetText(i));
        scanMs = std::min(scanMs, bench::bestOf(3, [&] {
            size_t found = 0;
            for (const std::string &line : lines)
                found += line.compare(0, 3, "qqq") == 0;
            g_found = g_found + found;
        }));
    }
    std::printf("%s, %d entries:\n", qPrintable(name), n);
    std::printf("  load alone          %.1f ms (baseline)\n", loadMs);
    std::printf("  load to filled list %.1f ms = %.2fx the load (goal at most 2x); the list fill alone "
                "%.1f ms = %.2fx the load\n",
                filledMs, filledMs / loadMs, filledMs - loadMs, (filledMs - loadMs) / loadMs);
    std::printf("  one find in the list: %.2f ms at worst = %.1fx a plain scan of the lines (%.2f ms)\n", findMs,
                findMs / scanMs, scanMs);
    bench::measurePeak(self, path, n, "a filled list");
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    platform::Script::enable();
    if (argc == 3 && std::strcmp(argv[1], "--peak") == 0)
        return peakOfList(argv[2]);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QTemporaryDir dir;
    for (int n : {100000, 1000000}) {
        const QString path = dir.filePath(QStringLiteral("bench%1.dct").arg(n));
        {
            WordMap words;
            bench::generate(words, n);
            dictfile::SaveDictionary(path, words);
        }
        measure(argv[0], path, QStringLiteral("Generated"));
    }
    for (int i = 1; i < argc; ++i)
        measure(argv[0], QFileInfo(QString::fromLocal8Bit(argv[i])).absoluteFilePath(), QString::fromLocal8Bit(argv[i]));
    return 0;
}
