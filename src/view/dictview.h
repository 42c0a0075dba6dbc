#pragma once

#include "dictionary/dictdocument.h"

#include <QFont>
#include <QWidget>

#include <string>

class QScrollBar;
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

    // Start-up: reopens the dictionary named by "LastFile" in "./vokarel.ini".
    void OnCreate();

    DictDocument &document() { return m_document; }
    const DictDocument &document() const { return m_document; }
    SortedListBox *wordList() const { return m_wndList; }

    // The meaning pane.
    void DrawWord(const CWordData &entry);
    void EraseWord();
    bool IsPaneEmpty() const { return m_bPaneEmpty; }
    const CWordData &CurrentWord() const { return m_curWord; }

    enum ScrollCode {
        SB_LINEUP = 0,
        SB_LINEDOWN = 1,
        SB_PAGEUP = 2,
        SB_PAGEDOWN = 3,
        SB_THUMBPOSITION = 4,
        SB_THUMBTRACK = 5,
        SB_TOP = 6,
        SB_BOTTOM = 7,
        SB_ENDSCROLL = 8,
    };
    void OnVScroll(int code, int thumbPosition);
    // The scroll bar as set last: range 0..max, page and position, in pixels.
    struct ScrollInfo
    {
        int min = 0;
        int max = 0;
        int page = 0;
        int pos = 0;
    };
    ScrollInfo GetScrollInfo() const { return m_scrollInfo; }
    int ScrollPos() const { return m_nScrollPos; }
    int PageHeight() const { return m_nPageHeight; }
    int ContentHeight() const { return m_nContentHeight; }
    int ClientHeight() const { return m_nClientHeight; }
    // Heading height, meaning line step and meaning indent, in pixels.
    int HeadingHeight() const;
    int LineStep() const;
    int Indent() const;

    // Headword commands.
    void OnNewWord();
    void OnEditWord();
    void OnDeleteWord();
    void OnFindWord();
    bool FindHeadword(const std::string &text);

    // File commands.
    void OnNewDictionary();
    void OnOpenDictionary();
    void OnMergeDictionary();
    bool OnSaveDictionary();
    bool OnSaveDictionaryAs();
    bool ConfirmClose();

    // Topics.
    void OnTopics();
    void OnAssignTopic();

    static constexpr int kListWidth = 195;
    static constexpr int kPaneLeft = 220;
    static constexpr int kLineScroll = 10;

signals:
    // The find history gained an entry.
    void findHistoryChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    // DictDocumentListener
    void OnStateChanged() override;
    void OnListReset(std::vector<std::string> headwords) override;
    void OnHeadwordsAdded(std::vector<std::string> headwords) override;
    void OnHeadwordRemoved(const std::string &headword) override;
    void OnFindHistoryChanged() override;

    void OnSelChange();
    // The entry of a list line; "Neco se posralo" and an empty entry when the
    // dictionary lacks it.
    CWordData LookupOrReport(const std::string &headword, bool *found = nullptr);
    bool PromptSaveChanges();
    // Shows what went wrong with a file; false when something did.
    bool ReportFileResult(const dictfile::Result &result);
    bool SaveResult(const dictfile::Result &result);
    void SetCaption();
    void SetScrollInfo(int max, int page, int pos);
    void OnScrollAction(int action);
    // Asks whether a headword already in the dictionary may take new meanings.
    bool AskReplace(const std::string &headword);

    DictDocument m_document;
    SortedListBox *m_wndList;
    QScrollBar *m_scrollBar;
    ScrollInfo m_scrollInfo;
    int m_nScrollPos = 0;
    int m_nPageHeight = 0;
    int m_nContentHeight = 0;
    int m_nClientHeight = 0;
    int m_nClientWidth = 0;
    bool m_bPaneEmpty = true;
    CWordData m_curWord;
    QFont m_fontHeading;
    QFont m_fontText;
    QFont m_fontBold;
};
