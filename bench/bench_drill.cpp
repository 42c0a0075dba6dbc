// A testing run over 100,000 headwords, opened and worked through to its end,
// as ratios against one copy of its drill list (what the launcher makes
// anyway). A view that read the whole list again after each step would cost
// about that copy per step.
#include "drill/testingrun.h"
#include "generate.h"

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

class NoTimer : public DrillTimer
{
public:
    void start(int) override {}
    void stop() override {}
};

// What a list view reads after each change: the lines on screen.
class Screen : public RunListener
{
public:
    const RunLists *lists = nullptr;
    size_t bytesRead = 0;
    void lineRemoved(int) override
    {
        for (int i = 0; i < 20 && i < lists->lineCount(); ++i)
            bytesRead += lists->lineText(i).size();
    }
};

}  // namespace

int main()
{
    constexpr int n = 100000;
    WordMap words;
    generate(words, n);
    DrillList list;
    list.reserve(n);
    words.forEach([&list](const CWordData &e) { list.push_back(e); });

    size_t sink = 0;
    const double copyMs = bestOf(5, [&] {
        const DrillList copy = list;
        sink += copy.back().GetHeadword().size();
    });

    NoTimer timer;
    double openMs = 1e99;
    double runMs = 1e99;
    for (int round = 0; round < 3; ++round) {
        std::unique_ptr<TestingRun> run;
        openMs = std::min(
            openMs, bestOf(1, [&] {
                run = std::make_unique<TestingRun>(list, DrillSettings{DrillSetup::kDefaultInterval, true}, timer);
            }));
        Screen screen;
        screen.lists = &run->lists();
        run->setListener(&screen);
        runMs = std::min(runMs, bestOf(1, [&] {
                             while (run->lists().lineCount() > 0)
                                 run->OnKnow();
                         }));
        sink += screen.bytesRead + size_t(run->right());
    }

    std::printf("testing run of %d headwords (checksum %zu):\n", n, sink);
    std::printf("  copy of the drill list  %.1f ms (baseline)\n", copyMs);
    std::printf("  opening in random order %.1f ms = %.1fx the copy (goal at most 5x)\n", openMs, openMs / copyMs);
    std::printf("  every headword answered %.1f ms = %.1fx the copy (goal at most 50x; a re-read per step would be "
                "about %dx)\n",
                runMs, runMs / copyMs, n);
    return 0;
}
