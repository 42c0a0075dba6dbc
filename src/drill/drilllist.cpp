#include "drilllist.h"

#include "text/codepage.h"

#include <new>

namespace drill {
namespace {

void append(DrillList &list, const CWordData &entry, DrillHost &host)
{
    try {
        list.push_back(entry);
    } catch (const std::bad_alloc &) {
        host.ReportOutOfMemory(AppendOutOfMemoryText());
    }
}

}  // namespace

DrillList BuildDrillList(const std::vector<std::string> &words, DrillHost &host)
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
            const QuestionAnswer answer = host.AskAddWord(word);
            noToAll = answer == QuestionAnswer::NoToAll;
            yesToAll = answer == QuestionAnswer::YesToAll;
            if (answer != QuestionAnswer::Yes && !yesToAll)
                continue;
        }
        const std::optional<CWordData> entry = host.EditNewWord(word);
        if (!entry)
            continue;
        // A headword the dictionary has is replaced only when the user says
        // so; otherwise the word is left out, as one the user declined to add.
        if (host.Lookup(entry->GetHeadword()) && !host.AskReplace(entry->GetHeadword()))
            continue;
        host.StoreNewWord(*entry);
        append(list, *entry, host);
    }
    return list;
}

QString QuestionText(const std::string &word)
{
    return QStringLiteral("Heslo %1 neni ve vokarelu,chcete ho pridat ?").arg(codepage::toUnicode(word));
}

QString AppendOutOfMemoryText()
{
    return QStringLiteral("Nedostatek pameti.");
}

}  // namespace drill
