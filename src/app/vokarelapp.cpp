#include "vokarelapp.h"

#include "mainframe.h"
#include "platform/platform.h"
#include "platform/unixsignals.h"
#include "version.h"

#include <new>

CVokarelApp::CVokarelApp(int &argc, char **argv)
    : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("Vokarel"));
    setApplicationVersion(QStringLiteral(VOKAREL_VERSION));
    setDesktopFileName(QStringLiteral("vokarel"));
}

CVokarelApp::~CVokarelApp() = default;

bool CVokarelApp::InitInstance()
{
    m_frame = std::make_unique<CMainFrame>();
    m_frame->OnCreate();
    m_frame->show();
    CloseOnTerminationSignals(m_frame.get());
    return true;
}

bool CVokarelApp::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::bad_alloc &) {
        platform::AfxMessageBox(QStringLiteral("Nedostatek pameti"));
        platform::PostQuitMessage(666);
        return true;
    }
}
