// The word list of generated dictionaries of 100,000 and 1,000,000 entries,
// and of any dictionary named on the command line (a real vocabulary: see
// freedict-vocabulary.sh), each against a baseline measured in this run:
// the list fill (from the start of the load to a filled list, less the load
// alone) against the load alone; the first paint of the filled list; one
// find (the list's prefix search, as F7 and the find box run it) against a
// plain scan of the same lines; and the peak memory of a filled, painted list.
#include "dictionary/dictionaryfile.h"
#include "generate.h"
#include "platform/platform.h"
#include "view/dictview.h"
#include "widgets/sortedlistbox.h"

#include <QApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Where the baselines' results go, so that the compiler must compute them.
volatile size_t g_kept = 0;

// Shows the view and returns once its word list has painted.
void showAndPaint(CDictView &view)
{
    view.show();
    view.wordList()->viewport()->repaint();
}

int peakOfList(const char *path)
{
    const long before = readStatusKb("VmRSS:");
    CDictView view;
    view.resize(550, 350);
    view.document().open(QString::fromLocal8Bit(path));
    showAndPaint(view);
    printPeak(before, textBytes(view.document().words()));
    return view.wordList()->GetCount() > 0 ? 0 : 1;
}

// Prefixes to find: the beginnings of lines spread over the list, in other
// letter cases too, and texts that begin no line.
std::vector<std::string> prefixes(const SortedListBox &list)
{
    std::vector<std::string> out{"qqq", "zz", "ch", "c", "\xe1", "Ch", "\x9a\x9a", "~"};
    const int n = list.GetCount();
    for (int k = 1; k < 16 && n > 0; ++k) {
        const std::string line = list.getText(int(int64_t(n) * k / 16));
        for (size_t len : {size_t(1), size_t(2), size_t(4)}) {
            std::string p = line.substr(0, len);
            if (k % 2)
                std::transform(p.begin(), p.end(), p.begin(),
                               [](char c) { return c >= 'a' && c <= 'z' ? char(c - 32) : c; });
            out.push_back(p);
        }
    }
    return out;
}

void measure(const char *self, const QString &path, const QString &name)
{
    double loadMs = 1e99;
    double filledMs = 1e99;
    double paintMs = 1e99;
    double findMs = 0;
    double scanMs = 1e99;
    int n = 0;
    size_t finds = 0;
    for (int run = 0; run < 3; ++run) {
        {
            WordMap words;
            loadMs = std::min(loadMs, bestOf(1, [&] { LoadDictionary(path, words); }));
            g_kept = g_kept + size_t(words.GetCount());
        }
        CDictView view;
        view.resize(550, 350);
        filledMs = std::min(filledMs, bestOf(1, [&] { view.document().open(path); }));
        paintMs = std::min(paintMs, bestOf(1, [&] { showAndPaint(view); }));
        SortedListBox &list = *view.wordList();
        n = list.GetCount();

        // The worst of many finds, each with its selection and scrolling.
        const std::vector<std::string> texts = prefixes(list);
        finds = texts.size();
        for (const std::string &text : texts)
            findMs = std::max(findMs, bestOf(1, [&] { g_kept = g_kept + size_t(list.selectString(text) + 1); }));
        // The baseline: the same lines, compared byte for byte.
        std::vector<std::string> lines;
        lines.reserve(size_t(n));
        for (int i = 0; i < n; ++i)
            lines.push_back(list.getText(i));
        scanMs = std::min(scanMs, bestOf(3, [&] {
                              size_t found = 0;
                              for (const std::string &line : lines)
                                  found += line.compare(0, 3, "qqq") == 0;
                              g_kept = g_kept + found;
                          }));
    }
    const double fillMs = filledMs - loadMs;
    std::printf("%s, %d entries:\n", qPrintable(name), n);
    std::printf("  load alone          %.1f ms (baseline)\n", loadMs);
    std::printf("  load to filled list %.1f ms; the list fill alone %.1f ms = %.2fx the load (goal at most 1.5x)\n",
                filledMs, fillMs, fillMs / loadMs);
    std::printf("  first paint of the filled list %.1f ms\n", paintMs);
    std::printf("  one find in the list: %.3f ms at worst of %zu (goal under 1 ms at 100,000) = %.2fx a plain "
                "scan of the lines (%.3f ms)\n",
                findMs, finds, findMs / scanMs, scanMs);
    measurePeak(self, path, n, "a filled list");
}

}  // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Platform::Script::enable();
    if (argc == 3 && std::strcmp(argv[1], "--peak") == 0)
        return peakOfList(argv[2]);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QTemporaryDir dir;
    for (int n : {100000, 1000000}) {
        const QString path = dir.filePath(QStringLiteral("bench%1.dct").arg(n));
        {
            WordMap words;
            generate(words, n);
            SaveDictionary(path, words);
        }
        measure(argv[0], path, QStringLiteral("Generated"));
    }
    for (int i = 1; i < argc; ++i)
        measure(argv[0], QFileInfo(QString::fromLocal8Bit(argv[i])).absoluteFilePath(),
                QString::fromLocal8Bit(argv[i]));
    std::printf("(kept: %zu)\n", size_t(g_kept));
    return 0;
}
