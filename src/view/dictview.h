#pragma once

#include "dictionary/wordmap.h"

#include <QFont>
#include <QString>
#include <QWidget>

#include <deque>
#include <string>

class QScrollBar;
class SortedListBox;

// The main client window and owner of the open dictionary: the sorted word
// list at the left, the meaning pane of the selected entry at the right, the
// file state, and the file and headword commands.
class CDictView : public QWidget
{
    Q_OBJECT

public:
    explicit CDictView(QWidget *parent = nullptr);
    ~CDictView() override;

    // Start-up: reopens the dictionary named by "LastFile" in "./vokarel.ini".
    void OnCreate();

    // The meaning pane.
    void DrawWord(const CWordData &entry);
    void EraseWord();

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

    bool LoadDictionary(const QString &name);
    bool SaveDictionary(const QString &name);

    QString Caption() const;

    static constexpr int kListWidth = 195;
    static constexpr int kPaneLeft = 220;
    static constexpr int kLineScroll = 10;
    static constexpr int kMaxFindHistory = 50;
    static const char *const kUntitled;  // "Bezjmena"
    static const char *const kIniFile;   // "./vokarel.ini"

    // State that the commands share.
    std::deque<std::string> m_findHistory;  // oldest first
    int m_nScrollPos = 0;
    int m_nPageHeight = 0;
    int m_nContentHeight = 0;
    int m_nClientHeight = 0;
    int m_nClientWidth = 0;
    QString m_strFileName;
    bool m_bHasFileName = false;
    bool m_bModified = false;
    bool m_bPaneEmpty = true;
    CWordData m_curWord;
    CWordData m_prevWord;
    QFont m_fontHeading;
    QFont m_fontText;
    QFont m_fontBold;
    SortedListBox *m_wndList;
    WordMap m_words;

signals:
    // The find history gained an entry.
    void findHistoryChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void OnSelChange();
    bool PromptSaveChanges();
    // Saves to `name` and, only when that worked, makes it the dictionary's name.
    bool SaveUnder(const QString &name);
    void SetCaption();
    void SetScrollInfo(int max, int page, int pos);
    void OnScrollAction(int action);
    // Asks whether a headword already in the dictionary may take new meanings.
    bool AskReplace(const std::string &headword);
    QString NameForPath(const QString &path) const;
    void ReportOutOfMemory(const QString &text);

    QScrollBar *m_scrollBar;
    ScrollInfo m_scrollInfo;
};
