#pragma once

#include "document/dictdocument.h"

#include <QWidget>

#include <string>

class CMeaningPane;
class SortedListBox;

// The main client window over the open dictionary: the sorted word list at
// the left, the meaning pane of the selected entry at the right, and the
// commands, which ask the user what they need and then call the document.
class CDictView : public QWidget, private DictDocumentListener
{
    Q_OBJECT

public:
    explicit CDictView(QWidget *parent = nullptr);
    ~CDictView() override;

    // Start-up: takes over the dictionary the load reads (the file given,
    // or else the one "LastFile" names in "./vokarel.ini").
    void OnCreate(StartLoad &load);

    DictDocument &document() { return m_document; }
    const DictDocument &document() const { return m_document; }
    SortedListBox *wordList() const { return m_wndList; }

    // The meaning pane.
    CMeaningPane *pane() const { return m_pane; }
    void DrawWord(const CWordData &entry);
    void EraseWord();

    // Headword commands.
    void OnNewWord();
    void OnEditWord();
    void OnDeleteWord();
    void OnFindWord();
    bool FindHeadword(const std::string &text);

    // File commands.
    void OnNewDictionary();
    void OnOpenDictionary();
    // Opens a file chosen without the dialog (recently used, dropped), after
    // the save prompt.
    void OpenFile(const QString &path);
    void OnMergeDictionary();
    void OnImportDictionary();
    bool OnSaveDictionary();
    bool OnSaveDictionaryAs();
    bool ConfirmClose();

    // Topics and drills.
    void OnTopics();
    void OnAssignTopic();
    void OnLearning();
    void OnTesting();

    static constexpr int kListWidth = 195;

signals:
    // The find history gained an entry.
    void findHistoryChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // DictDocumentListener
    void OnStateChanged() override;
    void OnListReset(std::vector<const CWordData *> entries) override;
    void OnListSorted(std::vector<const CWordData *> lines, size_t unkeyed) override;
    void OnHeadwordsAdded(std::vector<const CWordData *> entries) override;
    void OnHeadwordRemoving(const CWordData &entry) override;
    void OnFindHistoryChanged() override;

    void OnSelChange();
    // The entry of a list line; "Neco se posralo" and an empty entry when the
    // dictionary lacks it.
    CWordData LookupOrReport(const std::string &headword, bool *found = nullptr);
    bool PromptSaveChanges();
    void Open(const QString &path);
    // Shows what went wrong with a file; false when something did.
    bool ReportFileResult(const dictfile::Result &result);
    bool SaveResult(const dictfile::Result &result);
    void SetCaption();

    DictDocument m_document;
    SortedListBox *m_wndList;
    CMeaningPane *m_pane;
};
