/*
 * Builds what both drill dialogs share: the fixed-size frame, the headword list, the meaning list
 * and the timer. With no timer passed in, the dialog owns an EventLoopTimer that calls the
 * subclass's OnTimer. Subclasses create their run after this, then call showLists.
 */
#include "rundlg.h"

#include "drill/drillrun.h"
#include "platform/dialogunits.h"
#include "platform/eventlooptimer.h"
#include "view/drill/runlistsview.h"
#include "widgets/widelistbox.h"

#include <QListView>

RunDlg::RunDlg(const QString &title, int height, int meaningsHeight, DrillTimer *timer, QWidget *parent)
    : QDialog(parent)
    , m_timer(timer)
{
    setWindowTitle(title);
    setFixedSize(DialogUnits::dialogRect(this, 0, 0, 229, height).size());
    // m_timer must be set here, since the subclass initialiser dereferences it through drillTimer.
    if (!m_timer) {
        m_ownTimer = std::make_unique<EventLoopTimer>([this] { OnTimer(); });
        m_timer = m_ownTimer.get();
    }
    m_wndWordList = new QListView(this);
    m_wndWordList->setObjectName(QStringLiteral("wordList"));
    m_wndWordList->setAccessibleName(QStringLiteral("Hesla"));
    m_wndWordList->setGeometry(DialogUnits::dialogRect(this, 7, 7, 89, 117));
    m_wndMeanings = new CWideListBox(this);
    m_wndMeanings->setObjectName(QStringLiteral("meanings"));
    m_wndMeanings->setAccessibleName(QStringLiteral("Významy"));
    m_wndMeanings->setGeometry(DialogUnits::dialogRect(this, 119, 7, 95, meaningsHeight));
}

RunDlg::~RunDlg() = default;

void RunDlg::showLists(DrillRun &run, std::function<void(int)> onUserSelection)
{
    m_lists = new RunListsView(
        run.lists(), m_wndWordList, m_wndMeanings, [this] { showControls(); }, this);
    m_lists->setOnUserSelection(std::move(onUserSelection));
    run.setListener(m_lists);
}

void RunDlg::reject()
{
    // Esc and the close box go through accept, so the dialog's result is always Accepted.
    accept();
}
