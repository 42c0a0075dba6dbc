#pragma once

#include <QMainWindow>

class StartLoad;

class CDictView;
class CFindToolBar;
class QLabel;
class QMenu;

// The main window: menu, accelerators, the find toolbar, the status bar and
// the dictionary view, which handles almost every command.
class CMainFrame : public QMainWindow
{
    Q_OBJECT

public:
    CMainFrame();

    // Creates the view's state from what the load reads.
    void onCreate(StartLoad &load);
    CDictView *view() const { return m_wndView; }
    CFindToolBar *toolBar() const { return m_wndToolBar; }

    static QString idleText();  // "Vokarel" and the version number

protected:
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    void onFindHeadword(const QString &text);
    void onFindHistoryChanged();
    void onAbout();
    void onShowRecentFiles();
    void updateLockIndicators();
    void buildMenuAndToolBar();

    CDictView *m_wndView;
    CFindToolBar *m_wndToolBar;
    QLabel *m_lockIndicators[3] = {};
    QMenu *m_recentMenu = nullptr;
};
