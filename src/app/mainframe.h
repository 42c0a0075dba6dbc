#pragma once

#include <QComboBox>
#include <QDialog>
#include <QMainWindow>
#include <QToolBar>

#include <deque>
#include <string>

class CDictView;
class QLabel;

// The find box: an editable drop-down of earlier finds, kept in alphabetical
// order. Enter, or a choice from the list, asks for a find.
class CFindCombo : public QComboBox
{
    Q_OBJECT

public:
    explicit CFindCombo(QWidget *parent = nullptr);
    static constexpr int kMaxChars = 70;
    static constexpr int kWidth = 190;

signals:
    void findRequested(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class CFindToolBar;
    bool m_bRefreshing = false;
};

class CFindToolBar : public QToolBar
{
    Q_OBJECT

public:
    explicit CFindToolBar(QWidget *parent = nullptr);
    // Refills the drop-down from the history, keeping and selecting the typed text.
    void RefreshHistory(const std::deque<std::string> &history);
    CFindCombo *m_wndCombo;
};

class CAboutDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CAboutDlg(QWidget *parent = nullptr);
};

class CMainFrame : public QMainWindow
{
    Q_OBJECT

public:
    CMainFrame();

    // Creates the view's state (reads the ini file, loads the last dictionary).
    void OnCreate();
    CDictView *view() const { return m_wndView; }
    CFindToolBar *toolBar() const { return m_wndToolBar; }

    static QString IdleText();  // "Vokarel 0.9"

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
