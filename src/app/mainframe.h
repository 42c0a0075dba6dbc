#pragma once

#include <QMainWindow>

class CDictView;
class CFindToolBar;
class QLabel;

// The main window: menu, accelerators, the find toolbar, the status bar and
// the dictionary view, which handles almost every command.
class CMainFrame : public QMainWindow
{
    Q_OBJECT

public:
    CMainFrame();

    // Creates the view's state (reads the ini file, loads the last dictionary).
    void OnCreate();
    CDictView *view() const { return m_wndView; }
    CFindToolBar *toolBar() const { return m_wndToolBar; }

    static QString IdleText();  // "Vokarel" and the version number

protected:
    void closeEvent(QCloseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    void OnFindHeadword(const QString &text);
    void OnFindHistoryChanged();
    void OnAbout();
    void BuildMenuAndToolBar();

    CDictView *m_wndView;
    CFindToolBar *m_wndToolBar;
    QLabel *m_lockIndicators[3] = {};
};
