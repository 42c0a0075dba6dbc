/*
 * Gives the drill setup dialog its title, the topic names in collation order and the words of the
 * ticked topics, reading topics through a function that can be replaced.
 */
#include "drillsetup.h"

#include "text/collation.h"

#include <new>

QString DrillSetup::setupTitle(DrillKind kind)
{
    return kind == DrillKind::Learning ? QStringLiteral("Vyberte temata pro uceni.")
                                       : QStringLiteral("Vyberte temata pro Zkouseni.");
}

std::vector<std::string> DrillSetup::sortedTopicNames(const QString &path)
{
    std::vector<std::string> names = ReadTopicNames(path);
    // The views point into `names`, so they must be taken before any name is moved out.
    const std::vector<std::string_view> texts(names.begin(), names.end());
    std::vector<std::string> sorted;
    sorted.reserve(names.size());
    // sortOrder() gives indices into `texts` in collation order, which are also indices into
    // `names`.
    for (size_t i : Collation::sortOrder(texts))
        sorted.push_back(std::move(names[i]));
    return sorted;
}

DrillSetup::CollectedWords DrillSetup::collectTopicWords(const std::vector<std::string> &tickedTopicNames,
                                                         const QString &path)
{
    return collectTopicWords(tickedTopicNames, [&path](std::string_view name) { return ReadTopicWords(name, path); });
}

DrillSetup::CollectedWords DrillSetup::collectTopicWords(const std::vector<std::string> &tickedTopicNames,
                                                         const TopicReader &read)
{
    CollectedWords out;
    for (const std::string &name : tickedTopicNames) {
        try {
            std::optional<std::vector<std::string>> words = read(name);
            if (!words) {
                // An unreadable topic ends the collecting; the words of topics before it are kept.
                out.complete = false;
                break;
            }
            out.words.insert(out.words.end(), std::make_move_iterator(words->begin()),
                             std::make_move_iterator(words->end()));
        } catch (const std::bad_alloc &) {
            // Memory running out on one topic is flagged, and the next topic is still read.
            out.outOfMemory = true;
        }
    }
    return out;
}

QString DrillSetup::collectOutOfMemoryText()
{
    return QStringLiteral("Nedostatek Pameti");
}
