/*
 * Builds the main window around the dictionary view: a toolbar with the find box and the command
 * buttons, a menu bar, and a status bar with an idle message and three lock-key indicators. Nearly
 * every action forwards to a view method. The window itself handles closing, the about box, the
 * recent-files menu, dropped .dct files and the lock keys. A find goes from the combo's
 * findRequested to onFindHeadword, which converts the text to the code page before the view
 * searches. When the view reports a changed find history, onFindHistoryChanged refills the combo
 * from the document's history.
 */
#include "mainframe.h"

#include "app/aboutdlg.h"
#include "app/appicon.h"
#include "app/findcombo.h"
#include "app/findtoolbar.h"
#include "platform/lockkeys.h"
#include "platform/platform.h"
#include "text/codepage.h"
#include "version.h"
#include "view/dictview.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QStatusBar>
#include <QStyle>
#include <QUrl>

namespace {

// Used as both the starting and the minimum size, so the window can grow but never shrink below
// 550 by 403.
constexpr int kFrameWidth = 550;
constexpr int kFrameHeight = 403;

// Drawn by the current application style; serves as the fallback when the desktop theme lacks a
// named icon.
QIcon standardIcon(QStyle::StandardPixmap which)
{
    return QApplication::style()->standardIcon(which);
}

// A green plus, for "Nové heslo": no style icon says "add" without looking
// like another button's.
QIcon plusIcon()
{
    QIcon icon;
    // One pixmap for each common menu and toolbar size, so Qt can pick a drawn size instead of
    // scaling one.
    for (int size : {16, 24, 32}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // Each bar is a fifth of the side thick. At 16 px, w is 3.2, so the horizontal bar spans x
        // from 1.6 to 14.4 and y from 6.4 to 9.6, which centres it.
        const qreal w = size / 5.0;
        const QColor green(0x2e, 0x8b, 0x3a);
        painter.fillRect(QRectF(w / 2, (size - w) / 2, size - w, w), green);
        painter.fillRect(QRectF((size - w) / 2, w / 2, w, size - w), green);
        icon.addPixmap(pixmap);
    }
    return icon;
}

}  // namespace

QString CMainFrame::idleText()
{
    return QStringLiteral("Vokarel " VOKAREL_VERSION);
}

CMainFrame::CMainFrame()
{
    setObjectName(QStringLiteral("mainFrame"));
    setWindowTitle(QStringLiteral("vokarel"));
    setWindowIcon(applicationIcon());
    resize(kFrameWidth, kFrameHeight);
    setMinimumSize(kFrameWidth, kFrameHeight);
    // The toolbar is always there: no menu to hide it.
    setContextMenuPolicy(Qt::NoContextMenu);
    setAcceptDrops(true);

    // Created before the toolbar and the menus, because the command handlers capture this pointer.
    m_wndView = new CDictView(this);
    setCentralWidget(m_wndView);
    // Focusing the window focuses the view.
    setFocusProxy(m_wndView);

    m_wndToolBar = new CFindToolBar(this);
    addToolBar(Qt::TopToolBarArea, m_wndToolBar);

    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("statusBar"));
    // Object names keep the short codes, while the accessible names give screen readers the full
    // key names; the order is caps, num, scroll.
    const char *locks[][2] = {{"CAP", "Caps Lock"}, {"NUM", "Num Lock"}, {"SCRL", "Scroll Lock"}};
    for (int i = 0; i < 3; ++i) {
        m_lockIndicators[i] = new QLabel(this);
        m_lockIndicators[i]->setObjectName(QString::fromLatin1(locks[i][0]));
        m_lockIndicators[i]->setAccessibleName(QString::fromLatin1(locks[i][1]));
        // A minimum width keeps the status bar from shifting when a label's text appears or
        // empties.
        m_lockIndicators[i]->setMinimumWidth(30);
        m_lockIndicators[i]->setAlignment(Qt::AlignCenter);
        bar->addPermanentWidget(m_lockIndicators[i]);
    }
    // Key presses anywhere in the program and a return to the window may
    // change a lock key.
    qApp->installEventFilter(this);
    // Sets the labels once at start, before any event can reach the filter.
    updateLockIndicators();
    // The message pane falls back to the idle text whenever a prompt goes.
    connect(bar, &QStatusBar::messageChanged, this, [bar](const QString &message) {
        // Showing the idle text from here emits messageChanged again, with non-empty text, so this
        // check also stops the recursion.
        if (message.isEmpty())
            bar->showMessage(idleText());
    });
    // The pane starts empty without emitting messageChanged, so the idle text is set once here.
    bar->showMessage(idleText());

    // Runs after the view and the toolbar exist: the handlers call into the view, and the command
    // buttons are added after the find box.
    buildMenuAndToolBar();

    connect(m_wndToolBar->m_wndCombo, &CFindCombo::findRequested, this, &CMainFrame::onFindHeadword);
    connect(m_wndView, &CDictView::findHistoryChanged, this, &CMainFrame::onFindHistoryChanged);
}

void CMainFrame::onCreate(StartLoad &load)
{
    m_wndView->onCreate(load);
}

void CMainFrame::buildMenuAndToolBar()
{
    struct Command
    {
        const char *objectName;
        const char *text;
        QKeySequence key;
        const char *prompt;  // status text, then "\n" and the tooltip
    };
    // Each action is owned by the window. A given shortcut works anywhere in this window, and the
    // prompt is split at its newline into the status tip and the tooltip.
    auto make = [this](const Command &c, auto handler) {
        QString text = QString::fromUtf8(c.text);
        auto *action = new QAction(text, this);
        action->setObjectName(QString::fromLatin1(c.objectName));
        if (!c.key.isEmpty()) {
            action->setShortcut(c.key);
            action->setShortcutContext(Qt::WindowShortcut);
        }
        if (c.prompt) {
            const QStringList parts = QString::fromUtf8(c.prompt).split(QLatin1Char('\n'));
            // value() yields an empty string for a missing part, so a prompt without a newline
            // gets no tooltip.
            action->setStatusTip(parts.value(0));
            action->setToolTip(parts.value(1));
        }
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    CDictView *v = m_wndView;

    QAction *newDict = make({"actionNewDictionary", "&Nový vokarel", QKeySequence(Qt::CTRL | Qt::Key_N),
                             "Vytvoří nový vokarel\nNový vokarel"},
                            [v] { v->OnNewDictionary(); });
    QAction *openDict = make({"actionOpenDictionary", "&Otevřít vokarel", QKeySequence(Qt::CTRL | Qt::Key_O),
                              "Otevře nový vokarel\nOtevřít vokarel"},
                             [v] { v->OnOpenDictionary(); });
    QAction *mergeDict = make({"actionMergeDictionary", "&Připojit další vokarel", QKeySequence(Qt::CTRL | Qt::Key_P),
                               "Připojí k otevřenému vokarelu další vokarel z disku\nPřipojit vokarel"},
                              [v] { v->OnMergeDictionary(); });
    QAction *saveDict = make({"actionSaveDictionary", "&Uložit vokarel", QKeySequence(Qt::CTRL | Qt::Key_S),
                              "Uloží vokarel na disk\nUložit vokarel"},
                             [v] { v->OnSaveDictionary(); });
    QAction *saveAs = make({"actionSaveDictionaryAs", "Uložit vokarel &Jako", QKeySequence(), nullptr},
                           [v] { v->OnSaveDictionaryAs(); });
    QAction *import = make({"actionImport", "&Importovat…", QKeySequence(),
                            "Otevře slova z tabulky, z Anki nebo z KVTML jako nový vokarel\nImportovat"},
                           [v] { v->onImportDictionary(); });
    QAction *exit = make({"actionExit", "&Konec", QKeySequence(), "Ukonci aplikaci\nKonec"}, [this] { close(); });
    // Alt+F4 usually goes to the window manager, which closes the same way.
    exit->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));

    QAction *newWord = make({"actionNewWord", "&Nové heslo", QKeySequence(Qt::Key_F3), "Založí nové heslo\nNové heslo"},
                            [v] { v->OnNewWord(); });
    QAction *editWord =
        make({"actionEditWord", "&Edituj heslo", QKeySequence(Qt::Key_F4), "Edituje označené heslo\nEdituj heslo"},
             [v] { v->OnEditWord(); });
    QAction *deleteWord =
        make({"actionDeleteWord", "&Smaž heslo", QKeySequence(Qt::Key_F8), "Smaže označené heslo\nSmaž heslo"},
             [v] { v->OnDeleteWord(); });
    QAction *findWord =
        make({"actionFindWord", "Naj&di heslo", QKeySequence(Qt::Key_F7), "Najde zadané heslo\nNajdi heslo"},
             [v] { v->OnFindWord(); });
    QAction *assign = make({"actionAssignTopic", "&Zařad heslo", QKeySequence(Qt::Key_F5),
                            "Zařadí označené heslo pod zvolené téma\nZařaď heslo"},
                           [v] { v->OnAssignTopic(); });
    // Topics, learning and testing have no prompt and no icon, and they appear only in the
    // learning menu.
    QAction *topics =
        make({"actionTopics", "&Témata", QKeySequence(Qt::ALT | Qt::Key_T), nullptr}, [v] { v->OnTopics(); });
    QAction *learning =
        make({"actionLearning", "Učení", QKeySequence(Qt::ALT | Qt::Key_U), nullptr}, [v] { v->OnLearning(); });
    QAction *testing =
        make({"actionTesting", "&Zkoušení", QKeySequence(Qt::ALT | Qt::Key_Z), nullptr}, [v] { v->OnTesting(); });
    QAction *about = make({"actionAbout", "&O Programu...", QKeySequence(), "Zobrazi informace o programu\nO programu"},
                          [this] { onAbout(); });

    QMenuBar *menu = menuBar();
    QMenu *file = menu->addMenu(QStringLiteral("&Vokarel"));
    file->addActions({newDict, openDict, mergeDict, saveDict, saveAs, import});
    file->addSeparator();
    // Left empty here; it is rebuilt each time it is about to show, so it follows the document's
    // current list.
    m_recentMenu = file->addMenu(QStringLiteral("Nedávné soubory"));
    m_recentMenu->setObjectName(QStringLiteral("recentMenu"));
    connect(m_recentMenu, &QMenu::aboutToShow, this, &CMainFrame::onShowRecentFiles);
    file->addSeparator();
    file->addAction(exit);
    QMenu *words = menu->addMenu(QStringLiteral("&Hesla"));
    words->addActions({newWord, editWord, deleteWord});
    words->addSeparator();
    words->addActions({findWord, assign});
    QMenu *learn = menu->addMenu(QStringLiteral("Uč&ení"));
    learn->addActions({topics, learning, testing});
    QMenu *help = menu->addMenu(QStringLiteral("&Nápověda"));
    help->addAction(about);

    // The desktop's own icons where its theme has them, else the style's.
    newDict->setIcon(QIcon::fromTheme(QStringLiteral("document-new"), standardIcon(QStyle::SP_FileIcon)));
    openDict->setIcon(QIcon::fromTheme(QStringLiteral("document-open"), standardIcon(QStyle::SP_DialogOpenButton)));
    mergeDict->setIcon(QIcon::fromTheme(QStringLiteral("insert-object"), standardIcon(QStyle::SP_FileDialogNewFolder)));
    saveDict->setIcon(QIcon::fromTheme(QStringLiteral("document-save"), standardIcon(QStyle::SP_DialogSaveButton)));
    // The green plus drawn above is the fallback for the new-word action.
    newWord->setIcon(QIcon::fromTheme(QStringLiteral("list-add"), plusIcon()));
    editWord->setIcon(
        QIcon::fromTheme(QStringLiteral("document-edit"), standardIcon(QStyle::SP_FileDialogDetailedView)));
    deleteWord->setIcon(QIcon::fromTheme(QStringLiteral("edit-delete"), standardIcon(QStyle::SP_TrashIcon)));
    findWord->setIcon(QIcon::fromTheme(QStringLiteral("edit-find"), standardIcon(QStyle::SP_FileDialogContentsView)));
    assign->setIcon(QIcon::fromTheme(QStringLiteral("bookmark-new"), standardIcon(QStyle::SP_ArrowRight)));
    about->setIcon(QIcon::fromTheme(QStringLiteral("help-about"), standardIcon(QStyle::SP_MessageBoxInformation)));

    // The toolbar reuses the same action objects as the menus, so shortcuts, tips, icons and
    // handlers are shared. Save-as, import, exit, topics, learning and testing stay in the menus
    // only.
    m_wndToolBar->addActions({newDict, openDict, mergeDict, saveDict});
    m_wndToolBar->addSeparator();
    m_wndToolBar->addActions({newWord, editWord, deleteWord, findWord, assign});
    m_wndToolBar->addSeparator();
    m_wndToolBar->addAction(about);
}

// When the platform cannot report the lock keys, the query yields no value, and every indicator
// shows empty with the description "vypnuto". Otherwise each label shows its code only while its
// key is on.
void CMainFrame::updateLockIndicators()
{
    const std::optional<LockKeyState> state = LockKeySource::current().query();
    const bool on[] = {state && state->capsLock, state && state->numLock, state && state->scrollLock};
    const char *texts[] = {"CAP", "NUM", "SCRL"};
    for (int i = 0; i < 3; ++i) {
        m_lockIndicators[i]->setText(on[i] ? QString::fromLatin1(texts[i]) : QString());
        m_lockIndicators[i]->setAccessibleDescription(on[i] ? QStringLiteral("zapnuto") : QStringLiteral("vypnuto"));
    }
}

// Installed on the whole application, so it sees these events for every object. It never consumes
// an event; the base class decides, and the event passes on.
bool CMainFrame::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::FocusIn:
    case QEvent::WindowActivate:
        // Events on non-widget objects are skipped, so only key presses, focus or activation on
        // widgets trigger a query.
        if (watched->isWidgetType())
            updateLockIndicators();
        break;
    default: break;
    }
    return QMainWindow::eventFilter(watched, event);
}

// Rebuilt on each opening from the document's list, in that order, with each entry numbered from 1
// as its mnemonic; the third name reads "&3 name".
void CMainFrame::onShowRecentFiles()
{
    m_recentMenu->clear();
    int n = 0;
    for (const QString &name : m_wndView->document().recentFiles()) {
        // "&&": a name's own "&" is no mnemonic.
        QString label = name;
        // For example, "A&B.dct" becomes "A&&B.dct", which the menu shows as A&B.dct.
        label.replace(QLatin1Char('&'), QLatin1String("&&"));
        QAction *a = m_recentMenu->addAction(QStringLiteral("&%1 %2").arg(++n).arg(label));
        // Captures the unescaped name, so the file opens by its real path.
        connect(a, &QAction::triggered, this, [this, name] { m_wndView->openFile(name); });
    }
    // An empty list still shows a disabled placeholder, so the submenu never opens blank.
    if (n == 0)
        m_recentMenu->addAction(QStringLiteral("(žádné)"))->setEnabled(false);
}

namespace {

// The dictionary a drag carries: one local file ending in ".dct".
QString droppedDictionary(const QMimeData *mime)
{
    // Anything but exactly one URL is refused, so dragging several files does nothing, even when
    // all of them are .dct files.
    if (!mime || !mime->hasUrls() || mime->urls().size() != 1)
        return {};
    const QUrl url = mime->urls().constFirst();
    // Only local paths count, with the suffix matched in any case, so "Slova.DCT" is accepted.
    if (!url.isLocalFile() || !url.toLocalFile().endsWith(QLatin1String(".dct"), Qt::CaseInsensitive))
        return {};
    return url.toLocalFile();
}

}  // namespace

// Not accepting here keeps the drop from being offered; dropEvent still checks again for itself.
void CMainFrame::dragEnterEvent(QDragEnterEvent *event)
{
    if (!droppedDictionary(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent *event)
{
    const QString path = droppedDictionary(event->mimeData());
    if (path.isEmpty())
        return;
    event->acceptProposedAction();
    // Opened once the drop is over, like Open: with the save prompt.
    QMetaObject::invokeMethod(
        this, [this, path] { m_wndView->openFile(path); }, Qt::QueuedConnection);
}

// After the base handling, focus passes straight on to the view.
void CMainFrame::focusInEvent(QFocusEvent *event)
{
    QMainWindow::focusInEvent(event);
    m_wndView->setFocus();
}

// The view decides whether to close. When ConfirmClose returns false, the close is ignored and the
// window stays open. Exit reaches this path too, through close().
void CMainFrame::closeEvent(QCloseEvent *event)
{
    if (m_wndView->ConfirmClose())
        event->accept();
    else
        event->ignore();
}

// Text that the code page cannot hold is reported in a message box, and no find happens. Otherwise
// the view searches with the converted bytes.
void CMainFrame::onFindHeadword(const QString &text)
{
    std::string bytes;
    if (!CodePage::fromUnicode(text, &bytes)) {
        Platform::messageBox(CodePage::unsupportedTextMessage(text));
        return;
    }
    m_wndView->FindHeadword(bytes);
}

// The combo's list is rebuilt in full from the document's history on every change the view
// signals.
void CMainFrame::onFindHistoryChanged()
{
    m_wndToolBar->RefreshHistory(m_wndView->document().findHistory());
}

// The dialog lives on the stack and runs modally until it is closed.
void CMainFrame::onAbout()
{
    CAboutDlg dlg;
    Platform::runModal(dlg);
}
