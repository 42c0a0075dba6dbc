#pragma once

#include <QApplication>
#include <QTranslator>
#include <memory>

class CMainFrame;
class StartLoad;

// The application: creates the one main window and turns memory exhaustion
// anywhere in an event handler into the program's quit with code 666.
class CVokarelApp : public QApplication
{
    Q_OBJECT

public:
    CVokarelApp(int &argc, char **argv);
    ~CVokarelApp() override;

    // The one way the program starts: restores the settings, opens `file`
    // (or else the last dictionary) as the load reads it, and shows the
    // main window. The load may have begun already (see StartLoad).
    bool InitInstance(StartLoad &load, const QString &file = QString());
    CMainFrame *mainFrame() const { return m_frame.get(); }

    bool notify(QObject *receiver, QEvent *event) override;

private:
    std::unique_ptr<CMainFrame> m_frame;
    QTranslator m_qtTranslator;
};
