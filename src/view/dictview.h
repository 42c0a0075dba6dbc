#pragma once

#include "document/dictdocument.h"

#include <QWidget>

#include <string>

class MeaningPane;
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
    void onCreate(StartLoad &load);

    DictDocument &document() { return m_document; }
    const DictDocument &document() const { return m_document; }
    SortedListBox *wordList() const { return m_wndList; }

    // The meaning pane.
    MeaningPane *pane() const { return m_pane; }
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
    void openFile(const QString &path);
    void OnMergeDictionary();
    void onImportDictionary();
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
    void onStateChanged() override;
    void onListReset(std::vector<const CWordData *> entries) override;
    void onListSorted(std::vector<const CWordData *> lines, size_t unkeyed) override;
    void onHeadwordsAdded(std::vector<const CWordData *> entries) override;
    void onHeadwordRemoving(const CWordData &entry) override;
    void onFindHistoryChanged() override;

    void onSelChange();
    // The entry of a list line; "Neco se posralo" and an empty entry when the
    // dictionary lacks it.
    CWordData lookupOrReport(const std::string &headword, bool *found = nullptr);
    bool PromptSaveChanges();
    void open(const QString &path);
    // Shows what went wrong with a file; false when something did.
    bool reportFileResult(const DictionaryFile::Result &result);
    bool saveResult(const DictionaryFile::Result &result);
    void setCaption();

    DictDocument m_document;
    SortedListBox *m_wndList;
    MeaningPane *m_pane;
};
