// Feeds arbitrary text to the topic file readers. What loads must write and
// load back the same; every reader must agree with the loaded list.
#include "topics/topicfile.h"

#include <cstdlib>

using namespace topics;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    TopicList list;
    const LoadOutcome outcome = ParseTopics(text, list);
    const std::vector<std::string> names = TopicNamesIn(text);
    if (outcome == LoadOutcome::Loaded) {
        if (names.size() != size_t(list.GetCount()))
            std::abort();
        const std::string written = FormatTopics(list);
        TopicList back;
        if (ParseTopics(written, back) != LoadOutcome::Loaded || FormatTopics(back) != written)
            std::abort();
        for (int t = 0; t < list.GetCount(); ++t) {
            if (list.Name(t) != names[size_t(t)])
                std::abort();
            // The words of a name are those of every topic that has it.
            if (list.Find(list.Name(t)) == t) {
                std::vector<std::string> all;
                for (int u = t; u < list.GetCount(); ++u) {
                    if (list.Name(u) == list.Name(t))
                        all.insert(all.end(), list.Words(u).begin(), list.Words(u).end());
                }
                if (TopicWordsIn(text, list.Name(t)) != all)
                    std::abort();
            }
        }
    } else if (list.GetCount() != 0) {
        std::abort();
    }
    if (!names.empty()) {
        // The word goes in once under each line that reads exactly "[name]".
        const std::string header = "[" + names.front() + "]";
        const std::vector<std::string> lines = SplitLines(text);
        size_t matches = 0;
        for (const std::string &line : lines)
            matches += line == header;
        if (SplitLines(InsertWord(text, names.front(), "x")).size() != lines.size() + matches)
            std::abort();
    }
    return 0;
}
