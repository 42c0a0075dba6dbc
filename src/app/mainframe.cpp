#include "mainframe.h"

#include "dictionary/codepage.h"
#include "dictionary/collation.h"
#include "platform/platform.h"
#include "view/dictview.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>

namespace {

constexpr int kFrameWidth = 550;
constexpr int kFrameHeight = 403;

QIcon standardIcon(QStyle::StandardPixmap which)
{
    return QApplication::style()->standardIcon(which);
}

QIcon applicationIcon()
{
    // The installed icon, else the theme's dictionary icon it was taken from.
    QIcon icon = QIcon::fromTheme(QStringLiteral("vokarel"));
    if (icon.isNull())
        icon = QIcon::fromTheme(QStringLiteral("accessories-dictionary"));
    return icon.isNull() ? standardIcon(QStyle::SP_FileDialogContentsView) : icon;
}

} // namespace

// --- Find box ---------------------------------------------------------------

CFindCombo::CFindCombo(QWidget *parent)
    : QComboBox(parent)
{
    setObjectName(QStringLiteral("findCombo"));
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    // The box adds nothing itself on Enter: the history is the view's.
    setDuplicatesEnabled(true);
    // What is typed is what is searched for: no completion from the history.
    setCompleter(nullptr);
    setFixedWidth(kWidth);
    setMaxVisibleItems(8);
    lineEdit()->setMaxLength(kMaxChars);
    lineEdit()->installEventFilter(this);
    connect(this, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!m_bRefreshing && index >= 0)
            emit findRequested(itemText(index));
    });
}

bool CFindCombo::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lineEdit() && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            emit findRequested(lineEdit()->text());
    }
    return QComboBox::eventFilter(watched, event);
}

CFindToolBar::CFindToolBar(QWidget *parent)
    : QToolBar(parent)
{
    setObjectName(QStringLiteral("findToolBar"));
    setMovable(false);
    setFloatable(false);
    setIconSize(QSize(16, 16));
    m_wndCombo = new CFindCombo(this);
    addWidget(m_wndCombo);
}

void CFindToolBar::RefreshHistory(const std::deque<std::string> &history)
{
    const QString typed = m_wndCombo->currentText();
    m_wndCombo->m_bRefreshing = true;
    m_wndCombo->clear();
    QStringList items;
    for (auto it = history.rbegin(); it != history.rend(); ++it)
        items.push_back(codepage::toUnicode(*it));
    collation::sort(items);
    m_wndCombo->addItems(items);
    m_wndCombo->setCurrentIndex(-1);
    m_wndCombo->setEditText(typed);
    m_wndCombo->lineEdit()->selectAll();
    m_wndCombo->m_bRefreshing = false;
}

// --- About box --------------------------------------------------------------

CAboutDlg::CAboutDlg(QWidget *parent)
    : QDialog(parent)
{
    using platform::DialogRect;
    setWindowTitle(QStringLiteral("About vokarel"));
    setFixedSize(DialogRect(this, 0, 0, 235, 55).size());
    auto *icon = new QLabel(this);
    icon->setPixmap(applicationIcon().pixmap(32, 32));
    icon->setGeometry(DialogRect(this, 11, 17, 20, 20));
    QLabel *text = platform::AddLabel(this, QStringLiteral("Vokarel verze 0.9"), 40, 10, 119, 8);
    text->setObjectName(QStringLiteral("aboutText"));
    auto *ok = platform::AddButton(this, QStringLiteral("OK"), "okButton", 178, 7, 50, 14, true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

// --- Main frame -------------------------------------------------------------

QString CMainFrame::IdleText()
{
    return QStringLiteral("Vokarel 0.9");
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

    m_wndView = new CDictView(this);
    setCentralWidget(m_wndView);
    setFocusProxy(m_wndView);

    m_wndToolBar = new CFindToolBar(this);
    addToolBar(Qt::TopToolBarArea, m_wndToolBar);

    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("statusBar"));
    const char *locks[] = {"CAP", "NUM", "SCRL"};
    for (int i = 0; i < 3; ++i) {
        m_lockIndicators[i] = new QLabel(this);
        m_lockIndicators[i]->setObjectName(QString::fromLatin1(locks[i]));
        m_lockIndicators[i]->setMinimumWidth(30);
        bar->addPermanentWidget(m_lockIndicators[i]);
    }
    // The message pane falls back to the idle text whenever a prompt goes.
    connect(bar, &QStatusBar::messageChanged, this, [bar](const QString &message) {
        if (message.isEmpty())
            bar->showMessage(IdleText());
    });
    bar->showMessage(IdleText());

    BuildMenuAndToolBar();

    connect(m_wndToolBar->m_wndCombo, &CFindCombo::findRequested, this, &CMainFrame::OnFindHeadword);
    connect(m_wndView, &CDictView::findHistoryChanged, this, &CMainFrame::OnFindHistoryChanged);
}

void CMainFrame::OnCreate()
{
    m_wndView->OnCreate();
}

void CMainFrame::BuildMenuAndToolBar()
{
    struct Command
    {
        const char *objectName;
        const char *text;
        QKeySequence key;
        const char *prompt;  // status text, then "\n" and the tooltip
    };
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
    QAction *exit = make({"actionExit", "&Konec", QKeySequence(), "Ukonci aplikaci\nKonec"}, [this] { close(); });
    // Alt+F4 usually goes to the window manager, which closes the same way.
    exit->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));

    QAction *newWord = make({"actionNewWord", "&Nové heslo", QKeySequence(Qt::Key_F3), "Založí nové heslo\nNové heslo"},
                            [v] { v->OnNewWord(); });
    QAction *editWord = make({"actionEditWord", "&Edituj heslo", QKeySequence(Qt::Key_F4),
                              "Edituje označené heslo\nEdituj heslo"},
                             [v] { v->OnEditWord(); });
    QAction *deleteWord = make({"actionDeleteWord", "&Smaž heslo", QKeySequence(Qt::Key_F8),
                                "Smaže označené heslo\nSmaž heslo"},
                               [v] { v->OnDeleteWord(); });
    QAction *findWord = make({"actionFindWord", "Naj&di heslo", QKeySequence(Qt::Key_F7), "Najde zadané heslo\nNajdi heslo"},
                             [v] { v->OnFindWord(); });
    QAction *assign = make({"actionAssignTopic", "&Zařad heslo", QKeySequence(Qt::Key_F5),
                            "Zařadí označené heslo pod zvolené téma\nZařaď heslo"},
                           [v] { v->OnAssignTopic(); });
    QAction *topics = make({"actionTopics", "&Témata", QKeySequence(Qt::ALT | Qt::Key_T), nullptr},
                           [v] { v->OnTopics(); });
    QAction *learning = make({"actionLearning", "Učení", QKeySequence(Qt::ALT | Qt::Key_U), nullptr}, [] {});
    QAction *testing = make({"actionTesting", "&Zkoušení", QKeySequence(Qt::ALT | Qt::Key_Z), nullptr}, [] {});
    // The drills come in a later version; until then their items are shown but off.
    learning->setEnabled(false);
    testing->setEnabled(false);
    QAction *about = make({"actionAbout", "&O Programu...", QKeySequence(), "Zobrazi informace o programu\nO programu"},
                          [this] { OnAbout(); });

    QMenuBar *menu = menuBar();
    QMenu *file = menu->addMenu(QStringLiteral("&Vokarel"));
    file->addActions({newDict, openDict, mergeDict, saveDict, saveAs});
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

    newDict->setIcon(standardIcon(QStyle::SP_FileIcon));
    openDict->setIcon(standardIcon(QStyle::SP_DialogOpenButton));
    mergeDict->setIcon(standardIcon(QStyle::SP_FileDialogNewFolder));
    saveDict->setIcon(standardIcon(QStyle::SP_DialogSaveButton));
    newWord->setIcon(standardIcon(QStyle::SP_FileDialogStart));
    editWord->setIcon(standardIcon(QStyle::SP_FileDialogDetailedView));
    deleteWord->setIcon(standardIcon(QStyle::SP_TrashIcon));
    findWord->setIcon(standardIcon(QStyle::SP_FileDialogContentsView));
    assign->setIcon(standardIcon(QStyle::SP_ArrowRight));
    about->setIcon(standardIcon(QStyle::SP_MessageBoxInformation));

    m_wndToolBar->addActions({newDict, openDict, mergeDict, saveDict});
    m_wndToolBar->addSeparator();
    m_wndToolBar->addActions({newWord, editWord, deleteWord, findWord, assign});
    m_wndToolBar->addSeparator();
    m_wndToolBar->addAction(about);
}

void CMainFrame::focusInEvent(QFocusEvent *event)
{
    QMainWindow::focusInEvent(event);
    m_wndView->setFocus();
}

void CMainFrame::closeEvent(QCloseEvent *event)
{
    if (m_wndView->ConfirmClose())
        event->accept();
    else
        event->ignore();
}

void CMainFrame::OnFindHeadword(const QString &text)
{
    std::string bytes;
    if (!codepage::fromUnicode(text, &bytes)) {
        platform::MessageBox(codepage::unsupportedTextMessage());
        return;
    }
    m_wndView->FindHeadword(bytes);
}

void CMainFrame::OnFindHistoryChanged()
{
    m_wndToolBar->RefreshHistory(m_wndView->m_findHistory);
}

void CMainFrame::OnAbout()
{
    CAboutDlg dlg;
    platform::RunModal(dlg);
}
