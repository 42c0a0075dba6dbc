#pragma once

#include "topics/topicfile.h"

#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class DrillKind { Learning, Testing };

// What the drill set-up decides: the topics offered, the words collected from
// the ticked ones, and the order and speed the run gets.
class DrillSetup
{
public:
    DrillSetup() = delete;

    // The speed slider's range and start: the run's timer interval in ms.
    static constexpr int kFastestInterval = 500;
    static constexpr int kSlowestInterval = 3500;
    static constexpr int kDefaultInterval = 2000;

    // The set-up dialog's caption for each drill.
    static QString setupTitle(DrillKind kind);

    // The topic names for the check list, in Czech alphabetical order, each
    // once, however often its header repeats in the file.
    static std::vector<std::string> sortedTopicNames(const QString &path = TopicFile::fileName());

    struct CollectedWords
    {
        std::vector<std::string> words;
        // False when the topic file could not be read: `words` holds what came
        // before, and the set-up keeps the speed it was opened with.
        bool complete = true;
        // Memory ran out while a topic's words were taken: that topic is missing.
        // The set-up shows collectOutOfMemoryText() and the program quits with 666.
        bool outOfMemory = false;
    };

    // The words of one topic; no value when the topic file cannot be read.
    using TopicReader = std::function<std::optional<std::vector<std::string>>(std::string_view name)>;

    // The words of the ticked topics, topic by topic in the order given, each
    // topic's words in file order: blank lines are words, and a header that
    // occurs twice gives both its sections, each word once. A word under two
    // ticked topics comes twice.
    static CollectedWords collectTopicWords(const std::vector<std::string> &tickedTopicNames,
                                            const QString &path = TopicFile::fileName());
    static CollectedWords collectTopicWords(const std::vector<std::string> &tickedTopicNames, const TopicReader &read);

    static QString collectOutOfMemoryText();
};

// The order and speed a run gets.
struct DrillSettings
{
    int interval = DrillSetup::kDefaultInterval;
    bool random = false;  // "Nahodně"
};
