#pragma once

#include "dictionary/worddata.h"

#include <QColor>
#include <QFont>
#include <QWidget>

class QAccessibleEvent;
class QScrollBar;

// The right part of the dictionary view: the headword in large blue letters,
// below it the meanings, one per line, numbered in red, scrolled by a
// vertical bar when the entry is taller than the pane. It shows a copy of the
// entry it was given, and a screen reader reads it as text.
class MeaningPane : public QWidget
{
    Q_OBJECT

public:
    explicit MeaningPane(QWidget *parent = nullptr);

    void DrawWord(const CWordData &entry);
    void EraseWord();
    // What a screen reader reads: the headword, then "1. meaning" a line
    // each; empty for an empty pane.
    QString accessibleText() const;

    // The colours the pane paints with. On a light base exactly the classic
    // ones (white, black, blue 0,0,255 and red 255,0,0); on a dark base the
    // palette's base and text, with a blue and a red lightened until they
    // read well on it.
    struct Colors
    {
        QColor background;
        QColor text;
        QColor headword;
        QColor numbers;
    };
    static Colors colorsFor(const QPalette &palette);

    // Where the pane's announcements go: to the screen reader's bridge, or
    // to a test's recorder, since the headless platform has no bridge.
    using Announcer = void (*)(QAccessibleEvent *event);
    static Announcer s_announce;
    bool isPaneEmpty() const { return m_bPaneEmpty; }
    const CWordData &currentWord() const { return m_curWord; }

    enum ScrollCode {
        ScrollLineUp = 0,
        ScrollLineDown = 1,
        ScrollPageUp = 2,
        ScrollPageDown = 3,
        ScrollThumbPosition = 4,
        ScrollThumbTrack = 5,
        ScrollTop = 6,
        ScrollBottom = 7,
        ScrollEnd = 8,
    };
    void onVScroll(int code, int thumbPosition);
    // The scroll bar as set last: range 0..max, page and position, in pixels.
    struct ScrollInfo
    {
        int min = 0;
        int max = 0;
        int page = 0;
        int pos = 0;
    };
    ScrollInfo getScrollInfo() const { return m_scrollInfo; }
    int scrollPos() const { return m_nScrollPos; }
    int pageHeight() const { return m_nPageHeight; }
    int contentHeight() const { return m_nContentHeight; }
    int clientHeight() const { return m_nClientHeight; }
    // Heading height, meaning line step and meaning indent, in pixels.
    int headingHeight() const;
    int lineStep() const;
    int indent() const;

    // Where text starts: 220 pixels from the view's left edge, whose first
    // 195 the word list takes.
    static constexpr int kTextLeft = 25;
    static constexpr int kLineScroll = 10;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void setScrollInfo(int max, int page, int pos);
    // Tells a screen reader that the text changed from `before`.
    void announceText(const QString &before);
    void onScrollAction(int action);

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
