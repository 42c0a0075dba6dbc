#include "vokarelapp.h"

#include "app/mainframe.h"
#include "document/dictdocument.h"
#include "platform/platform.h"
#include "platform/unixsignals.h"
#include "version.h"

#include <QLibraryInfo>
#include <QLocale>

#include <new>

CVokarelApp::CVokarelApp(int &argc, char **argv)
    : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("Vokarel"));
    setApplicationVersion(QStringLiteral(VOKAREL_VERSION));
    setDesktopFileName(QStringLiteral("cz.vokarel.Vokarel"));
    // Qt's own dialogs, buttons and context menus speak Czech like the rest,
    // whatever language the desktop uses.
    const QString translations = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (m_qtTranslator.load(QLocale(QLocale::Czech, QLocale::CzechRepublic), QStringLiteral("qtbase"),
                            QStringLiteral("_"), translations))
        installTranslator(&m_qtTranslator);
}

CVokarelApp::~CVokarelApp() = default;

bool CVokarelApp::InitInstance(StartLoad &load, const QString &file)
{
    try {
        // The dictionary is read while the window is built.
        load.begin(file);
        m_frame = std::make_unique<CMainFrame>();
        // Before the start-up load, which may ask something: a signal then
        // cancels the question instead of waiting behind it.
        closeOnTerminationSignals(m_frame.get());
        m_frame->onCreate(load);
        m_frame->show();
    } catch (const std::bad_alloc &) {
        Platform::reportOutOfMemory(QStringLiteral("Nedostatek pameti"));
    }
    return true;
}

bool CVokarelApp::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::bad_alloc &) {
        Platform::reportOutOfMemory(QStringLiteral("Nedostatek pameti"));
        return true;
    }
}
