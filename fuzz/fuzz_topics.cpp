// Feeds arbitrary text to the topic file readers and writers. What loads must
// write and load back the same; every reader must agree with the loaded list;
// filing a word and applying editor edits must keep every other topic's words.
#include "topics/topicfile.h"

#include <algorithm>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    TopicList list;
    const TopicFile::LoadOutcome outcome = TopicFile::parseTopics(text, list);
    const std::vector<std::string> names = TopicFile::topicNamesIn(text);
    if (outcome == TopicFile::LoadOutcome::Loaded) {
        if (names.size() != size_t(list.GetCount()))
            std::abort();
        const std::string written = TopicFile::formatTopics(list);
        TopicList back;
        if (TopicFile::parseTopics(written, back) != TopicFile::LoadOutcome::Loaded
            || TopicFile::formatTopics(back) != written)
            std::abort();
        for (int t = 0; t < list.GetCount(); ++t) {
            // Names are unique, and a name's words are the topic's.
            if (list.name(t) != names[size_t(t)] || list.find(list.name(t)) != t)
                std::abort();
            if (TopicFile::topicWordsIn(text, list.name(t)) != list.words(t))
                std::abort();
        }
    } else if (list.GetCount() != 0) {
        std::abort();
    }
    if (!names.empty()) {
        // The word goes in once, first under the topic; no other topic changes.
        int inserted = 0;
        const std::string filed = TopicFile::insertWord(text, names.front(), "x", &inserted);
        if (inserted != 1 || TopicFile::topicNamesIn(filed) != names)
            std::abort();
        std::vector<std::string> expected{"x"};
        const std::vector<std::string> before = TopicFile::topicWordsIn(text, names.front());
        expected.insert(expected.end(), before.begin(), before.end());
        if (TopicFile::topicWordsIn(filed, names.front()) != expected)
            std::abort();
        for (size_t n = 1; n < names.size(); ++n) {
            if (TopicFile::topicWordsIn(filed, names[n]) != TopicFile::topicWordsIn(text, names[n]))
                std::abort();
        }
    }
    {
        // An editor that opened on this text and added one topic leaves every
        // other topic's words as they are.
        TopicEdits edits(list);
        edits.setWords(edits.addTopic("\x01new"), {"w"});
        const TopicFile::AppliedEdits applied = TopicFile::applyEditsTo(text, edits);
        for (const std::string &name : names) {
            if (name != "\x01new" && TopicFile::topicWordsIn(applied.text, name) != TopicFile::topicWordsIn(text, name))
                std::abort();
        }
        const std::vector<std::string> added = TopicFile::topicWordsIn(applied.text, "\x01new");
        if (std::find(added.begin(), added.end(), "w") == added.end())
            std::abort();
    }
    return 0;
}
