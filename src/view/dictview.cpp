#include "dictview.h"

#include "platform/platform.h"
#include "text/codepage.h"
#include "view/assigntopicdlg.h"
#include "view/drilllauncher.h"
#include "view/finddlg.h"
#include "view/meaningpane.h"
#include "view/topicsdlg.h"
#include "view/worddlg.h"
#include "widgets/sortedlistbox.h"

#include <QFileInfo>
#include <QResizeEvent>

#include <new>

namespace {

QString toDisplay(const std::string &bytes)
{
    return codepage::toUnicode(bytes);
}

}  // namespace

CDictView::CDictView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("dictView"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);

    m_wndList = new SortedListBox(this);
    m_wndList->setObjectName(QStringLiteral("wordList"));
    m_wndList->setAccessibleName(QStringLiteral("Hesla"));
    m_wndList->setGeometry(0, 0, kListWidth, 310);
    connect(m_wndList, &SortedListBox::selectionChangedByUser, this, &CDictView::OnSelChange);
    // Focus given to the view lands in the list, so the arrow keys browse it.
    setFocusProxy(m_wndList);

    m_pane = new CMeaningPane(this);

    m_document.SetListener(this);
}

CDictView::~CDictView()
{
    m_document.SetListener(nullptr);
}

void CDictView::OnCreate(StartLoad &load)
{
    ReportFileResult(m_document.OpenAtStart(load));
    SetCaption();
}

void CDictView::SetCaption()
{
    window()->setWindowTitle(m_document.Caption());
}

// --- What the document tells ------------------------------------------------

void CDictView::OnStateChanged()
{
    SetCaption();
}

void CDictView::OnListReset(std::vector<const CWordData *> entries)
{
    m_wndList->SetEntries(std::move(entries));
}

void CDictView::OnListSorted(std::vector<const CWordData *> lines, size_t unkeyed)
{
    m_wndList->SetSortedEntries(std::move(lines), unkeyed);
}

void CDictView::OnHeadwordsAdded(std::vector<const CWordData *> entries)
{
    m_wndList->AddEntries(std::move(entries));
}

void CDictView::OnHeadwordRemoving(const CWordData &entry)
{
    m_wndList->RemoveEntry(entry);
}

void CDictView::OnFindHistoryChanged()
{
    emit findHistoryChanged();
}

CWordData CDictView::LookupOrReport(const std::string &headword, bool *found)
{
    const CWordData *entry = m_document.Find(headword);
    if (found)
        *found = entry != nullptr;
    if (entry)
        return *entry;
    platform::MessageBox(QStringLiteral("Neco se posralo"));
    return CWordData();
}

// --- The meaning pane -------------------------------------------------------

void CDictView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_wndList->setGeometry(0, 0, kListWidth, height());
    m_pane->setGeometry(kListWidth, 0, std::max(0, width() - kListWidth), height());
}

void CDictView::DrawWord(const CWordData &entry)
{
    m_pane->DrawWord(entry);
}

void CDictView::EraseWord()
{
    m_pane->EraseWord();
}

void CDictView::OnSelChange()
{
    const int index = m_wndList->GetCurSel();
    if (index >= 0)
        DrawWord(LookupOrReport(m_wndList->GetText(index)));
}

// --- Headword commands ------------------------------------------------------

void CDictView::OnNewWord()
{
    try {
        CWordDlg dlg;
        if (platform::RunModal(dlg) != QDialog::Accepted)
            return;
        if (m_document.Find(dlg.m_strEntryWord) && !AskReplace(dlg.m_strEntryWord))
            return;
        m_document.SetWord(CWordData(dlg.m_strEntryWord, dlg.m_astrEntryMeanings, dlg.m_nEntryMeanings));
    } catch (const std::bad_alloc &) {
        platform::ReportOutOfMemory(QStringLiteral("Chyba: Nedostatek pameti"));
    }
}

void CDictView::OnEditWord()
{
    const int index = m_wndList->GetCurSel();
    if (index < 0)
        return;
    try {
        const std::string oldHeadword = m_wndList->GetText(index);
        bool found = false;
        const CWordData entry = LookupOrReport(oldHeadword, &found);
        CWordDlg dlg;
        dlg.m_bExistingEntry = found;
        dlg.m_strEntryWord = entry.GetHeadword();
        entry.GetMeanings(dlg.m_astrEntryMeanings, dlg.m_nEntryMeanings);
        if (platform::RunModal(dlg) != QDialog::Accepted)
            return;

        const std::string newHeadword = dlg.m_strEntryWord;
        const CWordData edited(newHeadword, dlg.m_astrEntryMeanings, dlg.m_nEntryMeanings);
        const bool renamed = newHeadword != oldHeadword;
        if (renamed && m_document.Find(newHeadword) && !AskReplace(newHeadword))
            return;
        m_document.ReplaceWord(oldHeadword, edited);
        if (renamed) {
            // The old line goes even where the dictionary lacked its headword.
            const int old = m_wndList->FindStringExact(oldHeadword);
            if (old >= 0)
                m_wndList->DeleteString(old);
            m_wndList->SetCurSel(m_wndList->FindStringExact(newHeadword));
        }
        DrawWord(edited);
    } catch (const std::bad_alloc &) {
        platform::ReportOutOfMemory(QStringLiteral("Chyba: Nedostatek pameti"));
    }
}

void CDictView::OnDeleteWord()
{
    const int index = m_wndList->GetCurSel();
    if (index < 0)
        return;
    const std::string headword = m_wndList->GetText(index);
    const QString question = QStringLiteral("Chcete smazat heslo:") + toDisplay(headword) + QStringLiteral("?");
    if (platform::MessageBox(question, platform::questionCaption(), platform::Buttons::YesNo) != platform::IDYES)
        return;
    EraseWord();
    if (!m_document.RemoveWord(headword))
        m_wndList->DeleteString(index);
}

void CDictView::OnFindWord()
{
    CFindDlg dlg;
    // A cancelled find does nothing.
    if (platform::RunModal(dlg) == QDialog::Accepted)
        FindHeadword(dlg.m_strFindText);
}

bool CDictView::FindHeadword(const std::string &text)
{
    const int found = m_wndList->SelectString(text);
    m_document.AddFindHistory(text);
    if (found < 0)
        return false;
    bool known = false;
    const CWordData entry = LookupOrReport(m_wndList->GetText(found), &known);
    if (known)
        DrawWord(entry);
    else
        EraseWord();
    return true;
}

// --- File commands ----------------------------------------------------------

bool CDictView::ReportFileResult(const dictfile::Result &result)
{
    switch (result.status) {
    case dictfile::Result::Ok: return true;
    case dictfile::Result::NotDictionary: return false;
    case dictfile::Result::Failed: platform::MessageBox(result.error); return false;
    case dictfile::Result::OutOfMemory: platform::ReportOutOfMemory(result.error); return false;
    }
    return false;
}

bool CDictView::PromptSaveChanges()
{
    const QString text =
        QStringLiteral("Vokarel: ") + m_document.FileName() + QStringLiteral(" byl zmenen.Chcete ho ulozit?");
    switch (platform::MessageBox(text, platform::questionCaption(), platform::Buttons::YesNoCancel)) {
    case platform::IDYES:
        // Unsaved work is never thrown away: a save that failed or was
        // cancelled stops the command as Cancel would.
        return OnSaveDictionary();
    case platform::IDNO: return true;
    default: return false;
    }
}

void CDictView::OnNewDictionary()
{
    if (m_document.IsModified() && !PromptSaveChanges())
        return;
    m_document.New();
    EraseWord();
}

void CDictView::OnOpenDictionary()
{
    if (m_document.IsModified() && !PromptSaveChanges())
        return;
    const std::optional<QString> path = platform::GetDictionaryFileName(platform::FileDialogKind::Open);
    if (path)
        Open(*path);
}

void CDictView::OpenFile(const QString &path)
{
    if (m_document.IsModified() && !PromptSaveChanges())
        return;
    Open(path);
}

void CDictView::Open(const QString &path)
{
    EraseWord();
    if (!ReportFileResult(m_document.Open(path))) {
        platform::MessageBox(QStringLiteral("Chyba pri nacitani dat"));
        // A file that cannot be opened is not offered again.
        m_document.ForgetRecentFile(NameForPath(path));
    }
}

void CDictView::OnImportDictionary()
{
    if (m_document.IsModified() && !PromptSaveChanges())
        return;
    const std::optional<QString> path = platform::GetDictionaryFileName(platform::FileDialogKind::Import);
    if (!path)
        return;
    try {
        // Nothing changes unless the whole file came in.
        if (const std::optional<QString> error = m_document.Import(*path)) {
            platform::MessageBox(*error);
            return;
        }
    } catch (const std::bad_alloc &) {
        platform::ReportOutOfMemory(QStringLiteral("Nedostatek pameti"));
        return;
    }
    EraseWord();
}

void CDictView::OnMergeDictionary()
{
    const std::optional<QString> path = platform::GetDictionaryFileName(platform::FileDialogKind::Open);
    if (!path)
        return;
    if (!ReportFileResult(m_document.Merge(*path)))
        platform::MessageBox(QStringLiteral("Chyba pri nacitani dat"));
}

bool CDictView::SaveResult(const dictfile::Result &result)
{
    // A failed save is not a save: the document kept its name and flags.
    if (ReportFileResult(result))
        return true;
    platform::MessageBox(QStringLiteral("Chyba pri ukladani dat"));
    return false;
}

bool CDictView::OnSaveDictionary()
{
    if (!m_document.HasFileName())
        return OnSaveDictionaryAs();
    // Another copy of the program (or anything else) wrote the file since:
    // saving over it would silently lose that work.
    if (m_document.ChangedOnDisk()) {
        const QString question = QStringLiteral("Soubor ") + m_document.FileName()
                                 + QStringLiteral(" byl mezitím změněn jiným programem. Přesto uložit?");
        if (platform::MessageBox(question, platform::questionCaption(), platform::Buttons::YesNo) != platform::IDYES)
            return false;
    }
    return SaveResult(m_document.Save());
}

bool CDictView::OnSaveDictionaryAs()
{
    const std::optional<QString> path = platform::GetDictionaryFileName(platform::FileDialogKind::Save);
    if (!path)
        return false;
    if (QFileInfo(*path).isFile()) {
        const QString question =
            QStringLiteral("Soubor ") + NameForPath(*path) + QStringLiteral(" uz existuje. Chcete ho nahradit?");
        if (platform::MessageBox(question, platform::questionCaption(), platform::Buttons::YesNo) != platform::IDYES)
            return false;
    }
    return SaveResult(m_document.SaveAs(*path));
}

bool CDictView::ConfirmClose()
{
    if (m_document.IsModified() && !PromptSaveChanges())
        return false;
    m_document.WriteLastFile();
    return true;
}

// --- Topics and drills -----------------------------------------------------------------

void CDictView::OnTopics()
{
    CTopicsDlg dlg;
    platform::RunModal(dlg);
}

void CDictView::OnAssignTopic()
{
    const int index = m_wndList->GetCurSel();
    if (index < 0)
        return;
    const std::string headword = m_wndList->GetText(index);
    CAssignTopicDlg dlg;
    dlg.m_strTitle = QStringLiteral("Zaradit heslo '") + toDisplay(headword) + QStringLiteral("' pod tema:");
    dlg.m_strWord = headword;
    platform::RunModal(dlg);
}

void CDictView::OnLearning()
{
    RunDrill(m_document, drill::DrillKind::Learning);
}

void CDictView::OnTesting()
{
    RunDrill(m_document, drill::DrillKind::Testing);
}
