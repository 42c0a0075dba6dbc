#include "rundlg.h"

#include "drill/drillrun.h"
#include "platform/dialogunits.h"
#include "platform/eventlooptimer.h"
#include "view/drill/runlistsview.h"
#include "widgets/widelistbox.h"

#include <QListView>

using platform::DialogRect;

CRunDlg::CRunDlg(const QString &title, int height, int meaningsHeight, drill::DrillTimer *timer, QWidget *parent)
    : QDialog(parent)
    , m_timer(timer)
{
    setWindowTitle(title);
    setFixedSize(DialogRect(this, 0, 0, 229, height).size());
    if (!m_timer) {
        m_ownTimer = std::make_unique<EventLoopTimer>([this] { OnTimer(); });
        m_timer = m_ownTimer.get();
    }
    m_wndWordList = new QListView(this);
    m_wndWordList->setObjectName(QStringLiteral("wordList"));
    m_wndWordList->setAccessibleName(QStringLiteral("Hesla"));
    m_wndWordList->setGeometry(DialogRect(this, 7, 7, 89, 117));
    m_wndMeanings = new CWideListBox(this);
    m_wndMeanings->setObjectName(QStringLiteral("meanings"));
    m_wndMeanings->setAccessibleName(QStringLiteral("Významy"));
    m_wndMeanings->setGeometry(DialogRect(this, 119, 7, 95, meaningsHeight));
}

CRunDlg::~CRunDlg() = default;

void CRunDlg::ShowLists(drill::DrillRun &run, std::function<void(int)> onUserSelection)
{
    m_lists = new CRunListsView(
        run.Lists(), m_wndWordList, m_wndMeanings, [this] { ShowControls(); }, this);
    m_lists->SetOnUserSelection(std::move(onUserSelection));
    run.SetListener(m_lists);
}

void CRunDlg::reject()
{
    accept();
}
