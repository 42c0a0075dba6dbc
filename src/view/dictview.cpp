/*
 * A view that pairs a sorted headword list with a meaning pane and acts as the listener of
 * `m_document`. The document's notifications (reset, sorted, added, removing) keep the list in
 * step with the dictionary. Menu commands run modal dialogs and call document methods. Picking a
 * line looks its headword up in the document and draws that entry. Every file command reports
 * through reportFileResult. Commands that would drop unsaved work first pass PromptSaveChanges.
 */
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

// Dictionary text is kept as code-page bytes; messages and titles need it in Unicode.
QString toDisplay(const std::string &bytes)
{
    return CodePage::toUnicode(bytes);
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
    connect(m_wndList, &SortedListBox::selectionChangedByUser, this, &CDictView::onSelChange);
    // Focus given to the view lands in the list, so the arrow keys browse it.
    setFocusProxy(m_wndList);

    m_pane = new MeaningPane(this);

    // The listener is registered here and cleared in the destructor, so the document never calls
    // back into a destroyed view.
    m_document.setListener(this);
}

CDictView::~CDictView()
{
    m_document.setListener(nullptr);
}

void CDictView::onCreate(StartLoad &load)
{
    // A failed start-up load has already shown its message inside reportFileResult; the caption is
    // updated either way.
    reportFileResult(m_document.openAtStart(load));
    setCaption();
}

void CDictView::setCaption()
{
    window()->setWindowTitle(m_document.caption());
}

// --- What the document tells ------------------------------------------------

void CDictView::onStateChanged()
{
    setCaption();
}

void CDictView::onListReset(std::vector<const CWordData *> entries)
{
    m_wndList->setEntries(std::move(entries));
}

void CDictView::onListSorted(std::vector<const CWordData *> lines, size_t unkeyed)
{
    m_wndList->setSortedEntries(std::move(lines), unkeyed);
}

void CDictView::onHeadwordsAdded(std::vector<const CWordData *> entries)
{
    m_wndList->addEntries(std::move(entries));
}

void CDictView::onHeadwordRemoving(const CWordData &entry)
{
    m_wndList->removeEntry(entry);
}

void CDictView::onFindHistoryChanged()
{
    emit findHistoryChanged();
}

// Returns a copy, so the caller's entry stays valid whatever the document does next. A headword
// the list shows but the document lacks brings up a message and an empty CWordData. `found` lets
// callers tell that empty entry from a real one.
CWordData CDictView::lookupOrReport(const std::string &headword, bool *found)
{
    const CWordData *entry = m_document.find(headword);
    if (found)
        *found = entry != nullptr;
    if (entry)
        return *entry;
    Platform::messageBox(QStringLiteral("Neco se posralo"));
    return CWordData();
}

// --- The meaning pane -------------------------------------------------------

void CDictView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_wndList->setGeometry(0, 0, kListWidth, height());
    // A view narrower than kListWidth gives the pane zero width rather than a negative one.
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

void CDictView::onSelChange()
{
    const int index = m_wndList->getCurSel();
    // A negative index means no line is selected, and the pane is left as it is.
    if (index >= 0)
        DrawWord(lookupOrReport(m_wndList->getText(index)));
}

// --- Headword commands ------------------------------------------------------

void CDictView::OnNewWord()
{
    try {
        CWordDlg dlg;
        if (Platform::runModal(dlg) != QDialog::Accepted)
            return;
        // An existing headword is overwritten only after the user confirms.
        if (m_document.find(dlg.m_strEntryWord) && !askReplace(dlg.m_strEntryWord))
            return;
        m_document.setWord(CWordData(dlg.m_strEntryWord, dlg.m_astrEntryMeanings, dlg.m_nEntryMeanings));
    } catch (const std::bad_alloc &) {
        Platform::reportOutOfMemory(QStringLiteral("Chyba: Nedostatek pameti"));
    }
}

void CDictView::OnEditWord()
{
    const int index = m_wndList->getCurSel();
    if (index < 0)
        return;
    try {
        const std::string oldHeadword = m_wndList->getText(index);
        bool found = false;
        const CWordData entry = lookupOrReport(oldHeadword, &found);
        CWordDlg dlg;
        // Tells the dialog whether the edited headword really exists in the document.
        dlg.m_existingEntry = found;
        dlg.m_strEntryWord = entry.GetHeadword();
        entry.GetMeanings(dlg.m_astrEntryMeanings, dlg.m_nEntryMeanings);
        if (Platform::runModal(dlg) != QDialog::Accepted)
            return;

        const std::string newHeadword = dlg.m_strEntryWord;
        const CWordData edited(newHeadword, dlg.m_astrEntryMeanings, dlg.m_nEntryMeanings);
        const bool renamed = newHeadword != oldHeadword;
        // The collision check applies only to a rename; an unchanged headword simply replaces its
        // own entry.
        if (renamed && m_document.find(newHeadword) && !askReplace(newHeadword))
            return;
        m_document.replaceWord(oldHeadword, edited);
        if (renamed) {
            // The old line goes even where the dictionary lacked its headword.
            const int old = m_wndList->findStringExact(oldHeadword);
            if (old >= 0)
                m_wndList->DeleteString(old);
            // The selection moves to the renamed headword's line.
            m_wndList->setCurSel(m_wndList->findStringExact(newHeadword));
        }
        DrawWord(edited);
    } catch (const std::bad_alloc &) {
        Platform::reportOutOfMemory(QStringLiteral("Chyba: Nedostatek pameti"));
    }
}

void CDictView::OnDeleteWord()
{
    const int index = m_wndList->getCurSel();
    if (index < 0)
        return;
    const std::string headword = m_wndList->getText(index);
    const QString question = QStringLiteral("Chcete smazat heslo:") + toDisplay(headword) + QStringLiteral("?");
    if (Platform::messageBox(question, Platform::questionCaption(), Platform::Buttons::YesNo) != Platform::Yes)
        return;
    // The pane is cleared first so it never shows an entry that is being deleted.
    EraseWord();
    // When removeWord returns false, the line is deleted here by its index.
    if (!m_document.removeWord(headword))
        m_wndList->DeleteString(index);
}

void CDictView::OnFindWord()
{
    CFindDlg dlg;
    // A cancelled find does nothing.
    if (Platform::runModal(dlg) == QDialog::Accepted)
        FindHeadword(dlg.m_strFindText);
}

bool CDictView::FindHeadword(const std::string &text)
{
    // The text is added to the find history even when no line matches. A miss returns false and
    // leaves the pane unchanged.
    const int found = m_wndList->selectString(text);
    m_document.addFindHistory(text);
    if (found < 0)
        return false;
    bool known = false;
    const CWordData entry = lookupOrReport(m_wndList->getText(found), &known);
    // A line whose headword the document lacks clears the pane instead of drawing the empty entry.
    if (known)
        DrawWord(entry);
    else
        EraseWord();
    return true;
}

// --- File commands ----------------------------------------------------------

bool CDictView::reportFileResult(const DictionaryFile::Result &result)
{
    // Failed and OutOfMemory show their message here. NotDictionary shows none, and callers add
    // their own.
    switch (result.status) {
    case DictionaryFile::Result::Ok: return true;
    case DictionaryFile::Result::NotDictionary: return false;
    case DictionaryFile::Result::Failed: Platform::messageBox(result.error); return false;
    case DictionaryFile::Result::OutOfMemory: Platform::reportOutOfMemory(result.error); return false;
    }
    return false;
}

bool CDictView::PromptSaveChanges()
{
    const QString text =
        QStringLiteral("Vokarel: ") + m_document.fileName() + QStringLiteral(" byl zmenen.Chcete ho ulozit?");
    // Cancel, or closing the box, returns false, and the calling command stops.
    switch (Platform::messageBox(text, Platform::questionCaption(), Platform::Buttons::YesNoCancel)) {
    case Platform::Yes:
        // Unsaved work is never thrown away: a save that failed or was
        // cancelled stops the command as Cancel would.
        return OnSaveDictionary();
    case Platform::No: return true;
    default: return false;
    }
}

void CDictView::OnNewDictionary()
{
    if (m_document.isModified() && !PromptSaveChanges())
        return;
    m_document.newDictionary();
    EraseWord();
}

void CDictView::OnOpenDictionary()
{
    if (m_document.isModified() && !PromptSaveChanges())
        return;
    const std::optional<QString> path = Platform::getDictionaryFileName(Platform::FileDialogKind::Open);
    if (path)
        open(*path);
}

void CDictView::openFile(const QString &path)
{
    if (m_document.isModified() && !PromptSaveChanges())
        return;
    open(path);
}

void CDictView::open(const QString &path)
{
    EraseWord();
    // The pane is cleared before loading, so a failed open still leaves no stale entry shown.
    if (!reportFileResult(m_document.open(path))) {
        Platform::messageBox(QStringLiteral("Chyba pri nacitani dat"));
        // A file that cannot be opened is not offered again.
        m_document.forgetRecentFile(nameForPath(path));
    }
}

void CDictView::onImportDictionary()
{
    if (m_document.isModified() && !PromptSaveChanges())
        return;
    const std::optional<QString> path = Platform::getDictionaryFileName(Platform::FileDialogKind::Import);
    if (!path)
        return;
    try {
        // Nothing changes unless the whole file came in.
        if (const std::optional<QString> error = m_document.import(*path)) {
            Platform::messageBox(*error);
            return;
        }
    } catch (const std::bad_alloc &) {
        Platform::reportOutOfMemory(QStringLiteral("Nedostatek pameti"));
        return;
    }
    EraseWord();
}

void CDictView::OnMergeDictionary()
{
    // Merging adds to the current document without replacing it, so no save question comes first.
    const std::optional<QString> path = Platform::getDictionaryFileName(Platform::FileDialogKind::Open);
    if (!path)
        return;
    if (!reportFileResult(m_document.merge(*path)))
        Platform::messageBox(QStringLiteral("Chyba pri nacitani dat"));
}

bool CDictView::saveResult(const DictionaryFile::Result &result)
{
    // A failed save is not a save: the document kept its name and flags.
    if (reportFileResult(result))
        return true;
    Platform::messageBox(QStringLiteral("Chyba pri ukladani dat"));
    return false;
}

bool CDictView::OnSaveDictionary()
{
    // A document without a file name is saved through Save As.
    if (!m_document.hasFileName())
        return OnSaveDictionaryAs();
    // Another copy of the program (or anything else) wrote the file since:
    // saving over it would silently lose that work.
    if (m_document.changedOnDisk()) {
        const QString question = QStringLiteral("Soubor ") + m_document.fileName()
                                 + QStringLiteral(" byl mezitím změněn jiným programem. Přesto uložit?");
        if (Platform::messageBox(question, Platform::questionCaption(), Platform::Buttons::YesNo) != Platform::Yes)
            return false;
    }
    return saveResult(m_document.save());
}

bool CDictView::OnSaveDictionaryAs()
{
    const std::optional<QString> path = Platform::getDictionaryFileName(Platform::FileDialogKind::Save);
    if (!path)
        return false;
    // Replacing is confirmed only for an existing regular file. Cancelling returns false, so
    // PromptSaveChanges stops its command.
    if (QFileInfo(*path).isFile()) {
        const QString question =
            QStringLiteral("Soubor ") + nameForPath(*path) + QStringLiteral(" uz existuje. Chcete ho nahradit?");
        if (Platform::messageBox(question, Platform::questionCaption(), Platform::Buttons::YesNo) != Platform::Yes)
            return false;
    }
    return saveResult(m_document.saveAs(*path));
}

bool CDictView::ConfirmClose()
{
    if (m_document.isModified() && !PromptSaveChanges())
        return false;
    // The last file is recorded only once the close goes ahead.
    m_document.writeLastFile();
    return true;
}

// --- Topics and drills -----------------------------------------------------------------

void CDictView::OnTopics()
{
    CTopicsDlg dlg;
    // The result is ignored: the topics dialog writes the topic file itself.
    Platform::runModal(dlg);
}

void CDictView::OnAssignTopic()
{
    const int index = m_wndList->getCurSel();
    if (index < 0)
        return;
    const std::string headword = m_wndList->getText(index);
    CAssignTopicDlg dlg;
    // Only the title and word are set here; the dialog applies the title when it is first shown.
    dlg.m_strTitle = QStringLiteral("Zaradit heslo '") + toDisplay(headword) + QStringLiteral("' pod tema:");
    dlg.m_strWord = headword;
    Platform::runModal(dlg);
}

void CDictView::OnLearning()
{
    runDrill(m_document, DrillKind::Learning);
}

void CDictView::OnTesting()
{
    runDrill(m_document, DrillKind::Testing);
}
