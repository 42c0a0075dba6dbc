/*
 * Runs one drill from start to end: the set-up dialog gathers the words, interval and order,
 * DrillListBuilder turns the words into a drill list through a WindowDrillHost that looks
 * headwords up in the document, asks the user about a word and stores new entries into it, and the
 * list then moves into the learning or the testing dialog. Running out of memory anywhere along
 * the way ends the drill with one message.
 */
#include "drilllauncher.h"

#include "document/dictdocument.h"
#include "drill/drilllist.h"
#include "platform/platform.h"
#include "view/drill/drillsetupdlg.h"
#include "view/drill/learndlg.h"
#include "view/drill/questiondlg.h"
#include "view/drill/testdlg.h"
#include "view/worddlg.h"

#include <new>

namespace {

// The launcher's questions and dialogs go through the seam; what it stores
// goes into the document like a new headword.
class WindowDrillHost : public DrillHost
{
public:
    explicit WindowDrillHost(DictDocument &document)
        : m_document(document)
    {}

    const CWordData *Lookup(std::string_view headword) override { return m_document.find(headword); }

    QuestionAnswer askAddWord(const std::string &word) override
    {
        CQuestionDlg dlg;
        dlg.m_strWord = word;
        switch (Platform::runModal(dlg)) {
        case CQuestionDlg::Yes: return QuestionAnswer::Yes;
        case CQuestionDlg::YesToAll: return QuestionAnswer::YesToAll;
        case CQuestionDlg::NoToAll: return QuestionAnswer::NoToAll;
        case CQuestionDlg::No: return QuestionAnswer::No;
        // Any other result, such as the dialog closed without a choice, counts as Cancel.
        default: return QuestionAnswer::Cancel;
        }
    }

    std::optional<CWordData> editNewWord(const std::string &word) override
    {
        CWordDlg dlg;
        dlg.m_strEntryWord = word;
        // The headword dialog opens with only the word filled in and no meanings.
        dlg.m_astrEntryMeanings.clear();
        dlg.m_nEntryMeanings = 0;
        if (Platform::runModal(dlg) != QDialog::Accepted)
            return std::nullopt;
        return CWordData(dlg.m_strEntryWord, dlg.m_astrEntryMeanings, dlg.m_nEntryMeanings);
    }

    // The qualifier reaches the free function of the same name rather than this member.
    bool askReplace(const std::string &headword) override { return ::askReplace(headword); }

    void storeNewWord(const CWordData &entry) override { m_document.setWord(entry); }

    void reportOutOfMemory(const QString &text) override { Platform::reportOutOfMemory(text); }

private:
    DictDocument &m_document;
};

}  // namespace

void runDrill(DictDocument &document, DrillKind kind)
{
    try {
        CDrillSetupDlg setup;
        setup.m_strTitle = DrillSetup::setupTitle(kind);
        setup.m_nOrder = 0;
        setup.m_nSpeed = DrillSetup::kDefaultInterval;
        if (Platform::runModal(setup) != QDialog::Accepted)
            return;
        // Any nonzero order choice turns the second setting on; the default 0 leaves it off.
        const DrillSettings settings{setup.m_nSpeed, setup.m_nOrder != 0};
        WindowDrillHost host(document);
        DrillList words = DrillListBuilder::build(setup.m_astrWords, host);
        if (kind == DrillKind::Learning) {
            CLearnDlg dlg(std::move(words), settings);
            Platform::runModal(dlg);
        } else {
            CTestDlg dlg(std::move(words), settings);
            Platform::runModal(dlg);
        }
    } catch (const std::bad_alloc &) {
        Platform::reportOutOfMemory(DrillListBuilder::appendOutOfMemoryText());
    }
}
