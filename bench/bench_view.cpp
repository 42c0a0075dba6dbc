// The word list of a 100,000-entry dictionary: from the start of the load to
// a filled list, as a ratio against the load alone, and one find in it.
#include "dictionary/dictionaryfile.h"
#include "generate.h"
#include "platform/platform.h"
#include "view/dictview.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    platform::Script::enable();
    QTemporaryDir dir;
    const int n = 100000;
    const QString path = dir.filePath("bench.dct");
    {
        WordMap words;
        bench::generate(words, n);
        dictfile::SaveDictionary(path, words);
    }

    double loadMs = 1e99;
    double filledMs = 1e99;
    double findMs = 0;
    for (int run = 0; run < 3; ++run) {
        {
            WordMap words;
            QElapsedTimer t;
            t.start();
            dictfile::LoadDictionary(path, words);
            loadMs = std::min(loadMs, t.nsecsElapsed() / 1e6);
        }
        CDictView view;
        view.resize(550, 350);
        QElapsedTimer t;
        t.start();
        view.document().Open(path);
        filledMs = std::min(filledMs, t.nsecsElapsed() / 1e6);

        // A text that no line begins with scans the whole list.
        t.restart();
        view.FindHeadword("qqq");
        const double miss = t.nsecsElapsed() / 1e6;
        t.restart();
        view.FindHeadword("zz");
        findMs = std::max({findMs, miss, t.nsecsElapsed() / 1e6});
    }
    std::printf("%d entries:\n", n);
    std::printf("  load alone         %.1f ms (baseline)\n", loadMs);
    std::printf("  load to filled list %.1f ms = %.2fx the load (goal at most 2x)\n", filledMs, filledMs / loadMs);
    std::printf("  one find in the list: %.2f ms at worst\n", findMs);
    return 0;
}
