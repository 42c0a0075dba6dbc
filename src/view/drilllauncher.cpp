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
class WindowDrillHost : public drill::DrillHost
{
public:
    explicit WindowDrillHost(DictDocument &document)
        : m_document(document)
    {}

    const CWordData *Lookup(std::string_view headword) override { return m_document.find(headword); }

    drill::QuestionAnswer askAddWord(const std::string &word) override
    {
        CQuestionDlg dlg;
        dlg.m_strWord = word;
        switch (platform::runModal(dlg)) {
        case CQuestionDlg::IDYES: return drill::QuestionAnswer::Yes;
        case CQuestionDlg::IDYESTOALL: return drill::QuestionAnswer::YesToAll;
        case CQuestionDlg::IDNOTOALL: return drill::QuestionAnswer::NoToAll;
        case CQuestionDlg::IDNO: return drill::QuestionAnswer::No;
        default: return drill::QuestionAnswer::Cancel;
        }
    }

    std::optional<CWordData> editNewWord(const std::string &word) override
    {
        CWordDlg dlg;
        dlg.m_strEntryWord = word;
        dlg.m_astrEntryMeanings.clear();
        dlg.m_nEntryMeanings = 0;
        if (platform::runModal(dlg) != QDialog::Accepted)
            return std::nullopt;
        return CWordData(dlg.m_strEntryWord, dlg.m_astrEntryMeanings, dlg.m_nEntryMeanings);
    }

    bool askReplace(const std::string &headword) override { return ::askReplace(headword); }

    void storeNewWord(const CWordData &entry) override { m_document.setWord(entry); }

    void reportOutOfMemory(const QString &text) override { platform::reportOutOfMemory(text); }

private:
    DictDocument &m_document;
};

}  // namespace

void runDrill(DictDocument &document, drill::DrillKind kind)
{
    try {
        CDrillSetupDlg setup;
        setup.m_strTitle = drill::setupTitle(kind);
        setup.m_nOrder = 0;
        setup.m_nSpeed = drill::kDefaultInterval;
        if (platform::runModal(setup) != QDialog::Accepted)
            return;
        const drill::DrillSettings settings{setup.m_nSpeed, setup.m_nOrder != 0};
        WindowDrillHost host(document);
        drill::DrillList words = drill::buildDrillList(setup.m_astrWords, host);
        if (kind == drill::DrillKind::Learning) {
            CLearnDlg dlg(std::move(words), settings);
            platform::runModal(dlg);
        } else {
            CTestDlg dlg(std::move(words), settings);
            platform::runModal(dlg);
        }
    } catch (const std::bad_alloc &) {
        platform::reportOutOfMemory(drill::appendOutOfMemoryText());
    }
}
