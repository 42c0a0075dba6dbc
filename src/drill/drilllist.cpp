/*
 * Builds a drill list: entries the dictionary has are copied in, and for each missing word the
 * user is asked, may make an entry, which is stored and then copied in.
 */
#include "drilllist.h"

#include "text/codepage.h"

#include <new>

namespace {

void append(DrillList &list, const CWordData &entry, DrillHost &host)
{
    try {
        // One entry failing for memory is reported and left out; the loop goes on with the next
        // word.
        list.push_back(entry);
    } catch (const std::bad_alloc &) {
        host.reportOutOfMemory(DrillListBuilder::appendOutOfMemoryText());
    }
}

}  // namespace

DrillList DrillListBuilder::build(const std::vector<std::string> &words, DrillHost &host)
{
    DrillList list;
    bool yesToAll = false;
    bool noToAll = false;
    for (const std::string &word : words) {
        if (const CWordData *entry = host.Lookup(word)) {
            append(list, *entry, host);
            continue;
        }
        if (noToAll)
            continue;
        if (!yesToAll) {
            const QuestionAnswer answer = host.askAddWord(word);
            noToAll = answer == QuestionAnswer::NoToAll;
            yesToAll = answer == QuestionAnswer::YesToAll;
            // "Ne" and Cancel each skip only this word; later missing words are still asked about.
            if (answer != QuestionAnswer::Yes && !yesToAll)
                continue;
        }
        // Yes to all skips the question but still opens the headword dialog for each word.
        const std::optional<CWordData> entry = host.editNewWord(word);
        if (!entry)
            continue;
        // A headword the dictionary has is replaced only when the user says
        // so; otherwise the word is left out, as one the user declined to add.
        if (host.Lookup(entry->GetHeadword()) && !host.askReplace(entry->GetHeadword()))
            continue;
        host.storeNewWord(*entry);
        append(list, *entry, host);
    }
    return list;
}

QString DrillListBuilder::questionText(const std::string &word)
{
    return QStringLiteral("Heslo %1 neni ve vokarelu,chcete ho pridat ?").arg(CodePage::toUnicode(word));
}

QString DrillListBuilder::appendOutOfMemoryText()
{
    return QStringLiteral("Nedostatek pameti.");
}
