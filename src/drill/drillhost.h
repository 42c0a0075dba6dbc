#pragma once

#include "dictionary/worddata.h"

#include <QString>

#include <optional>
#include <string>
#include <string_view>

// The question dialog's results.
enum class QuestionAnswer : int { Yes = 6, No = 7, YesToAll = 1023, NoToAll = 1024, Cancel = 2 };

// What the drill launcher needs from the windows: the open dictionary and the
// dialogs that take over a word the dictionary lacks.
class DrillHost
{
public:
    virtual ~DrillHost() = default;
    // The open dictionary's entry; null when it has none.
    virtual const CWordData *Lookup(std::string_view headword) = 0;
    // The question dialog for `word` (see DrillListBuilder::questionText).
    virtual QuestionAnswer askAddWord(const std::string &word) = 0;
    // The headword dialog preset with `word` and no meanings. No value when
    // it was cancelled; the headword comes back as the user left it.
    virtual std::optional<CWordData> editNewWord(const std::string &word) = 0;
    // Asked, as F3 asks, before an entry the user made replaces the one the
    // dictionary holds under its headword; true for "Ano".
    virtual bool askReplace(const std::string &headword) = 0;
    // Into the dictionary under its headword, as the headword commands store
    // one: an entry already there is replaced and keeps its one word-list
    // line, and the dictionary is marked modified, caption included.
    virtual void storeNewWord(const CWordData &entry) = 0;
    // Shows `text` and asks the program to quit with 666 once the command ends.
    virtual void reportOutOfMemory(const QString &text) = 0;
};
